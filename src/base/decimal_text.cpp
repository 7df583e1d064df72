#include "base/decimal_text.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace veskor {
namespace {

// A decimal number `digits` × 10^`exponent`, digits without a sign.
struct Decimal {
  std::uint64_t digits;
  int exponent;
};

// Read back with from_chars, which is correctly rounded everywhere (the
// C runtime's strtod on Windows is not, for the smallest numbers).
bool reads_back_as(Decimal candidate, double magnitude) {
  char text[48];
  int length = std::snprintf(text, sizeof text, "%llue%d", static_cast<unsigned long long>(candidate.digits),
                             candidate.exponent);
  if (length <= 0 || static_cast<std::size_t>(length) >= sizeof text) return false;
  double read = 0;
  auto [end, error] = std::from_chars(text, text + length, read);
  return error == std::errc() && read == magnitude;
}

// The correctly rounded decimal of `precision` significant digits (printf
// is: glibc's, and on MinGW-w64 its own, which the C++ headers choose).
Decimal rounded(double magnitude, int precision) {
  char text[48];
  (void)std::snprintf(text, sizeof text, "%.*e", precision - 1, magnitude);
  Decimal decimal{0, 0};
  const char* at = text;
  for (; *at != 'e'; ++at) {
    if (*at != '.') decimal.digits = decimal.digits * 10 + static_cast<std::uint64_t>(*at - '0');
  }
  decimal.exponent = std::atoi(at + 1) - (precision - 1);
  return decimal;
}

// The fewest significant digits that read back; among those, the nearest
// to the value. The correctly rounded decimal is the nearest; when it falls
// just outside the interval that reads back (the interval is lopsided at a
// power of two), a neighbour one unit away may still fall inside.
Decimal shortest(double magnitude) {
  for (int precision = 1; precision < 17; ++precision) {
    Decimal nearest = rounded(magnitude, precision);
    if (reads_back_as(nearest, magnitude)) return nearest;
    for (std::uint64_t neighbour : {nearest.digits + 1, nearest.digits - 1}) {
      Decimal candidate{neighbour, nearest.exponent};
      if (neighbour != 0 && reads_back_as(candidate, magnitude)) return candidate;
    }
  }
  return rounded(magnitude, 17);  // always reads back
}

// From 2^53 on every double is an integer, and its exact digits are as
// short as any that read back: to_chars writes those.
std::string exact_integer(double magnitude) {
  int exponent = 0;
  const double fraction = std::frexp(magnitude, &exponent);
  auto mantissa = static_cast<std::uint64_t>(std::ldexp(fraction, 53));
  std::string digits = std::to_string(mantissa);  // most significant first
  for (int doubling = 53; doubling < exponent; ++doubling) {
    int carry = 0;
    for (auto it = digits.rbegin(); it != digits.rend(); ++it) {
      int twice = (*it - '0') * 2 + carry;
      *it = static_cast<char>('0' + twice % 10);
      carry = twice / 10;
    }
    if (carry) digits.insert(digits.begin(), '1');
  }
  return digits;
}

}  // namespace

std::string shortest_fixed(double value) {
  std::string text = std::signbit(value) ? "-" : "";
  if (std::isnan(value)) return text + "nan";
  if (std::isinf(value)) return text + "inf";
  const double magnitude = std::fabs(value);
  if (magnitude == 0) return text + "0";
  if (magnitude >= 0x1p53) return text + exact_integer(magnitude);

  Decimal decimal = shortest(magnitude);
  while (decimal.digits % 10 == 0) {
    decimal.digits /= 10;
    ++decimal.exponent;
  }
  const std::string digits = std::to_string(decimal.digits);
  const int point = static_cast<int>(digits.size()) + decimal.exponent;  // digits before the point
  if (decimal.exponent >= 0) return text + digits + std::string(static_cast<std::size_t>(decimal.exponent), '0');
  if (point > 0) {
    return text + digits.substr(0, static_cast<std::size_t>(point)) + "." +
           digits.substr(static_cast<std::size_t>(point));
  }
  return text + "0." + std::string(static_cast<std::size_t>(-point), '0') + digits;
}

}  // namespace veskor
