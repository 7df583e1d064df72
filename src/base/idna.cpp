#include "base/idna.h"

#include <algorithm>
#include <vector>

#include "base/ascii.h"
#include "base/idna_platform.h"
#include "base/punycode.h"
#include "base/utf8.h"

namespace veskor {
namespace {

// Both operating-system libraries refuse longer labels; the labels encoded
// here are held to the same limit so that no path lets more through, which
// also keeps the quadratic Punycode steps short.
constexpr std::size_t max_label_length = 63;
constexpr std::string_view ace_prefix = "xn--";

// U+002E and the three dots that UTS #46 maps to it.
constexpr std::string_view label_separators[] = {".", "\xE3\x80\x82", "\xEF\xBC\x8E", "\xEF\xBD\xA1"};

// The characters that transitional processing (IDNA2003) maps or drops and
// nontransitional processing keeps.
constexpr char32_t sharp_s = 0x00DF;
constexpr char32_t final_sigma = 0x03C2;
constexpr char32_t zero_width_non_joiner = 0x200C;
constexpr char32_t zero_width_joiner = 0x200D;

std::vector<std::string_view> split_labels(std::string_view domain) {
  std::vector<std::string_view> labels;
  std::size_t start = 0;
  std::size_t i = 0;
  while (i < domain.size()) {
    std::size_t separator_length = 0;
    for (std::string_view separator : label_separators) {
      if (domain.substr(i).starts_with(separator)) separator_length = separator.size();
    }
    if (separator_length == 0) {
      ++i;
      continue;
    }
    labels.push_back(domain.substr(start, i - start));
    i += separator_length;
    start = i;
  }
  labels.push_back(domain.substr(start));
  return labels;
}

bool all_ascii(std::u32string_view text) {
  return std::all_of(text.begin(), text.end(), [](char32_t c) { return c < 0x80; });
}

bool contains(std::u32string_view text, char32_t c) { return text.find(c) != std::u32string_view::npos; }

// The library's mapped and normalised form of non-ASCII text taken as one
// label: its answer, decoded again when it is an A-label.
std::optional<std::u32string> library_mapping(std::u32string_view text) {
  const auto answer = platform_label_to_ascii(utf8_encode(text));
  if (!answer || !is_ascii(*answer) || answer->find('.') != std::string::npos) {
    return std::nullopt;
  }
  const std::string ascii = ascii_lower(*answer);
  if (ascii.starts_with(ace_prefix)) {
    return punycode_decode(std::string_view(ascii).substr(ace_prefix.size()));
  }
  return std::u32string(ascii.begin(), ascii.end());
}

// Whether the library kept the joiners of text; a library that processes
// transitionally drops them.
bool kept_joiners(std::u32string_view text, std::u32string_view mapped) {
  for (char32_t joiner : {zero_width_non_joiner, zero_width_joiner}) {
    if (contains(text, joiner) && !contains(mapped, joiner)) return false;
  }
  return true;
}

bool kept_deviations(std::u32string_view text, std::u32string_view mapped) {
  for (char32_t c : {sharp_s, final_sigma}) {
    if (contains(text, c) && !contains(mapped, c)) return false;
  }
  return kept_joiners(text, mapped);
}

bool trips_hyphen_rules(std::u32string_view label) {
  return label.front() == U'-' || label.back() == U'-' || (label.size() >= 4 && label[2] == U'-' && label[3] == U'-');
}

// The label mapped part by part: the parts between hyphens, sharp s and
// final sigma go through the library one by one and those characters stay
// as they are. Used where a whole label would meet a library rule that this
// profile turns off (CheckHyphens, transitional processing); the bidi rule
// then sees each part on its own.
std::optional<std::u32string> map_by_parts(std::u32string_view label) {
  std::u32string mapped;
  std::size_t start = 0;
  while (start <= label.size()) {
    const auto end = std::min(label.find_first_of(U"-\u00DF\u03C2", start), label.size());
    const std::u32string_view part = label.substr(start, end - start);
    if (all_ascii(part)) {
      std::transform(part.begin(), part.end(), std::back_inserter(mapped), [](char32_t c) { return ascii_lower(c); });
    } else {
      const auto part_mapped = library_mapping(part);
      if (!part_mapped || !kept_joiners(part, *part_mapped)) return std::nullopt;
      mapped += *part_mapped;
    }
    if (end < label.size()) mapped.push_back(label[end]);
    if (mapped.size() > max_label_length) return std::nullopt;
    start = end + 1;
  }
  return mapped;
}

std::optional<std::u32string> map_label(std::u32string_view label) {
  if (trips_hyphen_rules(label)) return map_by_parts(label);
  auto mapped = library_mapping(label);
  if (!mapped || kept_deviations(label, *mapped)) return mapped;
  // The library processed transitionally. Joiners need the ContextJ tables,
  // which only the library has: refuse rather than give another host name.
  if (!kept_joiners(label, *mapped)) return std::nullopt;
  return map_by_parts(label);
}

bool is_valid_a_label(const std::string& label);

// A label holding non-ASCII text, mapped and encoded.
std::optional<std::string> unicode_label_to_ascii(std::u32string_view label) {
  const auto mapped = map_label(label);
  if (!mapped) return std::nullopt;
  if (all_ascii(*mapped)) {
    std::string ascii(mapped->begin(), mapped->end());
    // UTS #46 takes a mapped label with the prefix for an A-label.
    if (ascii.starts_with(ace_prefix) && !is_valid_a_label(ascii)) return std::nullopt;
    return ascii;
  }
  if (mapped->starts_with(U"xn--")) return std::nullopt;
  const auto encoded = punycode_encode(*mapped);
  if (!encoded) return std::nullopt;
  std::string out = std::string(ace_prefix) + *encoded;
  if (out.size() > max_label_length) return std::nullopt;
  return out;
}

// An A-label among non-ASCII labels: valid when it decodes to non-ASCII text
// that encodes back to exactly this label. Each nested check works on a
// shorter label than the one before.
bool is_valid_a_label(const std::string& label) {
  if (label.size() > max_label_length) return false;
  const auto decoded = punycode_decode(std::string_view(label).substr(ace_prefix.size()));
  if (!decoded || all_ascii(*decoded)) return false;
  const auto again = unicode_label_to_ascii(*decoded);
  return again && *again == label;
}

}  // namespace

std::optional<std::string> domain_to_ascii(std::string_view domain) {
  // ASCII names are only lower-cased, A-labels included: the WHATWG
  // conformance data this parser is held to keeps "xn--" and "xn--a" as hosts.
  if (is_ascii(domain)) {
    if (domain.empty()) return std::nullopt;
    return ascii_lower(domain);
  }

  std::string out;
  bool first = true;
  for (std::string_view label : split_labels(domain)) {
    if (!first) out.push_back('.');
    first = false;
    if (is_ascii(label)) {
      const std::string lower = ascii_lower(label);
      if (lower.starts_with(ace_prefix) && !is_valid_a_label(lower)) return std::nullopt;
      out += lower;
      continue;
    }
    const auto code_points = utf8_decode(label);
    if (!code_points) return std::nullopt;
    const auto ascii = unicode_label_to_ascii(*code_points);
    if (!ascii) return std::nullopt;
    out += *ascii;
  }
  if (out.empty()) return std::nullopt;
  return out;
}

}  // namespace veskor
