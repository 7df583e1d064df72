#include "webshell/bridge_message.h"

#include <gtest/gtest.h>

namespace veskor::webshell {
namespace {

// The message, or one without a call after a failure.
BridgeMessage read(std::string_view json) {
  auto message = read_bridge_message(json);
  if (!message) {
    ADD_FAILURE() << "not read: " << json;
    return {0, std::unexpected(std::string("not read"))};
  }
  return *message;
}

TEST(BridgeMessage, ReadsACall) {
  BridgeMessage message = read(R"({"id": 7, "command": "device_sign", "args": {"challenge": "x"}})");
  EXPECT_EQ(message.id, 7);
  ASSERT_TRUE(message.call.has_value());
  EXPECT_EQ(message.call->command, "device_sign");
  EXPECT_EQ(message.call->args, Json::parse(R"({"challenge": "x"})"));
}

TEST(BridgeMessage, ArgsDefaultToAnEmptyObject) {
  BridgeMessage message = read(R"({"id": 1, "command": "shell_info"})");
  ASSERT_TRUE(message.call.has_value());
  EXPECT_EQ(message.call->args, Json::object());
}

TEST(BridgeMessage, WithoutAnIdNothingIsAnswered) {
  const char* texts[] = {"",
                         "not json",
                         "[1, 2]",
                         "\"text\"",
                         R"({"command": "shell_info"})",
                         R"({"id": "1", "command": "shell_info"})",
                         R"({"id": 1.5, "command": "shell_info"})",
                         R"({"id": null, "command": "shell_info"})"};
  for (const char* text : texts) {
    SCOPED_TRACE(text);
    EXPECT_FALSE(read_bridge_message(text).has_value());
  }
}

TEST(BridgeMessage, AMalformedCallIsAnsweredUnderItsId) {
  const char* texts[] = {R"({"id": 3})", R"({"id": 3, "command": 5})", R"({"id": 3, "command": null})",
                         R"({"id": 3, "command": ["shell_info"]})"};
  for (const char* text : texts) {
    SCOPED_TRACE(text);
    auto message = read_bridge_message(text);
    ASSERT_TRUE(message.has_value());
    EXPECT_EQ(message.value().id, 3);
    ASSERT_FALSE(message.value().call.has_value());
    EXPECT_EQ(message.value().call.error(), malformed_bridge_message);
  }
}

TEST(BridgeMessage, RepliesCarryTheIdAndTheOutcome) {
  OrderedJson value;
  value["bridge"] = 1;
  EXPECT_EQ(bridge_reply(4, value), R"({"id":4,"ok":true,"value":{"bridge":1}})");
  EXPECT_EQ(bridge_reply(5, std::unexpected(std::string("Command x not found"))),
            R"({"id":5,"ok":false,"error":"Command x not found"})");
}

TEST(BridgeMessage, AReplyIsValidJsonWhateverTheErrorHolds) {
  std::string reply = bridge_reply(6, std::unexpected(std::string("bad \xff byte \"quoted\"")));
  Json parsed = Json::parse(reply, nullptr, false);
  ASSERT_FALSE(parsed.is_discarded());
  EXPECT_EQ(parsed["id"], 6);
}

}  // namespace
}  // namespace veskor::webshell
