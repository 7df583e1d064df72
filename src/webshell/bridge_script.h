// The page API of the script bridge, the same on every backend:
//   window.veskor.invoke(command, args) -> Promise of the JSON result; an
//   error rejects the promise with the error string.
// The backend's transport script answers the "veskor-bridge-request" events
// that this script raises with "veskor-bridge-reply" events (JSON strings in
// `detail`, which cross script worlds unchanged).
#pragma once

#include <string_view>

namespace veskor::webshell {

inline constexpr std::string_view bridge_page_script = R"js((function () {
  if (window.veskor) return;
  var next = 1;
  var pending = new Map();
  window.addEventListener("veskor-bridge-reply", function (event) {
    var reply;
    try { reply = JSON.parse(event.detail); } catch (e) { return; }
    var entry = pending.get(reply.id);
    if (!entry) return;
    pending.delete(reply.id);
    if (reply.ok) entry.resolve(reply.value); else entry.reject(reply.error);
  });
  var api = Object.freeze({
    invoke: function (command, args) {
      return new Promise(function (resolve, reject) {
        var id = next++;
        pending.set(id, { resolve: resolve, reject: reject });
        document.dispatchEvent(new CustomEvent("veskor-bridge-request", {
          detail: JSON.stringify({ id: id, command: String(command), args: args === undefined ? {} : args })
        }));
      });
    }
  });
  Object.defineProperty(window, "veskor", { value: api, enumerable: false, configurable: false, writable: false });
})();)js";

}  // namespace veskor::webshell
