/*
 * Checks that detect_file_kind tells NSIS, ZIP and MSI installers apart by their leading bytes
 * alone, and reports one fixed error for the rest.
 */
#include "updates/file_kind.h"

#include <gtest/gtest.h>

#include "base/encoding.h"

namespace veskor::updates {
namespace {

TEST(FileKind, RecognisedByTheFirstBytes) {
  struct Case {
    std::string name;
    Bytes bytes;
    std::optional<FileKind> kind;  // nothing: invalid format
  };
  // The cases pin how many bytes each kind needs: two for MZ, four for a ZIP record and eight for
  // a compound file. The marker 50 4B 30 30 is not enough by itself; a local file header, 50 4B 03
  // 04, must follow directly, so the same marker before 50 4B 05 06 is refused.
  const Case cases[] = {
      {"empty", {}, std::nullopt},
      {"one byte", {0x4D}, std::nullopt},
      {"MZ alone", {0x4D, 0x5A}, FileKind::Nsis},
      {"MZ executable", {0x4D, 0x5A, 0x90, 0x00, 0x03}, FileKind::Nsis},
      {"ZIP local file header", {0x50, 0x4B, 0x03, 0x04, 0x14}, FileKind::Zip},
      {"ZIP empty archive", {0x50, 0x4B, 0x05, 0x06}, FileKind::Zip},
      {"ZIP spanned archive", {0x50, 0x4B, 0x07, 0x08}, FileKind::Zip},
      {"ZIP spanned marker", {0x50, 0x4B, 0x30, 0x30, 0x50, 0x4B, 0x03, 0x04}, FileKind::Zip},
      {"PK00 without the header after it", {0x50, 0x4B, 0x30, 0x30, 0x50, 0x4B, 0x05, 0x06}, std::nullopt},
      {"PK followed by other bytes", {0x50, 0x4B, 0x01, 0x02}, std::nullopt},
      {"PK alone", {0x50, 0x4B}, std::nullopt},
      {"PK and three bytes of a header", {0x50, 0x4B, 0x03}, std::nullopt},
      {"compound file (MSI)", {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1, 0x00}, FileKind::Msi},
      {"compound file cut short", {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A}, std::nullopt},
      {"compound file with one wrong byte", {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE0}, std::nullopt},
      {"ZM", {0x5A, 0x4D}, std::nullopt},
      {"text", {'#', '!', '/', 'b'}, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto kind = detect_file_kind(c.bytes);
    // Asserted in both directions, so that the branch below can dereference both sides.
    ASSERT_EQ(kind.has_value(), c.kind.has_value());
    if (kind) {
      EXPECT_EQ(*kind, *c.kind);
    } else {
      EXPECT_EQ(kind.error(), "the installer is not in a known format");
    }
  }
}

}  // namespace
}  // namespace veskor::updates
