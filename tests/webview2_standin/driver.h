// Plays the engine: one event, given as a JSON object, goes to the handlers
// the host registered; the answer says what the host did with it.
//   {"event": "navigationStarting", "webview": 1, "uri": …, "userInitiated": true, "redirected": false,
//    "commit": true}
//     -> {"cancelled": bool}; a navigation not cancelled commits right after (the webview's source
//        changes and ContentLoading fires, recorded as {"event": "contentLoading", …}) unless
//        "commit" is false: then it commits only on a later "commit" event, or never (a download,
//        a 204, a stop)
//   {"event": "commit", "webview": 1} -> {"committed": bool}: the navigation started last commits
//   {"event": "completeControllers"} -> {"completed": n}: the views held back
//     (VESKOR_WEBVIEW2_STANDIN_HOLD=controller) are made, or refused if their parent window went
//   {"event": "newWindowRequested", "webview": 1, "uri": …, "userInitiated": true}
//     -> {"handled": bool, "newWindow": bool, "deferred": bool}; a deferral completed later
//        records {"event": "newWindowRequestCompleted", …}
//   {"event": "webMessage", "webview": 1, "source": …, "json": …, "string": … (only for a posted
//    string), "frame": name (posted by that frame, not the top document)}
//     -> {"delivered": number of handlers that got it}
//   {"event": "webResourceRequested", "webview": 1, "uri": …, "method": "GET", "context": 1,
//    "crossOriginFrame": false}
//     -> {"matched": bool, "response": null | {"status", "reason", "headers": [[name, value]…], "body"},
//         "deferred": bool}; a deferred answer is recorded as {"event": "webResourceResponse", …}
//   {"event": "frameCreated", "webview": 1, "name": …} -> {"delivered": n}
//   {"event": "setCookie", "webview": 1, "name": …, "value": …} -> {"stored": bool}: into the
//     profile of the webview's environment, which the next environment made on it reports
// Unknown events and webviews answer {"error": text}.
#pragma once

#include <nlohmann/json.hpp>

namespace veskor::webview2::standin {

nlohmann::json drive(const nlohmann::json& event);

// Whether a filter's pattern takes a whole address: * any run, ? one
// character, \ takes the next one as it is.
bool filter_matches(std::string_view pattern, std::string_view uri);

}  // namespace veskor::webview2::standin
