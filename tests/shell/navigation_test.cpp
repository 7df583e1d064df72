#include "shell/navigation.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "addresses.h"
#include "base/site_url.h"
#include "base/url.h"
#include "webshell/local_origin.h"

namespace veskor::shell {
namespace {

using testing::address;

struct Case {
  const char* url;
  bool site;
  Verdict verdict;
};

// Windows serves packaged pages over http, Linux over a scheme of its own.
constexpr bool local_is_http = webshell::local_origin.scheme == "http";
// What the local origin's scheme gets on any other origin.
constexpr Verdict local_scheme_elsewhere = local_is_http ? Verdict::External : Verdict::Deny;

const Case cases[] = {
    // The site origin.
    {"https://{host}/x", true, Verdict::Allow},
    {"https://{HOST}/x", true, Verdict::Allow},
    {"https://www.{host}/x", true, Verdict::Allow},
    {"https://WWW.{HOST}/account?tab=1#k", true, Verdict::Allow},
    {"https://{host}:443/x", true, Verdict::Allow},
    {"https://{host}", true, Verdict::Allow},
    {"https://user:secret@{host}/x", true, Verdict::Allow},
    {"https://{host}:8443/x", false, Verdict::External},
    {"https://www.{host}:8443/", false, Verdict::External},
    {"http://{host}/x", false, Verdict::External},
    {"http://www.{host}/", false, Verdict::External},
    {"https://app.{host}/", false, Verdict::External},
    {"https://www.www.{host}/", false, Verdict::External},
    {"https://{host}./x", false, Verdict::External},
    {"https://{host}.example/", false, Verdict::External},
    {"https://x{host}/", false, Verdict::External},
    {"https://127.0.0.1/", false, Verdict::External},
    {"https://[::1]/", false, Verdict::External},
    {"https://other.example/", false, Verdict::External},
    {"http://other.example/", false, Verdict::External},
    {"wss://{host}/", false, Verdict::Deny},
    // The local origin, exactly: its scheme and host, no port. Any other
    // address on its host is whatever local program answers there, and is
    // treated as any other address of its scheme.
    {"{scheme}://{local}/index.html", false, Verdict::Allow},
    {"{scheme}://{local}/index.html?offline=1&return=https%3A%2F%2Fx", false, Verdict::Allow},
    {"{scheme}://{local}:8080/index.html", false, local_scheme_elsewhere},
    {"{scheme}://user@{local}/index.html", false, local_scheme_elsewhere},
    {"http://{local}/index.html", false, local_is_http ? Verdict::Allow : Verdict::External},
    {"https://{local}/index.html", false, Verdict::External},
    {"http://{local}:8080/", false, Verdict::External},
    {"https://{local}:1/x", false, Verdict::External},
    {"http://other.localhost/", false, Verdict::External},
    {"ftp://{local}/", false, Verdict::Deny},
    // about:
    {"about:blank", false, Verdict::Allow},
    {"about:blank?x=1", false, Verdict::Allow},
    {"about:blank#top", false, Verdict::Allow},
    {"about:srcdoc", false, Verdict::Deny},
    {"about:blanks", false, Verdict::Deny},
    {"about:BLANK", false, Verdict::Deny},
    {"about:", false, Verdict::Deny},
    // blob:
    {"blob:https://{host}/4a1e7f", false, Verdict::Allow},
    {"blob:https://www.{host}/4a1e7f", false, Verdict::Allow},
    {"blob:https://{host}/4a1e7f#frag", false, Verdict::Allow},
    {"blob:https://{host}:8443/4a1e7f", false, Verdict::Deny},
    {"blob:http://{host}/4a1e7f", false, Verdict::Deny},
    {"blob:https://other.example/4a1e7f", false, Verdict::Deny},
    {"blob:{scheme}://{local}/4a1e7f", false, Verdict::Deny},
    {"blob:not a url", false, Verdict::Deny},
    {"blob:", false, Verdict::Deny},
    // Mail and telephone go to the system.
    {"mailto:someone@example.com", false, Verdict::External},
    {"tel:+15551234567", false, Verdict::External},
    // Everything else is dropped.
    {"data:text/html,<p>hi</p>", false, Verdict::Deny},
    {"file:///etc/passwd", false, Verdict::Deny},
    {"file://{host}/x", false, Verdict::Deny},
    {"veskor://account/settings", false, Verdict::Deny},
    {"javascript:alert(1)", false, Verdict::Deny},
    {"ftp://other.example/", false, Verdict::Deny},
    {"ws://{host}/", false, Verdict::Deny},
};

Url parsed(const char* pattern) {
  std::optional<Url> url = parse_url(address(pattern));
  if (!url) ADD_FAILURE() << "test address does not parse: " << address(pattern);
  return url.value_or(*parse_url("about:invalid"));
}

TEST(SiteOrigin, HostListIsTheServiceHostThenItsWwwForm) {
  EXPECT_EQ(site_hosts()[0], address("{host}"));
  EXPECT_EQ(site_hosts()[1], address("www.{host}"));
}

TEST(SiteOrigin, IsSiteUrl) {
  for (const Case& c : cases) {
    SCOPED_TRACE(address(c.url));
    EXPECT_EQ(is_site_url(parsed(c.url)), c.site);
  }
}

TEST(NavigationPolicy, ClassifyUrl) {
  for (const Case& c : cases) {
    SCOPED_TRACE(address(c.url));
    EXPECT_EQ(classify_url(parsed(c.url)), c.verdict);
  }
}

// Stands in for the system opener and extra-window creation.
struct Recorder {
  bool opener_fails = false;
  std::vector<std::string> opened;
  std::vector<std::string> started;

  SystemOpener opener() {
    return [this](const std::string& url) -> webshell::Status {
      opened.push_back(url);
      if (opener_fails) return std::unexpected(std::string("no handler for this scheme"));
      return {};
    };
  }
  ExtraWindowStarter starter() {
    return [this](const Url& url) { started.push_back(url.href()); };
  }
};

std::vector<std::string> only_if(bool condition, const Url& url) {
  return condition ? std::vector<std::string>{url.href()} : std::vector<std::string>{};
}

TEST(NavigationPolicy, NavigationRuleProceedsOnAllowAndHandsExternalAddressesToTheSystem) {
  for (bool opener_fails : {false, true}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(address(c.url) + (opener_fails ? " (opener fails)" : ""));
      Url url = parsed(c.url);
      Recorder recorder;
      recorder.opener_fails = opener_fails;
      EXPECT_EQ(navigation_rule(url, recorder.opener()), c.verdict == Verdict::Allow);
      EXPECT_EQ(recorder.opened, only_if(c.verdict == Verdict::External, url));
      EXPECT_TRUE(recorder.started.empty());
    }
  }
}

TEST(NavigationPolicy, NewWindowRuleStartsExtraWindowsForSitePagesOnly) {
  for (const Case& c : cases) {
    SCOPED_TRACE(address(c.url));
    Url url = parsed(c.url);
    Recorder recorder;
    new_window_rule(url, true, recorder.opener(), recorder.starter());
    EXPECT_EQ(recorder.started, only_if(c.verdict == Verdict::Allow && c.site, url));
    EXPECT_EQ(recorder.opened, only_if(c.verdict == Verdict::External, url));
  }
}

TEST(NavigationPolicy, NewWindowRuleOpensNothingThatNoPersonStarted) {
  // Script on its own (a frame's window.open on load, a form sent to _top)
  // neither gets a window nor reaches the system, whatever the address.
  for (const Case& c : cases) {
    SCOPED_TRACE(address(c.url));
    Recorder recorder;
    new_window_rule(parsed(c.url), false, recorder.opener(), recorder.starter());
    EXPECT_TRUE(recorder.started.empty());
    EXPECT_TRUE(recorder.opened.empty());
  }
}

TEST(NavigationPolicy, NewWindowRuleIgnoresAllowedAddressesThatAreNoSitePages) {
  const char* allowed_but_not_site[] = {"about:blank", "blob:https://{host}/4a1e7f", "{scheme}://{local}/index.html",
                                        "{scheme}://{local}/index.html?offline=1"};
  for (const char* pattern : allowed_but_not_site) {
    SCOPED_TRACE(address(pattern));
    Url url = parsed(pattern);
    ASSERT_EQ(classify_url(url), Verdict::Allow);
    Recorder recorder;
    new_window_rule(url, true, recorder.opener(), recorder.starter());
    EXPECT_TRUE(recorder.started.empty());
    EXPECT_TRUE(recorder.opened.empty());
  }
}

TEST(NavigationPolicy, OpenExternalPassesTheFullParsedTextAndDropsErrors) {
  Recorder recorder;
  recorder.opener_fails = true;
  open_external(recorder.opener(), parsed("HTTPS://Other.Example:443/a b?q=ä#f"));
  EXPECT_EQ(recorder.opened, std::vector<std::string>{"https://other.example/a%20b?q=%C3%A4#f"});
}

}  // namespace
}  // namespace veskor::shell
