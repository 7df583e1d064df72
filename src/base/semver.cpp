/*
 * Reads, writes and orders versions. The parser cuts the text from the back, build metadata at the
 * first '+', then the pre-release at the first '-', and requires exactly three numbers in what is
 * left. Identifiers stay strings, so numeric ones have no size limit, unlike the three 64-bit core
 * numbers. Comparison goes through the core, then the pre-release, then the build, and stops at
 * the first difference.
 */
#include "base/semver.h"

#include <algorithm>
#include <charconv>

#include "base/ascii.h"
#include "base/join.h"

namespace veskor {
namespace {

bool is_identifier_char(char c) { return is_ascii_alphanumeric(c) || c == '-'; }

bool all_digits(std::string_view text) {
  return std::ranges::all_of(text, [](char c) { return is_ascii_digit(c); });
}

std::optional<std::uint64_t> parse_number(std::string_view text) {
  if (text.empty() || !all_digits(text) || (text.size() > 1 && text[0] == '0')) return std::nullopt;
  std::uint64_t value = 0;
  // from_chars reports a value that 64 bits cannot hold, so such a version fails instead of
  // wrapping.
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// Gives an empty part for empty text and between adjacent dots ("1..2" gives "1", "" and "2");
// callers reject empty parts, which catches stray dots.
std::vector<std::string_view> split_dots(std::string_view text) {
  std::vector<std::string_view> parts;
  while (true) {
    auto dot = text.find('.');
    parts.push_back(text.substr(0, dot));
    if (dot == std::string_view::npos) return parts;
    text.remove_prefix(dot + 1);
  }
}

std::optional<std::vector<std::string>> parse_identifiers(std::string_view text, bool pre_release) {
  std::vector<std::string> identifiers;
  for (auto part : split_dots(text)) {
    if (part.empty() || !std::ranges::all_of(part, is_identifier_char)) return std::nullopt;
    // Only identifiers made of digits are held to this: "01" fails, "0" and "0a" pass, and build
    // metadata may be "01".
    if (pre_release && part.size() > 1 && part[0] == '0' && all_digits(part)) return std::nullopt;
    identifiers.emplace_back(part);
  }
  return identifiers;
}

// Numeric identifiers of any length compare as numbers; build metadata may
// carry leading zeros, and of two equal numbers the longer text is greater.
std::strong_ordering compare_numeric(std::string_view a, std::string_view b) {
  auto strip = [](std::string_view s) {
    auto first = s.find_first_not_of('0');
    return first == std::string_view::npos ? std::string_view() : s.substr(first);
  };
  auto sa = strip(a), sb = strip(b);
  // Without leading zeros the longer number is the larger, and equal lengths compare digit by
  // digit: "9" is below "10".
  if (auto c = sa.size() <=> sb.size(); c != 0) return c;
  if (auto c = sa <=> sb; c != 0) return c;
  return a.size() <=> b.size();
}

std::strong_ordering compare_identifier(const std::string& a, const std::string& b) {
  bool numeric_a = all_digits(a), numeric_b = all_digits(b);
  if (numeric_a && numeric_b) return compare_numeric(a, b);
  // A numeric identifier is below an alphanumeric one: "1.0.0-1" comes before "1.0.0-alpha".
  if (numeric_a) return std::strong_ordering::less;
  if (numeric_b) return std::strong_ordering::greater;
  return a.compare(b) <=> 0;  // ASCII order
}

std::strong_ordering compare_identifiers(const std::vector<std::string>& a, const std::vector<std::string>& b) {
  for (std::size_t i = 0; i < a.size() && i < b.size(); ++i) {
    if (auto c = compare_identifier(a[i], b[i]); c != 0) return c;
  }
  // When one list is the start of the other, the longer is greater: "rc" is below "rc.1".
  return a.size() <=> b.size();
}

}  // namespace

std::optional<SemVer> parse_semver(std::string_view text) {
  SemVer version;
  // The '+' is looked for first because build metadata may hold hyphens: in "1.2.3+a-b" the '-'
  // starts no pre-release.
  auto plus = text.find('+');
  if (plus != std::string_view::npos) {
    auto build = parse_identifiers(text.substr(plus + 1), false);
    if (!build) return std::nullopt;
    version.build = std::move(*build);
    text = text.substr(0, plus);
  }
  auto dash = text.find('-');
  if (dash != std::string_view::npos) {
    auto pre = parse_identifiers(text.substr(dash + 1), true);
    if (!pre) return std::nullopt;
    version.pre_release = std::move(*pre);
    text = text.substr(0, dash);
  }
  auto core = split_dots(text);
  if (core.size() != 3) return std::nullopt;
  auto major = parse_number(core[0]), minor = parse_number(core[1]), patch = parse_number(core[2]);
  if (!major || !minor || !patch) return std::nullopt;
  version.major = *major;
  version.minor = *minor;
  version.patch = *patch;
  return version;
}

std::string_view without_leading_v(std::string_view text) {
  // find_first_not_of gives npos for empty text or text of nothing but "v"; min turns that into
  // removing everything.
  text.remove_prefix(std::min(text.find_first_not_of('v'), text.size()));
  return text;
}

std::string to_string(const SemVer& version) {
  std::string out =
      std::to_string(version.major) + '.' + std::to_string(version.minor) + '.' + std::to_string(version.patch);
  // An empty list writes no '-' or '+', since parse_semver rejects either sign with nothing after
  // it.
  if (!version.pre_release.empty()) out += '-' + join(version.pre_release, ".");
  if (!version.build.empty()) out += '+' + join(version.build, ".");
  return out;
}

std::strong_ordering operator<=>(const SemVer& a, const SemVer& b) {
  if (auto c = a.major <=> b.major; c != 0) return c;
  if (auto c = a.minor <=> b.minor; c != 0) return c;
  if (auto c = a.patch <=> b.patch; c != 0) return c;
  // A release is above its pre-releases.
  if (a.pre_release.empty() != b.pre_release.empty()) {
    return a.pre_release.empty() ? std::strong_ordering::greater : std::strong_ordering::less;
  }
  if (auto c = compare_identifiers(a.pre_release, b.pre_release); c != 0) return c;
  return compare_identifiers(a.build, b.build);
}

}  // namespace veskor
