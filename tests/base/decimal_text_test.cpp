#include "base/decimal_text.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <string>

namespace veskor {
namespace {

// The oracle: the standard library's own shortest fixed form.
std::string standard_text(double value) {
  char buffer[512];
  auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
  EXPECT_EQ(error, std::errc());
  return std::string(buffer, end);
}

TEST(ShortestFixed, WritesWhatToCharsWrites) {
  struct Case {
    double value;
    std::string_view text;  // empty: only as the oracle writes it
  };
  constexpr double inf = std::numeric_limits<double>::infinity();
  const Case cases[] = {
      {0.0, "0"},
      {-0.0, "-0"},
      {1.0, "1"},
      {-1.5, "-1.5"},
      {0.1, "0.1"},
      {0.3, "0.3"},
      {2.0 / 3, "0.6666666666666666"},
      {1.5e-7, "0.00000015"},
      {123456.789, "123456.789"},
      {1e20, "100000000000000000000"},
      {9007199254740991.0, "9007199254740991"},
      // From 2^53 on, the exact integer: as short as any that reads back.
      {1e23, "99999999999999991611392"},
      {8.41e21, "8409999999999999475712"},
      {std::numeric_limits<double>::max(), ""},
      {std::numeric_limits<double>::min(), ""},
      {std::numeric_limits<double>::denorm_min(), ""},
      // The nearest 16-digit decimal reads back as another double; the one
      // a unit above it does not.
      {std::ldexp(1.0, -705), ""},
      {std::ldexp(1.0, -1017), ""},
      {inf, "inf"},
      {-inf, "-inf"},
      {std::numeric_limits<double>::quiet_NaN(), "nan"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(standard_text(c.value));
    if (!c.text.empty()) {
      EXPECT_EQ(shortest_fixed(c.value), c.text);
    }
    EXPECT_EQ(shortest_fixed(c.value), standard_text(c.value));
  }
}

TEST(ShortestFixed, AgreesWithToCharsOnArbitraryDoubles) {
  std::mt19937_64 bits(20261214);
  for (int i = 0; i < 1000; ++i) {
    const std::uint64_t pattern = bits();
    double value;
    std::memcpy(&value, &pattern, sizeof value);
    if (std::isnan(value)) continue;
    // Powers of two and their neighbours, where the interval that reads
    // back is lopsided.
    const double power = std::ldexp(1.0, static_cast<int>(pattern % 2098) - 1074);
    for (double v : {value, power, std::nextafter(power, 0.0)}) {
      ASSERT_EQ(shortest_fixed(v), standard_text(v)) << i;
    }
  }
}

}  // namespace
}  // namespace veskor
