/*
 * Drives parse_url and the Url accessors with a shared corpus and with hand-written tables. The
 * corpus tests turn an entry into a Url through parse_case, then either compare its components
 * with the expected ones or parse its href again. The tables cover whole addresses, credentials,
 * refusals, relative references, the query and fragment setters, ill-formed UTF-8 and very long
 * inputs.
 */
#include "base/url.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "wpt_data.h"

namespace veskor {
namespace {

using test::SkippedCase;

// Cases whose host needs an IDNA table entry that the platform's library
// does not have (idna_test.cpp has the rest).
#ifdef _WIN32
// IdnToAscii (Wine 8) passes every host of this corpus.
constexpr std::span<const SkippedCase> url_skips;
#else
// run_corpus finds these by the exact input string and expects each to produce a mismatch, so an
// entry whose case starts to pass fails the test until it is taken out.
constexpr SkippedCase libidn2_url_skips[] = {
    {"ftp://%e2%98%83", "U+2603: valid in UTS #46, DISALLOWED in the IDNA2008 tables libidn2 applies"},
    {"https://%e2%98%83", "U+2603: valid in UTS #46, DISALLOWED in the IDNA2008 tables libidn2 applies"},
};
constexpr std::span<const SkippedCase> url_skips = libidn2_url_skips;
#endif

// Every mismatch between a parse result and the expected values, or "".
std::string compare_with_expected(const std::optional<Url>& url, const Json& expected) {
  // For an entry marked as a failure the component checks are never reached: no Url is the match,
  // and a Url is reported by its href.
  if (expected.value("failure", false)) return url ? "parsed as " + url->href() : "";
  if (!url) return "failed to parse";
  std::string mismatches;
  // Collects differences instead of stopping at the first, so one run shows every component that
  // is off. A key the entry leaves out is not checked at all.
  auto check = [&](const char* key, const std::string& actual) {
    if (!expected.contains(key)) return;
    const auto& want = expected[key].get_ref<const std::string&>();
    if (actual != want) mismatches += std::string(key) + ": got \"" + actual + "\", want \"" + want + "\"; ";
  };
  check("href", url->href());
  check("origin", url->origin());
  check("protocol", url->protocol());
  check("username", url->username());
  check("password", url->password());
  check("host", url->host());
  check("hostname", url->hostname());
  check("port", url->port());
  check("pathname", url->pathname());
  check("search", url->search());
  check("hash", url->hash());
  return mismatches;
}

// A null base means that the input stands alone. A base that does not parse makes the whole case
// count as a parse failure, which is a match only where the entry expects failure.
std::optional<Url> parse_case(const Json& entry) {
  const auto& input = entry["input"].get_ref<const std::string&>();
  if (entry["base"].is_null()) return parse_url(input);
  const auto base = parse_url(entry["base"].get_ref<const std::string&>());
  if (!base) return std::nullopt;
  return parse_url(input, &*base);
}

TEST(UrlConformance, WebPlatformTestsUrlTestData) {
  test::run_corpus("urltestdata.json", url_skips,
                   [](const Json& entry) { return compare_with_expected(parse_case(entry), entry); });
}

// Parsing what the corpus parses again from its href gives the same href.
TEST(UrlConformance, CorpusHrefsReparseToThemselves) {
  for (const auto& entry : test::load_test_data("urltestdata.json")) {
    if (!entry.is_object()) continue;
    const auto url = parse_case(entry);
    // Refused inputs have no href to parse again; whether the refusal is right is decided by the
    // conformance test above.
    if (!url) continue;
    SCOPED_TRACE(test::printable(url->href()));
    // No base is passed, even for an entry that had one: an href has to be absolute and stand on
    // its own.
    const auto again = parse_url(url->href());
    ASSERT_TRUE(again);
    EXPECT_EQ(again->href(), url->href());
    // Equal text alone would not show that the parts were split at the same places, so the objects
    // are compared too.
    EXPECT_EQ(*again, *url);
  }
}

// Addresses of the kinds the program decides on: its own scheme, the site,
// the local origin, blob and about addresses.
TEST(Url, ProgramAddresses) {
  struct Case {
    std::string_view input;
    std::string_view href;
    std::string_view scheme;
    std::optional<std::string_view> host;
    // A scheme's default port counts as no port: https with 443 loses it, https with 8443 keeps
    // it.
    std::optional<std::uint16_t> port;
    std::string_view path;
    // True where no slash follows the scheme, so the rest is one string and not a list of
    // segments. Nothing in it is normalised: the blob path keeps its :443, although the origin
    // derived from it drops the port.
    bool opaque_path;
    std::string_view origin;
  };
  // clang-format off
  const Case cases[] = {
      {"VESKOR://account", "veskor://account", "veskor", "account", {}, "", false, "null"},
      {"veskor:///account", "veskor:///account", "veskor", "", {}, "/account", false, "null"},
      {"veskor:account", "veskor:account", "veskor", {}, {}, "account", true, "null"},
      {"veskor://account/a/../b?x#y", "veskor://account/b?x#y", "veskor", "account", {}, "/b", false,
       "null"},
      {"veskor://u:p@account:8443/", "veskor://u:p@account:8443/", "veskor", "account", 8443, "/",
       false, "null"},
      {"veskor:/\\\\account", "veskor:/\\\\account", "veskor", {}, {}, "/\\\\account", false, "null"},
      {"https://LOCALHOST:443/x", "https://localhost/x", "https", "localhost", {}, "/x", false,
       "https://localhost"},
      {"https://localhost:8443/x", "https://localhost:8443/x", "https", "localhost", 8443, "/x",
       false, "https://localhost:8443"},
      {"http://localhost:80", "http://localhost/", "http", "localhost", {}, "/", false,
       "http://localhost"},
      {"https://www.localhost./", "https://www.localhost./", "https", "www.localhost.", {}, "/",
       false, "https://www.localhost."},
      {"https://0x7f.1/", "https://127.0.0.1/", "https", "127.0.0.1", {}, "/", false,
       "https://127.0.0.1"},
      {"https://[0:0::1]:443/", "https://[::1]/", "https", "[::1]", {}, "/", false, "https://[::1]"},
      {"https://b\u00FCcher.example/", "https://xn--bcher-kva.example/", "https",
       "xn--bcher-kva.example", {}, "/", false, "https://xn--bcher-kva.example"},
      {"blob:https://localhost/uuid", "blob:https://localhost/uuid", "blob", {}, {},
       "https://localhost/uuid", true, "https://localhost"},
      {"blob:https://localhost:443/uuid", "blob:https://localhost:443/uuid", "blob", {}, {},
       "https://localhost:443/uuid", true, "https://localhost"},
      {"blob:null/uuid", "blob:null/uuid", "blob", {}, {}, "null/uuid", true, "null"},
      {"about:blank", "about:blank", "about", {}, {}, "blank", true, "null"},
      {"about:blank?x#y", "about:blank?x#y", "about", {}, {}, "blank", true, "null"},
      {"mailto:someone@example.com", "mailto:someone@example.com", "mailto", {}, {},
       "someone@example.com", true, "null"},
      {"file:///C|/x/../y", "file:///C:/y", "file", "", {}, "/C:/y", false, "null"},
      {"data:text/plain,a b", "data:text/plain,a b", "data", {}, {}, "text/plain,a b", true, "null"},
  };
  // clang-format on
  for (const auto& c : cases) {
    SCOPED_TRACE(test::printable(c.input));
    const auto url = parse_url(c.input);
    ASSERT_TRUE(url);
    EXPECT_EQ(url->href(), c.href);
    EXPECT_EQ(url->scheme(), c.scheme);
    // hostname() is an empty string both for an absent and for an empty host, so only has_host()
    // tells the two apart.
    EXPECT_EQ(url->has_host(), c.host.has_value());
    EXPECT_EQ(url->hostname(), c.host.value_or(""));
    EXPECT_EQ(url->has_port(), c.port.has_value());
    EXPECT_EQ(url->port_number(), c.port);
    EXPECT_EQ(url->path(), c.path);
    EXPECT_EQ(url->has_opaque_path(), c.opaque_path);
    EXPECT_EQ(url->origin(), c.origin);
  }
}

TEST(Url, Credentials) {
  struct Case {
    std::string_view input, username, password, href;
    bool has_credentials;
  };
  // The last @ ends the credentials and the first colon in them splits name from password; later
  // ones are escaped. So a:b:c@h gives the name a and the password b%3Ac, and a@b@h gives the name
  // a%40b. When both parts are empty the @ disappears from the href.
  const Case cases[] = {
      {"veskor://account", "", "", "veskor://account", false},
      {"veskor://@account", "", "", "veskor://account", false},
      {"veskor://:@account", "", "", "veskor://account", false},
      {"veskor://u@account", "u", "", "veskor://u@account", true},
      {"veskor://:p@account", "", "p", "veskor://:p@account", true},
      {"https://a:b:c@h/", "a", "b%3Ac", "https://a:b%3Ac@h/", true},
      {"https://a@b@h/", "a%40b", "", "https://a%40b@h/", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.input);
    const auto url = parse_url(c.input);
    ASSERT_TRUE(url);
    EXPECT_EQ(url->username(), c.username);
    EXPECT_EQ(url->password(), c.password);
    EXPECT_EQ(url->href(), c.href);
    EXPECT_EQ(url->has_credentials(), c.has_credentials);
  }
}

// Without a base, relative inputs such as account or the empty string are refused as well. Among
// the others, 65536 is one above the largest port, 256 is one above the largest IPv4 octet, and
// %41% leaves a bare percent sign in the host.
TEST(Url, NotUrls) {
  for (std::string_view input :
       {"", "account", "/account", "veskor", "https://", "https://a:b@", "https://h:65536/", "https://h:x/",
        "https://[::1/", "http://1.2.3.256/", "https://a b/", "https://%41%/"}) {
    SCOPED_TRACE(test::printable(input));
    EXPECT_FALSE(parse_url(input));
  }
}

TEST(Url, ResolvesAgainstTheSiteRoot) {
  const auto root = parse_url("https://localhost/");
  ASSERT_TRUE(root);
  struct Case {
    std::string_view input, href;
  };
  // An escaped dot counts as a dot, so account/%2E%2e/x climbs out of account and leaves /x. An
  // escaped slash does not separate segments and stays as %2F. An input with its own scheme
  // ignores the base.
  const Case cases[] = {
      {"", "https://localhost/"},
      {"account/settings", "https://localhost/account/settings"},
      {"account/%2E%2e/x", "https://localhost/x"},
      {"a%2Fb", "https://localhost/a%2Fb"},
      {"?q=1", "https://localhost/?q=1"},
      {"#top", "https://localhost/#top"},
      {"//other.example/x", "https://other.example/x"},
      {"veskor:x", "veskor:x"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.input);
    const auto url = parse_url(c.input, &*root);
    ASSERT_TRUE(url);
    EXPECT_EQ(url->href(), c.href);
  }
  const auto opaque = parse_url("about:blank");
  // An opaque path has no segments to resolve x against, so such a base accepts nothing but a
  // fragment.
  EXPECT_FALSE(parse_url("x", &*opaque));
  EXPECT_EQ(parse_url("#f", &*opaque)->href(), "about:blank#f");
}

TEST(Url, QueryAndFragmentTellAbsentFromEmpty) {
  auto url = parse_url("https://localhost/x?a=1#top");
  ASSERT_TRUE(url);
  EXPECT_EQ(url->query(), "a=1");
  EXPECT_EQ(url->fragment(), "top");

  // No value removes the part together with its mark. An empty string keeps the mark, which gives
  // x?#, although search() and hash() are empty in both cases; only query() and fragment() show
  // the difference.
  struct Step {
    std::optional<std::string_view> query, fragment;
    std::string_view href, search, hash;
  };
  // The two parts escape different characters: # becomes %23 in the query but stays in the
  // fragment, where the backtick becomes %60. A percent sign is left alone, so %C3%A9 is not
  // escaped twice.
  const Step steps[] = {
      {std::nullopt, std::nullopt, "https://localhost/x", "", ""},
      {"", "", "https://localhost/x?#", "", ""},
      {"tab=2&q=%C3%A9", "sec", "https://localhost/x?tab=2&q=%C3%A9#sec", "?tab=2&q=%C3%A9", "#sec"},
      {"a b'\"<>#", "a b`\"<>#", "https://localhost/x?a%20b%27%22%3C%3E%23#a%20b%60%22%3C%3E#", "?a%20b%27%22%3C%3E%23",
       "#a%20b%60%22%3C%3E#"},
      {"\u00E9", "\u00E9", "https://localhost/x?%C3%A9#%C3%A9", "?%C3%A9", "#%C3%A9"},
  };
  // All steps act on the same Url, so each one also shows that the setters replace what the step
  // before left behind. The first clears a=1 and top.
  for (const auto& step : steps) {
    SCOPED_TRACE(step.href);
    url->set_query(step.query);
    url->set_fragment(step.fragment);
    EXPECT_EQ(url->href(), step.href);
    EXPECT_EQ(url->search(), step.search);
    EXPECT_EQ(url->hash(), step.hash);
    EXPECT_EQ(url->query().has_value(), step.query.has_value());
    EXPECT_EQ(url->fragment().has_value(), step.fragment.has_value());
    // After the setters the object has to equal one parsed afresh from its href, with no trace of
    // how it was built.
    EXPECT_EQ(parse_url(url->href()), url);
  }

  // A query taken from a parsed link is kept as it stands, absent included.
  const auto link = parse_url("veskor://account/x?tab=2&q=%C3%A9's#sec");
  const auto bare = parse_url("veskor://account/x");
  ASSERT_TRUE(link && bare);
  url->set_query(link->query());
  url->set_fragment(link->fragment());
  // The apostrophe may stand unescaped in a veskor query but not in an https one, so setting it
  // here turns 's into %27s.
  EXPECT_EQ(url->href(), "https://localhost/x?tab=2&q=%C3%A9%27s#sec");
  url->set_query(bare->query());
  url->set_fragment(bare->fragment());
  EXPECT_EQ(url->href(), "https://localhost/x");

  auto opaque = parse_url("sc:a b");
  ASSERT_TRUE(opaque);
  // With a scheme such as sc the setter leaves the apostrophe as it is, unlike the https steps
  // above.
  opaque->set_query("'");
  EXPECT_EQ(opaque->href(), "sc:a b?'");
}

TEST(Url, IllFormedUtf8CountsAsReplacementCharacters) {
  const auto url = parse_url("https://h/\xFF\xC3?\xED\xA0\x80#\xF0\x9F");
  ASSERT_TRUE(url);
  // FF and the cut-off C3 give one replacement each, and C3 does not swallow the question mark
  // after it. The encoded surrogate ED A0 80 gives three, the truncated F0 9F one.
  EXPECT_EQ(url->href(), "https://h/%EF%BF%BD%EF%BF%BD?%EF%BF%BD%EF%BF%BD%EF%BF%BD#%EF%BF%BD");
  // In a host the replacement character is not allowed, so the same byte makes the whole parse
  // fail.
  EXPECT_FALSE(parse_url("https://\xFF/"));
}

// Long inputs of the shapes that make naive parsers slow or deep; each must
// come out right (run time is watched by the fuzz target, not asserted).
TEST(Url, LongInputs) {
  auto repeat = [](std::string_view part, int times) {
    std::string out;
    for (int i = 0; i < times; ++i) out += part;
    return out;
  };
  const int n = 100000;
  struct Case {
    std::string input;
    std::optional<std::string> href;
  };
  // Rows with n - 1 have one item that is treated differently. With n = 3, x@x@x@h has its last @
  // as the separator, which leaves x%40x%40x as the name. Of the spaces before the question mark
  // only the last is escaped. Climbing stops at the root, or at the drive letter in a file path.
  const Case cases[] = {
      {"https://h/" + repeat("../", n) + "x", "https://h/x"},
      {"https://h/" + repeat("a/%2e%2E/", n) + "x", "https://h/x"},
      {"sc://h/" + repeat("%2e%2E/", n) + "x", "sc://h/x"},
      {"https://h/" + repeat("a/", n), "https://h/" + repeat("a/", n)},
      {"https://h/" + repeat("a/b/../", n), "https://h/" + repeat("a/", n)},
      {"file:///C:/" + repeat("../", n), "file:///C:/"},
      {"https://" + repeat("a.", n) + "com/", "https://" + repeat("a.", n) + "com/"},
      {"https://" + repeat("x@", n) + "h/", "https://x" + repeat("%40x", n - 1) + "@h/"},
      {"http://h:" + repeat("0", n) + "80/", "http://h/"},
      {"http://" + repeat("9", n) + "/", std::nullopt},
      {"http://[" + repeat("1:", n) + "1]/", std::nullopt},
      {"sc:" + repeat(" ", n) + "?", "sc:" + repeat(" ", n - 1) + "%20?"},
      {"https://h/?" + repeat("'", n), "https://h/?" + repeat("%27", n)},
  };
  for (const auto& c : cases) {
    // Inputs run to hundreds of thousands of characters, so the trace shows just the start.
    SCOPED_TRACE(c.input.substr(0, 40));
    const auto url = parse_url(c.input);
    ASSERT_EQ(url.has_value(), c.href.has_value());
    // Compared as a whole; a mismatch prints only where it starts.
    if (url && url->href() != *c.href) {
      // The iterators come from separate href() calls, so href() has to return a reference to the
      // same string. When one text is a prefix of the other, the offset is the length of the
      // shorter.
      const auto [got, want] = std::mismatch(url->href().begin(), url->href().end(), c.href->begin(), c.href->end());
      ADD_FAILURE() << "href differs from offset " << (got - url->href().begin());
    }
  }
}

}  // namespace
}  // namespace veskor
