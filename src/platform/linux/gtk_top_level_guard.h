// The top-level guard of the WebKitGTK backend. The engine asks one policy
// question for the window's document and for every frame alike and does not
// say which it is; its content blocker does know. The guard is a content rule
// list that stops, before any request leaves, every top-level document load
// outside the addresses a window shows by itself (the site's pages and the
// packaged pages). The engine then reports the load as failed, for the main
// frame only, and the navigation rule decides it there: frames load what
// their page asked for and never reach the system opener.
#pragma once

#include <expected>
#include <memory>
#include <string>

// GLib-based types are forward-declared by the struct tags their libraries chose.
// NOLINTBEGIN(bugprone-reserved-identifier,cert-dcl37-c,cert-dcl51-cpp)
typedef struct _GError GError;
typedef struct _WebKitUserContentFilter WebKitUserContentFilter;
// NOLINTEND(bugprone-reserved-identifier,cert-dcl37-c,cert-dcl51-cpp)

namespace veskor::platform {

struct UserContentFilterUnref {
  void operator()(WebKitUserContentFilter* filter) const;
};
using UserContentFilterPtr = std::unique_ptr<WebKitUserContentFilter, UserContentFilterUnref>;

// The rule list, in the engine's content-blocker JSON.
std::string top_level_guard_rules();

// Compiles the rule list. It waits for the engine's compiler, so it runs once,
// before any window exists.
std::expected<UserContentFilterPtr, std::string> compile_top_level_guard();

// Whether a failed load is one the guard stopped.
bool stopped_by_guard(const GError* error);

}  // namespace veskor::platform
