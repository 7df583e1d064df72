// The bridge's messages for engines whose transport is a plain message
// channel to the top-level document (no reply handle of the engine's own):
// the page posts {"id", "command", "args"} as JSON, and gets back
// {"id", "ok", "value"} or {"id", "ok": false, "error"} as JSON.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "base/json.h"
#include "webshell/invoke.h"

namespace veskor::webshell {

struct BridgeCall {
  std::string command;
  Json args;
};

struct BridgeMessage {
  std::int64_t id = 0;
  // The call, or why it cannot be one (answered to the page under `id`).
  std::expected<BridgeCall, std::string> call;
};

inline constexpr std::string_view malformed_bridge_message = "malformed bridge message";

// Nothing when the text has no id to answer to: no promise waits for it.
std::optional<BridgeMessage> read_bridge_message(std::string_view json);

std::string bridge_reply(std::int64_t id, const InvokeResult& result);

}  // namespace veskor::webshell
