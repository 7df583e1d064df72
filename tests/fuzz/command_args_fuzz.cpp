// libFuzzer target for the device commands' arguments: arbitrary bytes as
// the JSON arguments of a bridge call. A string argument comes back as it
// is; anything else is an error in the bridge's wording, and a number in
// that error reads back as the same number.
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "base/json.h"
#include "fuzz_check.h"
#include "identity/command_args.h"

namespace {

using veskor::Json;
using veskor::fuzz::require;

void check_description(const Json& value) {
  const std::string text = veskor::identity::describe_json_value(value);
  if (!value.is_number_float()) return;
  constexpr std::string_view prefix = "floating point `";
  require(text.starts_with(prefix) && text.ends_with('`'), "a float is described as floating point `...`");
  const std::string_view number = std::string_view(text).substr(prefix.size(), text.size() - prefix.size() - 1);
  double read = 0;
  auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), read);
  require(error == std::errc() && end == number.data() + number.size() && read == value.get<double>(),
          "a float's text reads back as the same number");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const Json args = Json::parse(text, nullptr, false);
  if (args.is_discarded()) return 0;

  check_description(args);
  if (args.is_structured()) {
    for (const auto& member : args) check_description(member);
  }
  auto challenge = veskor::identity::string_argument(args, "device_sign", "challenge");
  const bool is_string = args.is_object() && args.contains("challenge") && args["challenge"].is_string();
  if (is_string) {
    require(challenge && *challenge == args["challenge"].get<std::string>(), "a string argument comes back as it is");
  } else {
    require(!challenge && challenge.error().starts_with("invalid args `challenge` for command `device_sign`: "),
            "any other argument is refused in the bridge's wording");
  }
  return 0;
}
