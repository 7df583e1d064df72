/*
 * Tests the path from a written grant to a yes or no for one call. resolve_grant turns permission
 * names into commands tied to a window and address patterns, and check_permission compares a
 * command and its caller with that result. The first tests look at the resolved grant itself, the
 * table then runs callers against it, and the last test takes the address patterns alone. Table
 * addresses pass through address() before use, so rows stay independent of the build's host and
 * local origin.
 */
#include "shell/permissions.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "addresses.h"
#include "base/site_url.h"

namespace veskor::shell {
namespace {

using testing::address;

// Resolved once, on first use, and then shared by the tests as a constant; a test that needs
// another grant builds its own copy from main_window_grant.
const ResolvedGrant& program_grant() {
  static const ResolvedGrant grant = resolve_grant(main_window_grant(site_hosts()));
  return grant;
}

std::vector<std::string> pattern_texts(const std::vector<UrlPattern>& patterns) {
  std::vector<std::string> texts;
  texts.reserve(patterns.size());
  for (const UrlPattern& pattern : patterns) texts.push_back(pattern.text());
  return texts;
}

TEST(Permissions, TheGrantResolvesToTwoCommandsInTheMainWindow) {
  const ResolvedGrant& grant = program_grant();
  // Has to stop the test on a mismatch, because the loop below indexes the two-element commands
  // array by the grant's size.
  ASSERT_EQ(grant.size(), 2u);
  const char* commands[] = {"shell_info", "device_sign"};
  for (std::size_t i = 0; i < grant.size(); ++i) {
    SCOPED_TRACE(commands[i]);
    EXPECT_EQ(grant[i].command, commands[i]);
    EXPECT_EQ(grant[i].window, "main");
    EXPECT_TRUE(grant[i].packaged_pages);
    // Compares whole lists, so an extra pattern or a different order fails as well as a missing
    // one.
    EXPECT_EQ(pattern_texts(grant[i].urls),
              (std::vector<std::string>{address("https://{host}/*"), address("https://www.{host}/*")}));
  }
}

// Permissions are judged as a set of names: a deny removes its command wherever it stands in the
// list, and a name that is not known adds nothing.
TEST(Permissions, DenyWinsAndUnknownPermissionsGrantNothing) {
  Grant grant = main_window_grant(site_hosts());
  // The deny follows its allow directly in one case and after another name in the other. Both
  // commands drop out and "allow-everything" brings none, so the result is empty.
  grant.permissions = {"allow-shell-info", "deny-shell-info", "allow-device-sign", "allow-everything",
                       "deny-device-sign"};
  EXPECT_TRUE(resolve_grant(grant).empty());
  // Without the denies one known name is left: two permissions go in, and only device_sign comes
  // out.
  grant.permissions = {"allow-device-sign", "allow-window-create"};
  ResolvedGrant resolved = resolve_grant(grant);
  ASSERT_EQ(resolved.size(), 1u);
  EXPECT_EQ(resolved[0].command, "device_sign");
}

// One call and the expected answer. A call passes only when command, window and page all fit, so
// most refused rows spoil one of the three and leave the others valid.
struct Case {
  const char* command;
  const char* window;
  const char* url;
  // Stands apart from the address: in the main window an empty address passes with this set and is
  // refused without it. It does not replace the window or command check, as the refused rows that
  // set it show.
  bool packaged_page;
  bool allowed;
};

// Addresses are compared after parsing, so an upper-case host, an explicit port 443 or user
// details still pass, while port 8443, a trailing dot on the host or another subdomain do not.
// Commands and window labels must match exactly: "shell_info " with a space and "Main" are both
// refused.
const Case cases[] = {
    // Site pages in the main window.
    {"shell_info", "main", "https://{host}/", false, true},
    {"device_sign", "main", "https://{host}/account/keys?x=1#y", false, true},
    {"shell_info", "main", "https://www.{host}/page", false, true},
    {"device_sign", "main", "https://www.{host}/page", false, true},
    {"shell_info", "main", "https://{HOST}/page", false, true},
    {"shell_info", "main", "https://{host}:443/page", false, true},
    {"shell_info", "main", "https://user:secret@{host}/", false, true},
    // The launcher page: passes here, refused later by the command's own origin check.
    {"shell_info", "main", "{scheme}://{local}/index.html", true, true},
    {"device_sign", "main", "{scheme}://{local}/index.html?offline=1", true, true},
    {"device_sign", "main", "{scheme}://{local}/index.html", false, true},
    {"device_sign", "main", "", true, true},
    // The same pages in an extra window.
    {"shell_info", "view-1", "https://{host}/", false, false},
    {"device_sign", "view-2", "https://www.{host}/", false, false},
    {"device_sign", "view-1", "{scheme}://{local}/index.html", true, false},
    {"device_sign", "Main", "https://{host}/", false, false},
    {"device_sign", "", "https://{host}/", false, false},
    // Other addresses in the main window.
    {"shell_info", "main", "http://{host}/", false, false},
    {"device_sign", "main", "http://www.{host}/", false, false},
    {"shell_info", "main", "https://{host}:8443/", false, false},
    {"device_sign", "main", "https://www.{host}:444/", false, false},
    {"device_sign", "main", "https://app.{host}/", false, false},
    {"device_sign", "main", "https://{host}./", false, false},
    {"device_sign", "main", "https://other.example/", false, false},
    {"device_sign", "main", "wss://{host}/", false, false},
    {"device_sign", "main", "blob:https://{host}/4a1e7f", false, false},
    {"device_sign", "main", "about:blank", false, false},
    {"device_sign", "main", "data:text/html,x", false, false},
    {"device_sign", "main", "", false, false},
    {"device_sign", "main", "not a url", false, false},
    {"device_sign", "main", "http://other.localhost/", false, false},
    // The local origin's host on another port or scheme is any local program.
    {"device_sign", "main", "{scheme}://{local}:8080/index.html", false, false},
    {"shell_info", "main", "{scheme}://user@{local}/index.html", false, false},
    {"device_sign", "main", "http://{local}:8080/index.html", false, false},
    {"device_sign", "main", "https://{local}/index.html", false, false},
    // Any other command, from any page, in any window.
    {"shell_info ", "main", "https://{host}/", false, false},
    {"Shell_info", "main", "https://{host}/", false, false},
    {"device-sign", "main", "https://{host}/", false, false},
    {"", "main", "https://{host}/", false, false},
    {"event_listen", "main", "https://{host}/", false, false},
    {"window_create", "main", "https://{host}/", false, false},
    {"webview_create", "main", "https://{host}/", false, false},
    {"opener_open", "main", "https://{host}/", false, false},
    {"deep_link_current", "main", "{scheme}://{local}/index.html", true, false},
    {"updater_check", "main", "https://{host}/", false, false},
    {"dialog_message", "main", "https://{host}/", false, false},
    {"window_state_save", "main", "https://{host}/", false, false},
};

TEST(Permissions, CheckPermission) {
  for (const Case& c : cases) {
    webshell::Caller caller{c.window, address(c.url), c.packaged_page};
    // The quotes keep an empty label or address visible in a failure message.
    SCOPED_TRACE(std::string(c.command) + " in '" + c.window + "' from '" + caller.url + "'" +
                 (c.packaged_page ? " (packaged)" : ""));
    EXPECT_EQ(check_permission(program_grant(), c.command, caller), c.allowed);
  }
}

TEST(Permissions, NothingIsAllowedWithoutAGrant) {
  // This caller would pass with the program's grant, by its window and by its page, so the empty
  // grant is the only reason left for the refusal.
  webshell::Caller caller{"main", address("https://{host}/"), true};
  EXPECT_FALSE(check_permission({}, "shell_info", caller));
}

TEST(UrlPattern, MatchesOnTheParsedAddress) {
  struct Case {
    const char* pattern;
    const char* url;
    bool matches;
  };
  const Case cases[] = {
      {"https://example.com/*", "https://example.com/", true},
      {"https://example.com/*", "https://EXAMPLE.com:443/a/b?q#f", true},
      {"https://example.com/*", "https://example.com:8443/", false},
      {"https://example.com/*", "http://example.com/", false},
      {"https://example.com/*", "https://www.example.com/", false},
      {"https://example.com/a/*", "https://example.com/a/b", true},
      {"https://example.com/a/*", "https://example.com/ab", false},
      {"https://example.com/a", "https://example.com/a?x", true},
      {"https://example.com/a", "https://example.com/a/", false},
      {"https://example.com:8443/*", "https://example.com:8443/", true},
      {"https://example.com:8443/*", "https://example.com/", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.pattern) + " ~ " + c.url);
    std::optional<UrlPattern> pattern = UrlPattern::parse(c.pattern);
    // Stops before the pattern is dereferenced in the next step.
    ASSERT_TRUE(pattern.has_value());
    // The parsed address is dereferenced directly, so a new row needs an address that parse_url
    // accepts.
    EXPECT_EQ(pattern->matches(*parse_url(c.url)), c.matches);
  }
  EXPECT_FALSE(UrlPattern::parse("not a pattern").has_value());
  // This is a valid address, but it has no host to match on.
  EXPECT_FALSE(UrlPattern::parse("mailto:x@example.com").has_value());
}

}  // namespace
}  // namespace veskor::shell
