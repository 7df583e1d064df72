#include "base/idna.h"

#include <algorithm>
#include <vector>

#include "base/idna_platform.h"
#include "base/punycode.h"
#include "base/utf8.h"

namespace veskor {
namespace {

// Both operating-system libraries refuse longer labels; the labels encoded
// here are held to the same limit so that no path lets more through, which
// also keeps the quadratic Punycode steps short.
constexpr std::size_t max_label_length = 63;
constexpr std::size_t max_domain_length = 253;
constexpr std::string_view ace_prefix = "xn--";

// U+002E and the three dots that UTS #46 maps to it.
constexpr std::string_view label_separators[] = {".", "\xE3\x80\x82", "\xEF\xBC\x8E",
                                                 "\xEF\xBD\xA1"};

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

std::string ascii_lower(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

bool is_std3_label(std::string_view label) {
  return std::all_of(label.begin(), label.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-';
  });
}

bool all_ascii(std::u32string_view text) {
  return std::all_of(text.begin(), text.end(), [](char32_t c) { return c < 0x80; });
}

// The library's answer, held to what a label can be: ASCII, lower case, no
// separator.
std::optional<std::string> library_label(std::string_view label, bool be_strict) {
  auto ascii = platform_label_to_ascii(label, be_strict);
  if (!ascii || !is_ascii(*ascii) || ascii->find('.') != std::string::npos) return std::nullopt;
  return ascii_lower(*ascii);
}

bool is_valid_a_label(const std::string& label, bool be_strict);

bool trips_hyphen_rules(std::u32string_view label) {
  return label.front() == U'-' || label.back() == U'-' ||
         (label.size() >= 4 && label[2] == U'-' && label[3] == U'-');
}

// A label with non-ASCII text. Both libraries always apply CheckHyphens,
// which this profile turns off: for a label that would trip it, the parts
// between its hyphens go through the library one by one and the label is
// encoded here (the bidi rule then sees each part on its own).
std::optional<std::string> unicode_label_to_ascii(std::string_view label, bool be_strict) {
  const auto code_points = utf8_decode(label);
  if (!code_points) return std::nullopt;
  if (!trips_hyphen_rules(*code_points)) return library_label(label, be_strict);

  std::u32string mapped;
  std::size_t start = 0;
  while (start <= code_points->size()) {
    auto end = code_points->find(U'-', start);
    if (end == std::u32string::npos) end = code_points->size();
    const std::u32string_view part(code_points->data() + start, end - start);
    if (start != 0) mapped.push_back(U'-');
    if (all_ascii(part)) {
      std::string lower = ascii_lower(std::string(part.begin(), part.end()));
      if (be_strict && !is_std3_label(lower)) return std::nullopt;
      mapped.append(lower.begin(), lower.end());
    } else {
      const auto ascii = library_label(utf8_encode(part), be_strict);
      if (!ascii) return std::nullopt;
      if (ascii->starts_with(ace_prefix)) {
        const auto decoded = punycode_decode(std::string_view(*ascii).substr(ace_prefix.size()));
        if (!decoded) return std::nullopt;
        mapped += *decoded;
      } else {
        mapped.append(ascii->begin(), ascii->end());
      }
    }
    if (mapped.size() > max_label_length) return std::nullopt;
    start = end + 1;
  }

  if (mapped.starts_with(U"xn--")) {
    // UTS #46 takes a mapped label with this prefix for an A-label.
    if (!all_ascii(mapped)) return std::nullopt;
    std::string a_label(mapped.begin(), mapped.end());
    if (!is_valid_a_label(a_label, be_strict)) return std::nullopt;
    return a_label;
  }
  if (all_ascii(mapped)) return std::string(mapped.begin(), mapped.end());
  const auto encoded = punycode_encode(mapped);
  if (!encoded) return std::nullopt;
  std::string out = std::string(ace_prefix) + *encoded;
  if (out.size() > max_label_length) return std::nullopt;
  return out;
}

// An A-label among non-ASCII labels: valid when it decodes to non-ASCII text
// that encodes back to exactly this label. Each nested check works on a
// shorter label than the one before.
bool is_valid_a_label(const std::string& label, bool be_strict) {
  if (label.size() > max_label_length) return false;
  const auto decoded = punycode_decode(std::string_view(label).substr(ace_prefix.size()));
  if (!decoded || all_ascii(*decoded)) return false;
  const auto again = unicode_label_to_ascii(utf8_encode(*decoded), be_strict);
  return again && *again == label;
}

bool fits_dns_lengths(std::string_view domain) {
  if (domain.ends_with('.')) domain.remove_suffix(1);
  if (domain.empty() || domain.size() > max_domain_length) return false;
  std::size_t start = 0;
  while (true) {
    const auto end = domain.find('.', start);
    const auto length = (end == std::string_view::npos ? domain.size() : end) - start;
    if (length == 0 || length > max_label_length) return false;
    if (end == std::string_view::npos) return true;
    start = end + 1;
  }
}

}  // namespace

std::optional<std::string> domain_to_ascii(std::string_view domain, bool be_strict) {
  // ASCII names are only lower-cased, A-labels included: the WHATWG
  // conformance data this parser is held to keeps "xn--" and "xn--a" as hosts.
  if (!be_strict && is_ascii(domain)) {
    if (domain.empty()) return std::nullopt;
    return ascii_lower(domain);
  }
  if (!utf8_decode(domain)) return std::nullopt;

  std::string out;
  bool first = true;
  for (std::string_view label : split_labels(domain)) {
    if (!first) out.push_back('.');
    first = false;
    if (label.empty()) continue;
    if (!is_ascii(label)) {
      const auto ascii = unicode_label_to_ascii(label, be_strict);
      if (!ascii) return std::nullopt;
      out += *ascii;
      continue;
    }
    const std::string lower = ascii_lower(label);
    if (lower.starts_with(ace_prefix)) {
      if (!is_valid_a_label(lower, be_strict)) return std::nullopt;
    } else if (be_strict && !is_std3_label(lower)) {
      return std::nullopt;
    }
    out += lower;
  }
  if (be_strict && !fits_dns_lengths(out)) return std::nullopt;
  if (out.empty()) return std::nullopt;
  return out;
}

}  // namespace veskor
