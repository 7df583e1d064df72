/*
 * Converts text between UTF-8 and UTF-16 in two calls of the Win32 converter: the first measures,
 * the second fills a string of exactly that length.
 */
#include "platform/windows/utf16.h"

#include <windows.h>

namespace veskor::platform {

std::wstring to_utf16(std::string_view text) {
  // The converter treats a zero length as an error, so empty text returns early.
  if (text.empty()) return {};
  int length = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring out(static_cast<std::size_t>(length), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), length);
  return out;
}

std::string to_utf8(std::wstring_view text) {
  if (text.empty()) return {};
  int length = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<std::size_t>(length), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), length, nullptr, nullptr);
  return out;
}

}  // namespace veskor::platform
