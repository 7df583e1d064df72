/*
 * Pins down how version text is parsed, written, ordered and stripped of a prefix. Parsing is
 * checked together with writing, since an accepted text has to come back unchanged. The ordering
 * tests parse their inputs first and compare the resulting values, so they rest on the parser as
 * well.
 */
#include "base/semver.h"

#include <gtest/gtest.h>

namespace veskor {
namespace {

TEST(SemVer, ParsesStrictlyAndWritesCanonicalText) {
  struct Case {
    std::string_view text;
    bool valid;
  };
  // The two 20-digit rows mark the range of a version number: 18446744073709551615 is 2^64 - 1 and
  // passes, one more is refused rather than wrapped.
  const Case cases[] = {
      {"0.3.0", true},
      {"1.2.3", true},
      {"10.20.30", true},
      {"1.0.0-alpha", true},
      {"1.0.0-alpha.1", true},
      {"1.0.0-0.3.7", true},
      {"1.0.0-x.7.z.92", true},
      {"1.0.0-x-y-z.--", true},
      {"1.0.0+20130313144700", true},
      {"1.0.0-beta+exp.sha.5114f85", true},
      {"1.0.0+21AF26D3----117B344092BD", true},
      {"1.0.0+001", true},  // build identifiers may have leading zeros
      {"18446744073709551615.0.0", true},
      {"", false},
      {"1", false},
      {"1.2", false},
      {"1.2.3.4", false},
      {"v1.2.3", false},
      {" 1.2.3", false},
      {"1.2.3 ", false},
      {"01.2.3", false},
      {"1.02.3", false},
      {"1.2.03", false},
      {"1.2.3-01", false},
      {"1.2.3-", false},
      {"1.2.3+", false},
      {"1.2.3-a..b", false},
      {"1.2.3+a..b", false},
      {"1.2.3-a_b", false},
      {"1.2.3+a+b", false},
      {"1.2.3-é", false},
      {"-1.2.3", false},
      {"+1.2.3", false},
      {"1.-2.3", false},
      {"18446744073709551616.0.0", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    auto version = parse_semver(c.text);
    ASSERT_EQ(version.has_value(), c.valid);
    if (version) {
      // No normalising is allowed on the way: the build part 001 keeps its zeros, so it cannot be
      // stored as a plain number.
      EXPECT_EQ(to_string(*version), c.text);
    }
  }
}

TEST(SemVer, OrdersByPrecedenceThenBuildMetadata) {
  // Each version is strictly below the next.
  const std::string_view ascending[] = {
      "0.2.9",         "0.3.0-0",          "0.3.0-1",      "0.3.0-2",      "0.3.0-10",      "0.3.0-alpha",
      "0.3.0-alpha.1", "0.3.0-alpha.beta", "0.3.0-beta",   "0.3.0-beta.2", "0.3.0-beta.11", "0.3.0-rc.1",
      "0.3.0",         "0.3.0+1",          "0.3.0+1.1",    "0.3.0+01",     "0.3.0+2",       "0.3.0+10",
      "0.3.0+a",       "0.3.0+b",          "0.3.1-beta.1", "0.3.1",        "0.4.0",         "1.0.0",
      "2.0.0",         "10.0.0",
  };
  for (std::size_t i = 0; i < std::size(ascending); ++i) {
    // Tries every ordered pair, not just neighbours, so the order also has to be transitive and
    // symmetric. In the build part the first differing identifier decides before length does,
    // which puts +01 above +1.1.
    for (std::size_t j = 0; j < std::size(ascending); ++j) {
      SCOPED_TRACE(std::string(ascending[i]) + " vs " + std::string(ascending[j]));
      auto a = parse_semver(ascending[i]), b = parse_semver(ascending[j]);
      ASSERT_TRUE(a && b);
      EXPECT_EQ(*a <=> *b, i <=> j);
      EXPECT_EQ(*a == *b, i == j);
    }
  }
}

// Both identifiers are beyond 64 bits, so converting them to an integer would overflow. Compared
// as text, the larger one would come first, because 1 sorts before 9.
TEST(SemVer, CompareLongNumericIdentifiersAsNumbers) {
  auto small = parse_semver("1.0.0-99999999999999999999999");
  auto large = parse_semver("1.0.0-100000000000000000000000");
  ASSERT_TRUE(small && large);
  EXPECT_LT(*small, *large);
}

TEST(Semver, WithoutLeadingV) {
  EXPECT_EQ(without_leading_v("v1.2.3"), "1.2.3");
  EXPECT_EQ(without_leading_v("vv1.2.3"), "1.2.3");
  EXPECT_EQ(without_leading_v("1.2.3"), "1.2.3");
  EXPECT_EQ(without_leading_v("vvv"), "");
  EXPECT_EQ(without_leading_v("V1.2.3"), "V1.2.3");
}

}  // namespace
}  // namespace veskor
