// Where a window may go: the verdict for an address, and the two handlers
// every window carries (navigation and new window).
#pragma once

#include <functional>
#include <string>

#include "webshell/backend.h"

namespace veskor {
class Url;
}

namespace veskor::shell {

enum class Verdict { Allow, External, Deny };

Verdict classify_url(const Url& url);

// What the rules need of the shell, so tests see exactly what was opened or created.
using SystemOpener = std::function<webshell::Status(const std::string& url)>;
using ExtraWindowStarter = std::function<void(const Url& url)>;

// Hands the URL's full text to the system's default handler for its scheme.
void open_external(const SystemOpener& opener, const Url& url);

// Before a top-level navigation: true lets it proceed.
bool navigation_rule(const Url& url, const SystemOpener& opener);

// A page asked for a new window. The engine never opens one itself; site
// pages get an extra window of ours, other web, mail and phone addresses go
// to the system, but only when a person started the request: script alone
// (a frame's, say) opens nothing.
void new_window_rule(const Url& url, bool by_user, const SystemOpener& opener,
                     const ExtraWindowStarter& start_extra_window);

}  // namespace veskor::shell
