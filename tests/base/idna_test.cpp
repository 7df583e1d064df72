#include "base/idna.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "base/url.h"
#include "wpt_data.h"

namespace veskor {
namespace {

using test::SkippedCase;

// Names that need an IDNA table entry the platform's library does not have.
// Each list is this platform's; a listed case that starts to pass fails the
// test, so the lists stay exact.
#ifdef _WIN32
// Wine 8's IdnToAscii works from IDNA2003 (Unicode 3.2) tables.
constexpr std::string_view no_bidi_rule = "Wine's IdnToAscii does not apply the bidi rule";
constexpr std::string_view joiner_dropped =
    "Wine's IdnToAscii drops joiners (transitional processing); refused here, as ContextJ needs "
    "tables only the library has";
constexpr std::string_view wine_refuses_ignored = "ignored by UTS #46 (Unicode 15.1); Wine's IdnToAscii refuses it";
constexpr std::string_view wine_refuses_mapped =
    "UTS #46 maps it to a valid character; Wine's IdnToAscii refuses it (not in Unicode 3.2)";
constexpr std::string_view wine_sharp_s =
    "U+1E9E maps to U+00DF in UTS #46 (Unicode 15.1); Wine's IdnToAscii maps it to ss";
constexpr SkippedCase toascii_skips[] = {
    {"\xD9\x8A"
     "a",
     no_bidi_rule},
    {"look\xD6\xBEout.net", no_bidi_rule},
    {"\xE0\xB7\x81\xE0\xB7\x8A\xE2\x80\x8D\xE0\xB6\xBB\xE0\xB7\x93", joiner_dropped},
    {"\xD9\x86\xD8\xA7\xD9\x85\xD9\x87\xE2\x80\x8C\xD8\xA7\xDB\x8C", joiner_dropped},
    {"\xE0\xB7\x81\xE0\xB7\x8A\xE2\x80\x8D\xE0\xB6\xBB\xE0\xB7\x93.com", joiner_dropped},
    {"\xD9\x86\xD8\xA7\xD9\x85\xD9\x87\xE2\x80\x8C\xD8\xA7\xDB\x8C.com", joiner_dropped},
    {"x01234567890123456789012345678901234567890123456789012345678901\xE2\x80\xA0",
     "Wine's IdnToAscii refuses labels over 63 octets, which VerifyDnsLength=false allows"},
    {"look\xE1\xA0\x8Eout.net", wine_refuses_ignored},
    {"look\xE2\x81\xABout.net", wine_refuses_ignored},
    {"\xD3\x80.com", wine_refuses_mapped},
    {"\xF0\xAF\xA1\xA8.com", wine_refuses_mapped},
    {"\xE2\x86\x83.com", wine_refuses_mapped},
    {"\xE1\xBA\x9E.com", wine_sharp_s},
    {"\xE1\xBA\x9E.foo.com", wine_sharp_s},
};
#else
constexpr std::string_view idna2008_disallowed = "valid in UTS #46, DISALLOWED in the IDNA2008 tables libidn2 applies";
constexpr std::string_view libidn2_refuses_mapped =
    "UTS #46 maps it to a valid character; libidn2 refuses it (IDN2_DISALLOWED)";
constexpr std::string_view libidn2_old_ignored =
    "ignored by UTS #46 (Unicode 15.1); libidn2 2.3.3's older table disallows it";
constexpr std::string_view libidn2_old_sharp_s =
    "U+1E9E maps to U+00DF in UTS #46 (Unicode 15.1); libidn2 2.3.3's older table maps it to ss";
constexpr SkippedCase toascii_skips[] = {
    {"a\xE2\x80\xA0--", idna2008_disallowed},
    {"-\xE2\x80\xA0", idna2008_disallowed},
    {"x01234567890123456789012345678901234567890123456789012345678901\xE2\x80\xA0", idna2008_disallowed},
    {"www.lookout\xE2\x80\xA7net", idna2008_disallowed},
    {"\xE2\x99\xA5.net", idna2008_disallowed},
    {"look\xE1\xA0\x8Eout.net", libidn2_old_ignored},
    {"look\xE2\x81\xABout.net", libidn2_old_ignored},
    {"\xD3\x80.com", libidn2_refuses_mapped},
    {"\xF0\xAF\xA1\xA8.com", libidn2_refuses_mapped},
    {"\xE2\x86\x83.com", libidn2_refuses_mapped},
    {"\xE1\xBA\x9E.com", libidn2_old_sharp_s},
    {"\xE1\xBA\x9E.foo.com", libidn2_old_sharp_s},
};
#endif

// As the web-platform-tests run the data: the name as the host of an https
// URL; a null output means the URL does not parse.
std::string check_toascii_case(const std::string& input, const Json& output) {
  const auto url = parse_url("https://" + input + "/x");
  if (output.is_null()) return url ? "parsed, host \"" + url->host() + "\"" : "";
  if (!url) return "failed to parse";
  const auto& want = output.get_ref<const std::string&>();
  std::string mismatches;
  if (url->host() != want) mismatches += "host \"" + url->host() + "\"; ";
  if (url->hostname() != want) mismatches += "hostname \"" + url->hostname() + "\"; ";
  if (url->pathname() != "/x") mismatches += "pathname \"" + url->pathname() + "\"; ";
  if (url->href() != "https://" + want + "/x") mismatches += "href \"" + url->href() + "\"; ";
  return mismatches;
}

TEST(IdnaConformance, WebPlatformTestsToAsciiThroughHostParser) {
  test::run_corpus("toascii.json", toascii_skips, [](const Json& entry) {
    return check_toascii_case(entry["input"].get<std::string>(), entry["output"]);
  });
}

TEST(DomainToAscii, AsciiNamesAreOnlyLowerCased) {
  struct Case {
    std::string_view input, output;
  };
  const Case cases[] = {
      {"ExAmPle.COM", "example.com"},
      {"xn--a", "xn--a"},
      {"XN--ZCA", "xn--zca"},
      {"-x-.y", "-x-.y"},
      {"a..b.", "a..b."},
      {"ab--c", "ab--c"},
      {"a_b=c", "a_b=c"},
      {"123", "123"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.input);
    EXPECT_EQ(domain_to_ascii(c.input), std::string(c.output));
  }
  EXPECT_FALSE(domain_to_ascii(""));
}

TEST(DomainToAscii, NonAsciiNames) {
  struct Case {
    std::string_view input;
    std::optional<std::string_view> output;
  };
  // Cases on which libidn2 and IdnToAscii agree; the hyphen cases go through
  // the part-by-part path (Punycode from Python's codec).
  const Case cases[] = {
      {"B\u00FCcher.de", "xn--bcher-kva.de"},
      {"\uFF21\uFF22\uFF23.com", "abc.com"},
      {"a\u3002b\uFF0Ec\uFF61\u00FC", "a.b.c.xn--tda"},
      {"-\u00FC", "xn----eha"},
      {"a-\u00DC-", "xn--a---ioa"},
      {"\u00FCb--c", "xn--b--c-zra"},
      {"xn--tda.\u00FC", "xn--tda.xn--tda"},
      {"XN--TDA.\u00FC", "xn--tda.xn--tda"},
      {"\u00FC..x", "xn--tda..x"},
      {"fa\u00DF.de", "xn--fa-hia.de"},                            // kept, not "ss"
      {"\u03B2\u03CC\u03BB\u03BF\u03C2.com", "xn--nxasmm1c.com"},  // final sigma kept
      {"-\u00DF-", "xn-----gia"},
      {"\u2260.com", "xn--1ch.com"},
      {"a\u200Db", std::nullopt},  // a joiner out of context
      {"a\u200Cb", std::nullopt},
      {"xn--a.\u00FC", std::nullopt},      // decodes to U+0080
      {"xn--ab-.\u00FC", std::nullopt},    // decodes to ASCII only
      {"xn--.\u00FC", std::nullopt},       // decodes to nothing
      {"xn--te\u0161la", std::nullopt},    // A-label prefix on non-ASCII text
      {"\xC3\xBC\xFF.com", std::nullopt},  // not UTF-8
      {"\u00AD", std::nullopt},            // maps to nothing
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(test::printable(c.input));
    const auto result = domain_to_ascii(c.input);
    if (c.output) {
      EXPECT_EQ(result, std::string(*c.output));
    } else {
      EXPECT_FALSE(result) << *result;
    }
  }
}

}  // namespace
}  // namespace veskor
