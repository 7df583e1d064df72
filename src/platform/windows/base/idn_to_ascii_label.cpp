/*
 * Converts one UTF-8 label to its ASCII form with IdnToAscii and returns nullopt at the first step
 * that fails. The text is decoded strictly to UTF-16, measured, converted, and narrowed to char
 * once each unit proves to be ASCII.
 */
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <climits>

#include "base/idna_platform.h"
#include "platform/windows/base/wide_text.h"

namespace veskor {

std::optional<std::string> platform_label_to_ascii(std::string_view label) {
  // IdnToAscii takes its length as an int. UTF-16 never needs more units than UTF-8 has bytes, so
  // this bound also covers the cast of the wide length.
  if (label.empty() || label.size() > INT_MAX) return std::nullopt;
  const std::optional<std::wstring> wide = to_wide_strict(label);
  if (!wide) return std::nullopt;
  const int wide_length = static_cast<int>(wide->size());

  const int ascii_length = IdnToAscii(0, wide->data(), wide_length, nullptr, 0);
  if (ascii_length <= 0) return std::nullopt;
  std::wstring ascii(static_cast<std::size_t>(ascii_length), L'\0');
  if (IdnToAscii(0, wide->data(), wide_length, ascii.data(), ascii_length) != ascii_length) {
    return std::nullopt;
  }

  std::string out;
  out.reserve(ascii.size());
  for (wchar_t c : ascii) {
    if (c == L'\0' || c >= 0x80) return std::nullopt;
    out.push_back(static_cast<char>(c));
  }
  return out;
}

}  // namespace veskor
