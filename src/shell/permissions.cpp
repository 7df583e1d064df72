/*
 * Decides whether a calling page may run a command. main_window_grant names the permissions,
 * resolve_grant flattens them into one entry per command and window, and check_permission looks
 * for an entry that fits the call. Without a fitting entry the call is refused.
 */
#include "shell/permissions.h"

#include <algorithm>
#include <optional>

#include "base/url.h"
#include "webshell/local_origin.h"

namespace veskor::shell {
namespace {

// Null for a name the table does not hold; such a name neither allows nor denies anything.
const CommandPermission* find_permission(std::string_view name) {
  auto found = std::ranges::find(command_permissions, name, &CommandPermission::name);
  return found == command_permissions.end() ? nullptr : &*found;
}

// A deny in the grant beats an allow for the same command, wherever the two stand in the list.
bool denied(const Grant& grant, std::string_view command) {
  return std::ranges::any_of(grant.permissions, [&](const std::string& name) {
    const CommandPermission* permission = find_permission(name);
    return permission != nullptr && !permission->allow && permission->command == command;
  });
}

bool is_packaged_page(const webshell::Caller& caller, const std::optional<Url>& url) {
  return caller.packaged_page || (url && webshell::is_local_origin(*url));
}

// The window label must match first: with a grant for "main", a site page in "view-1" is refused.
// After that, either a packaged page or a matching URL pattern is enough.
bool takes_caller(const GrantEntry& entry, const webshell::Caller& caller, const std::optional<Url>& url) {
  if (entry.window != caller.window_label) return false;
  if (entry.packaged_pages && is_packaged_page(caller, url)) return true;
  return url && std::ranges::any_of(entry.urls, [&](const UrlPattern& pattern) { return pattern.matches(*url); });
}

}  // namespace

Grant main_window_grant(std::span<const std::string> site_hosts) {
  Grant grant;
  grant.windows = {"main"};
  grant.permissions = {"allow-shell-info", "allow-device-sign"};
  grant.packaged_pages = true;
  for (const std::string& host : site_hosts) {
    // The hosts are the build's service host; a pattern that does not parse grants nothing.
    if (auto pattern = UrlPattern::parse("https://" + host + "/*")) grant.urls.push_back(std::move(*pattern));
  }
  return grant;
}

ResolvedGrant resolve_grant(const Grant& grant) {
  ResolvedGrant entries;
  for (const std::string& name : grant.permissions) {
    const CommandPermission* permission = find_permission(name);
    if (permission == nullptr || !permission->allow || denied(grant, permission->command)) continue;
    for (const std::string& window : grant.windows) {
      // Each entry copies the patterns, so the result does not depend on the grant's lifetime. Two
      // allowed permissions for one window make two entries.
      entries.push_back({std::string(permission->command), window, grant.packaged_pages, grant.urls});
    }
  }
  return entries;
}

bool check_permission(const ResolvedGrant& grant, std::string_view command, const webshell::Caller& caller) {
  // If the address does not parse, only the caller's packaged_page flag can still let it through.
  std::optional<Url> url = parse_url(caller.url);
  return std::ranges::any_of(
      grant, [&](const GrantEntry& entry) { return entry.command == command && takes_caller(entry, caller, url); });
}

}  // namespace veskor::shell
