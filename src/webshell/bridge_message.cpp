/*
 * Reads a page's message into a call and writes the reply under the same id, by which the page
 * finds the waiting promise.
 */
#include "webshell/bridge_message.h"

namespace veskor::webshell {

std::optional<BridgeMessage> read_bridge_message(std::string_view json) {
  // With exceptions off, bad JSON gives a discarded value, which is not an object and ends at the
  // next check.
  Json message = Json::parse(json, nullptr, false);
  if (!message.is_object()) return std::nullopt;
  auto id = message.find("id");
  if (id == message.end() || !id->is_number_integer()) return std::nullopt;
  // Starts as the error and becomes a call only once the command is known to be a string: {"id":7}
  // yields id 7 with the error, {"id":"7"} yields nothing.
  BridgeMessage read{id->get<std::int64_t>(), std::unexpected(std::string(malformed_bridge_message))};
  auto command = message.find("command");
  if (command == message.end() || !command->is_string()) return read;
  auto args = message.find("args");
  // Only absent args become {}; an explicit null is passed on as null.
  Json call_args = args == message.end() ? Json::object() : *args;
  read.call = BridgeCall{command->get<std::string>(), std::move(call_args)};
  return read;
}

std::string bridge_reply(std::int64_t id, const InvokeResult& result) {
  OrderedJson reply;
  reply["id"] = id;
  reply["ok"] = result.has_value();
  if (result) {
    reply["value"] = *result;
  } else {
    reply["error"] = result.error();
  }
  // Text a command returns may hold anything; the page gets valid JSON regardless.
  return reply.dump(-1, ' ', false, OrderedJson::error_handler_t::replace);
}

}  // namespace veskor::webshell
