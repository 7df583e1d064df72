/*
 * Tells the installer's kind by comparing its first bytes with known signatures. The rest of the
 * file is not examined, so a match does not show that the file is complete or well formed.
 */
#include "updates/file_kind.h"

#include <algorithm>
#include <array>

namespace veskor::updates {
namespace {

bool starts_with(std::span<const std::uint8_t> bytes, std::span<const std::uint8_t> prefix) {
  // The size test must come first: std::equal reads as many bytes as the prefix has, past the end
  // of a shorter input.
  return bytes.size() >= prefix.size() && std::equal(prefix.begin(), prefix.end(), bytes.begin());
}

bool is_zip(std::span<const std::uint8_t> bytes) {
  // Local file header, empty archive, spanned archive, and the spanned
  // marker "PK00" before a local file header.
  constexpr std::array<std::array<std::uint8_t, 4>, 3> signatures = {{
      {0x50, 0x4B, 0x03, 0x04},
      {0x50, 0x4B, 0x05, 0x06},
      {0x50, 0x4B, 0x07, 0x08},
  }};
  constexpr std::array<std::uint8_t, 8> spanned = {0x50, 0x4B, 0x30, 0x30, 0x50, 0x4B, 0x03, 0x04};
  return std::ranges::any_of(signatures, [&](const auto& s) { return starts_with(bytes, s); }) ||
         starts_with(bytes, spanned);
}

}  // namespace

std::expected<FileKind, std::string> detect_file_kind(std::span<const std::uint8_t> bytes) {
  constexpr std::array<std::uint8_t, 2> executable = {0x4D, 0x5A};
  constexpr std::array<std::uint8_t, 8> compound_file = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
  if (bytes.size() < 2) return std::unexpected("the installer is not in a known format");
  // The three kinds' signatures differ in their first byte, so the order of these tests does not
  // affect the result.
  if (is_zip(bytes)) return FileKind::Zip;
  // Two bytes decide this, so any file beginning with them counts as Nsis.
  if (starts_with(bytes, executable)) return FileKind::Nsis;
  if (starts_with(bytes, compound_file)) return FileKind::Msi;
  return std::unexpected("the installer is not in a known format");
}

}  // namespace veskor::updates
