/*
 * Pulls one string out of a command's JSON arguments, or builds the sentence that says why it
 * could not. string_argument looks the key up and checks its type. Only for a value of the wrong
 * type does it turn to describe_json_value, which names what was found.
 */
#include "identity/command_args.h"

#include "base/decimal_text.h"

namespace veskor::identity {
namespace {

// The shortest text that reads back as the same number, never in exponent
// form, and always with a decimal point ("1.0", "100000000000000000000.0").
std::string float_text(double value) {
  std::string text = shortest_fixed(value);
  if (text.find('.') == std::string::npos) text += ".0";
  return text;
}

std::string quoted(const std::string& text) { return "`" + text + "`"; }

}  // namespace

std::string describe_json_value(const Json& value) {
  switch (value.type()) {
    case Json::value_t::null:
    case Json::value_t::discarded:
      return "unit value";
    case Json::value_t::boolean:
      return "boolean " + quoted(value.get<bool>() ? "true" : "false");
    // Kept apart from the signed case: 18446744073709551615 read as int64_t would be reported as
    // -1.
    case Json::value_t::number_unsigned:
      return "integer " + quoted(std::to_string(value.get<std::uint64_t>()));
    case Json::value_t::number_integer:
      return "integer " + quoted(std::to_string(value.get<std::int64_t>()));
    case Json::value_t::number_float:
      return "floating point " + quoted(float_text(value.get<double>()));
    case Json::value_t::string:
      // dump() supplies the surrounding double quotes and escapes any inside the text, so no
      // backquotes are added.
      return "string " + value.dump();
    case Json::value_t::array:
      return "sequence";
    case Json::value_t::object:
      return "map";
    case Json::value_t::binary:
      return "byte array";
  }
  return "unit value";
}

std::expected<std::string, std::string> string_argument(const Json& args, std::string_view command,
                                                        std::string_view key) {
  auto failure = [&](const std::string& reason) {
    return std::unexpected("invalid args `" + std::string(key) + "` for command `" + std::string(command) +
                           "`: " + reason);
  };
  // find runs only on an object. Arguments that are null, an array or a scalar take the end
  // iterator and get the same missing-key message as an object without the key.
  auto found = args.is_object() ? args.find(key) : args.end();
  if (!args.is_object() || found == args.end()) {
    return failure("command " + std::string(command) + " missing required key " + std::string(key));
  }
  // A key that is present but null fails here, not as missing. For {"challenge": 5} the reason
  // reads "invalid type: integer `5`, expected a string".
  if (!found->is_string()) return failure("invalid type: " + describe_json_value(*found) + ", expected a string");
  return found->get<std::string>();
}

}  // namespace veskor::identity
