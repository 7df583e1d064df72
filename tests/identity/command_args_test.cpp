/*
 * Feeds a table of JSON arguments to string_argument and compares the decoded string or the whole
 * error text. Each row is parsed first, so a number in an error is worded from its parsed value
 * and not copied from the source: 1e20 comes out as 100000000000000000000.0. A row holds only the
 * reason, and the common start of the message is joined to it when comparing.
 */
#include "identity/command_args.h"

#include <gtest/gtest.h>

namespace veskor::identity {
namespace {

// Names the same command and key that the loop passes to string_argument, so they change together.
// A missing key names the command a second time, in the reason.
constexpr std::string_view prefix = "invalid args `challenge` for command `device_sign`: ";

TEST(StringArgument, WordsItsErrorsAsTheShellsDecoderDoes) {
  struct Case {
    std::string_view args_json;
    std::string_view reason;  // empty: decoded
  };
  // Whether a number is an integer or floating point follows its JSON spelling: 0 is an integer,
  // 1.0 keeps its ".0" and -0.0 its sign. The two longest integers are the ends of the unsigned
  // and signed 64-bit ranges. Keys match by case, and null in place of the object counts as a
  // missing key.
  const Case cases[] = {
      {R"({"challenge":"abc"})", ""},
      {R"({"challenge":""})", ""},
      {R"({"challenge":"x","other":1})", ""},
      {R"({})", "command device_sign missing required key challenge"},
      {R"({"Challenge":"abc"})", "command device_sign missing required key challenge"},
      {R"(null)", "command device_sign missing required key challenge"},
      {R"({"challenge":5})", "invalid type: integer `5`, expected a string"},
      {R"({"challenge":0})", "invalid type: integer `0`, expected a string"},
      {R"({"challenge":-5})", "invalid type: integer `-5`, expected a string"},
      {R"({"challenge":18446744073709551615})", "invalid type: integer `18446744073709551615`, expected a string"},
      {R"({"challenge":-9223372036854775808})", "invalid type: integer `-9223372036854775808`, expected a string"},
      {R"({"challenge":1.5})", "invalid type: floating point `1.5`, expected a string"},
      {R"({"challenge":1.0})", "invalid type: floating point `1.0`, expected a string"},
      {R"({"challenge":-0.0})", "invalid type: floating point `-0.0`, expected a string"},
      {R"({"challenge":0.1})", "invalid type: floating point `0.1`, expected a string"},
      {R"({"challenge":1e20})", "invalid type: floating point `100000000000000000000.0`, expected a string"},
      {R"({"challenge":1.5e-7})", "invalid type: floating point `0.00000015`, expected a string"},
      {R"({"challenge":true})", "invalid type: boolean `true`, expected a string"},
      {R"({"challenge":false})", "invalid type: boolean `false`, expected a string"},
      {R"({"challenge":null})", "invalid type: unit value, expected a string"},
      {R"({"challenge":["a"]})", "invalid type: sequence, expected a string"},
      {R"({"challenge":[]})", "invalid type: sequence, expected a string"},
      {R"({"challenge":{"a":"b"}})", "invalid type: map, expected a string"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args_json);
    auto args = Json::parse(c.args_json);
    auto challenge = string_argument(args, "device_sign", "challenge");
    // The row with an empty challenge also comes here: decoding takes an empty string.
    if (c.reason.empty()) {
      ASSERT_TRUE(challenge.has_value()) << challenge.error();
      EXPECT_EQ(*challenge, args["challenge"].get<std::string>());
    } else {
      ASSERT_FALSE(challenge.has_value());
      EXPECT_EQ(challenge.error(), std::string(prefix) + std::string(c.reason));
    }
  }
}

}  // namespace
}  // namespace veskor::identity
