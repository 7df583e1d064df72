#include "shell/navigation.h"

#include <optional>

#include "base/site_url.h"
#include "base/url.h"
#include "webshell/local_origin.h"

namespace veskor::shell {
namespace {

Verdict classify_by_scheme(const Url& url) {
  const std::string& scheme = url.scheme();
  if (scheme == "about") return url.pathname() == "blank" ? Verdict::Allow : Verdict::Deny;
  if (scheme == "blob") {
    std::optional<Url> inner = parse_url(url.pathname());
    return inner && is_site_url(*inner) ? Verdict::Allow : Verdict::Deny;
  }
  if (scheme == "http" || scheme == "https" || scheme == "mailto" || scheme == "tel") return Verdict::External;
  return Verdict::Deny;
}

}  // namespace

Verdict classify_url(const Url& url) {
  if (is_site_url(url)) return Verdict::Allow;
  // The launcher page; its host on another scheme or port is any local
  // program's and falls to the scheme's rule below.
  if (webshell::is_local_origin(url)) return Verdict::Allow;
  return classify_by_scheme(url);
}

void open_external(const SystemOpener& opener, const Url& url) {
  // Nobody is told when the system has no handler: the window simply stays.
  (void)opener(url.href());
}

bool navigation_rule(const Url& url, const SystemOpener& opener) {
  switch (classify_url(url)) {
    case Verdict::Allow:
      return true;
    case Verdict::External:
      open_external(opener, url);
      return false;
    case Verdict::Deny:
      return false;
  }
  return false;
}

void new_window_rule(const Url& url, bool by_user, const SystemOpener& opener,
                     const ExtraWindowStarter& start_extra_window) {
  if (!by_user) return;
  Verdict verdict = classify_url(url);
  // The launcher page, about:blank and blob addresses may load in a window
  // but never get one of their own.
  if (verdict == Verdict::Allow && is_site_url(url)) {
    start_extra_window(url);
  } else if (verdict == Verdict::External) {
    open_external(opener, url);
  }
}

}  // namespace veskor::shell
