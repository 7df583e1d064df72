// The bridge's transport in a document of the engine: the page API's
// requests (webshell/bridge_script.h) go out as web messages, and the
// host's replies, which reach the top-level document only, come back as the
// page API's reply events.
#pragma once

#include <string>
#include <string_view>

namespace veskor::platform {

inline constexpr std::string_view webview2_bridge_transport = R"js((function () {
  var channel = window.chrome && window.chrome.webview;
  if (!channel) return;
  document.addEventListener("veskor-bridge-request", function (event) {
    var request;
    try { request = JSON.parse(event.detail); } catch (e) { return; }
    if (typeof request !== "object" || request === null) return;
    channel.postMessage({ id: request.id, command: String(request.command), args: request.args });
  });
  channel.addEventListener("message", function (event) {
    var reply = event.data;
    if (typeof reply !== "object" || reply === null || typeof reply.id !== "number") return;
    window.dispatchEvent(new CustomEvent("veskor-bridge-reply", { detail: JSON.stringify(reply) }));
  });
})();)js";

// The engine runs a document-creation script in frames too: what the shell
// adds is for top-level documents only.
inline std::string top_level_only(std::string_view script) {
  return "if (window === window.top) " + std::string(script);
}

}  // namespace veskor::platform
