/*
 * Runs extract_zip on archives built by make_zip or written out as bytes, and checks both its
 * result and what is on disk afterwards. Accepted archives must leave exactly the expected tree.
 * Archives refused for an entry's name or for a link must give the exact error and leave the
 * destination and its surroundings untouched. Names that zip would not store are made under a
 * harmless placeholder and then overwritten in the archive's headers.
 */
#include "updates/zip_extract.h"

#include <gtest/gtest.h>

#include "linux_tools.h"
#include "scratch_folder.h"
#include "zip_tool.h"

namespace veskor::updates {
namespace {

using testing::make_zip;
using testing::ZipInput;
using veskor::testing::read_text;
using veskor::testing::ScratchFolder;
using veskor::testing::unix_path;

// Gives the paths of files and folders below root, relative to it and with forward slashes on any
// platform. Directory iteration has no fixed order, so the result is sorted by bytes, which puts
// upper case first: "VESKOR.msi" comes before "docs". Expected lists must be written in that
// order.
std::vector<std::string> listing(const std::filesystem::path& root) {
  std::vector<std::string> names;
  for (auto it = std::filesystem::recursive_directory_iterator(root);
       it != std::filesystem::recursive_directory_iterator(); ++it) {
    names.push_back(path_utf8(std::filesystem::relative(it->path(), root).generic_u8string()));
  }
  std::sort(names.begin(), names.end());
  return names;
}

TEST(ZipExtract, ExtractsArchivesAndRefusesEveryWayOut) {
  ScratchFolder scratch;
  // An absolute entry name that would land in this test's own folder.
  std::string absolute = unix_path(scratch / "outside" / "abs.exe");
  // Swapping the leading slash for "x" gives a relative name of equal length that zip can store,
  // for example "/tmp/a" becomes "xtmp/a".
  std::string absolute_placeholder = "x" + absolute.substr(1);

  struct Case {
    std::string name;
    std::vector<ZipInput> inputs;
    // Maps placeholder to final name. Both need the same number of bytes, and the placeholder must
    // occur exactly twice in the archive, or make_zip gives nothing. Bytes count, not characters:
    // "xxxxx.exe" and "COM\xc2\xb9.exe" are both 9 long, as the superscript digit takes two.
    std::map<std::string, std::string> crafted;
    std::vector<std::string> extracted;  // empty: the archive is refused
    // Compared in full when the archive is refused; empty when it is extracted.
    std::string error;
  };
  // The three messages end with the entry name just as the archive spells it, so backslashes and a
  // leading "./" must come back unchanged.
  const std::string outside = "a ZIP entry would be written outside the staging directory: ";
  const std::string link = "a ZIP entry is a symbolic link: ";
  const std::string windows = "a ZIP entry has a name that Windows reads as something else: ";
  // make_zip passes zip only the names of files and links, so folders such as "docs" and
  // "docs/more" have no entries of their own; their presence in the expected lists shows that
  // extraction creates them.
  const std::vector<Case> cases = {
      {"one installer", {{"setup.exe", "MZ installer"}}, {}, {"setup.exe"}, ""},
      {"folders and files",
       {{"docs/readme.txt", "read me"}, {"docs/more/notes.txt", "notes"}, {"VESKOR.msi", "msi"}},
       {},
       {"VESKOR.msi", "docs", "docs/more", "docs/more/notes.txt", "docs/readme.txt"},
       ""},
      {"dot segments that stay inside", {{"x/setup.exe", "MZ"}}, {{"x/setup.exe", "./setup.exe"}}, {"setup.exe"}, ""},
      {"backslash separators", {{"a_b.exe", "MZ"}}, {{"a_b.exe", "a\\b.exe"}}, {"a", "a/b.exe"}, ""},
      {"parent segment", {{"xx/evil.exe", "MZ"}}, {{"xx/evil.exe", "../evil.exe"}}, {}, outside + "../evil.exe"},
      {"parent segment deeper down",
       {{"a/xx/xx/evil.exe", "MZ"}},
       {{"a/xx/xx/evil.exe", "a/../../evil.exe"}},
       {},
       outside + "a/../../evil.exe"},
      {"parent segment with backslashes",
       {{"xx_evil.exe", "MZ"}},
       {{"xx_evil.exe", "..\\evil.exe"}},
       {},
       outside + "..\\evil.exe"},
      {"absolute path", {{absolute_placeholder, "MZ"}}, {{absolute_placeholder, absolute}}, {}, outside + absolute},
      {"absolute path with a backslash",
       {{"Xevil.exe", "MZ"}},
       {{"Xevil.exe", "\\evil.exe"}},
       {},
       outside + "\\evil.exe"},
      {"drive letter", {{"CC/evil.exe", "MZ"}}, {{"CC/evil.exe", "C:/evil.exe"}}, {}, outside + "C:/evil.exe"},
      {"drive-relative path", {{"CCevil.exe", "MZ"}}, {{"CCevil.exe", "C:evil.exe"}}, {}, outside + "C:evil.exe"},
      {"alternate data stream", {{"setup.exeXs", "MZ"}}, {{"setup.exeXs", "setup.exe:s"}}, {}, outside + "setup.exe:s"},
      {"link that stays inside",
       {{"sub/setup.exe", "MZ the installer"}, {"alias.exe", "", "sub/setup.exe"}},
       {},
       {},
       link + "alias.exe"},
      {"link that climbs out", {{"setup.exe", "MZ"}, {"sub/link", "", "../../escape"}}, {}, {}, link + "sub/link"},
      // Zipping makes the link for real: it points into this test's own
      // folder, never at a file of the machine.
      {"absolute link", {{"link", "", unix_path(scratch / "nowhere")}}, {}, {}, link + "link"},
      // Read as text the second target stays beside it; resolved, "d" is
      // the folder itself and the two ".." climb out of it. Made one folder
      // down and renamed, so that zipping's own links stay inside.
      {"link to its own folder, then a path through it",
       {{"x/d", "", "."}, {"x/a.exe", "", "d/d/../../evil.sh"}},
       {{"x/d", "./d"}, {"x/a.exe", "./a.exe"}},
       {},
       link + "./d"},
      {"link after good entries", {{"a.txt", "a"}, {"b/setup.exe", "MZ"}, {"c", "", "b"}}, {}, {}, link + "c"},
      {"refused entry after good ones",
       {{"a.txt", "a"}, {"xx/b.exe", "MZ"}},
       {{"xx/b.exe", "../b.exe"}},
       {},
       outside + "../b.exe"},
      {"stream of a file",
       {{"setup.exeXXXXXXX", "MZ"}},
       {{"setup.exeXXXXXXX", "setup.exe::$DATA"}},
       {},
       outside + "setup.exe::$DATA"},
      // Names with another meaning on Windows, made under plain names: the
      // test itself may run there.
      {"installers deep down beside names close to devices",
       {{"console/icon/nul-tools/setup.exe", "MZ"}, {"a/b/c/d/VESKOR.MSI", "msi"}, {"COM10.exe", "MZ"}},
       {},
       {"COM10.exe", "a", "a/b", "a/b/c", "a/b/c/d", "a/b/c/d/VESKOR.MSI", "console", "console/icon",
        "console/icon/nul-tools", "console/icon/nul-tools/setup.exe"},
       ""},
      {"device name", {{"xxx", "MZ"}}, {{"xxx", "CON"}}, {}, windows + "CON"},
      {"device name with an extension", {{"xxx.exe", "MZ"}}, {{"xxx.exe", "nul.exe"}}, {}, windows + "nul.exe"},
      {"device name as a folder deep down",
       {{"a/b/xxxx/setup.exe", "MZ"}},
       {{"a/b/xxxx/setup.exe", "a/b/Lpt9/setup.exe"}},
       {},
       windows + "a/b/Lpt9/setup.exe"},
      {"device name with a superscript digit",
       {{"xxxxx.exe", "MZ"}},
       {{"xxxxx.exe", "COM\xc2\xb9.exe"}},
       {},
       windows + "COM\xc2\xb9.exe"},
      {"console device",
       {{"xxxxxxx/setup.exe", "MZ"}},
       {{"xxxxxxx/setup.exe", "conout$/setup.exe"}},
       {},
       windows + "conout$/setup.exe"},
      {"trailing dot", {{"setup.exeX", "MZ"}}, {{"setup.exeX", "setup.exe."}}, {}, windows + "setup.exe."},
      {"folder with a trailing space",
       {{"docsX/setup.exe", "MZ"}},
       {{"docsX/setup.exe", "docs /setup.exe"}},
       {},
       windows + "docs /setup.exe"},
      {"short name of a folder",
       {{"PROGRAX1/setup.exe", "MZ"}},
       {{"PROGRAX1/setup.exe", "PROGRA~1/setup.exe"}},
       {},
       windows + "PROGRA~1/setup.exe"},
      {"short name of the installer",
       {{"a.txt", "a"}, {"SETUPX1.EXE", "MZ"}},
       {{"SETUPX1.EXE", "SETUP~1.EXE"}},
       {},
       windows + "SETUP~1.EXE"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto archive = make_zip(c.inputs, c.crafted);
    // Also fails when a placeholder was not found exactly twice, not just when the zip program
    // fails.
    ASSERT_TRUE(archive) << "zip failed";
    ScratchFolder work;
    // The destination lies one level below the scratch folder, so an entry such as "../evil.exe"
    // would land in work, where the listing further down would show it.
    auto destination = work / "staging";
    std::filesystem::create_directories(destination);
    auto result = extract_zip(*archive, destination);
    if (c.error.empty()) {
      ASSERT_TRUE(result) << result.error();
      // Compares the whole tree, so an extra file or folder fails the case as much as a missing
      // one.
      EXPECT_EQ(listing(destination), c.extracted);
    } else {
      ASSERT_FALSE(result);
      EXPECT_EQ(result.error(), c.error);
      // Refused before anything was written, inside or out.
      EXPECT_TRUE(listing(destination).empty());
      // The listing is recursive, so this one comparison covers the destination's neighbours and
      // its contents.
      EXPECT_EQ(listing(work.path()), std::vector<std::string>{"staging"});
      // The folder is never created by the test itself; it would appear only if the entry with the
      // absolute path had been written.
      EXPECT_FALSE(std::filesystem::exists(scratch / "outside"));
    }
  }
}

TEST(ZipExtract, UnreadableArchivesFail) {
  // The last argument stores the data uncompressed, so that its text can be found in the archive
  // bytes below.
  auto good = make_zip({{"setup.exe", "MZ the installer, long enough to find"}}, {}, true);
  ASSERT_TRUE(good);
  std::string damaged(good->begin(), good->end());
  auto at = damaged.find("the installer");
  ASSERT_NE(at, std::string::npos);
  // Turning "t" into "u" keeps the length, so the headers still fit the data and only the checksum
  // disagrees.
  damaged[at] ^= 0x01;  // stored data no longer matches its CRC

  struct Case {
    std::string name;
    // Built with explicit lengths where the bytes may contain zeros. The first row is 4 signature
    // bytes plus 23 of text, 27 in all.
    std::string bytes;
    bool ok;
  };
  // The empty archive is just an end-of-central-directory record, 4 signature bytes and 18 zero
  // bytes, which announces no entries. It counts as success with nothing to extract.
  const Case cases[] = {
      {"not an archive after its signature", std::string("PK\x03\x04garbage garbage garbage", 27), false},
      {"data that fails its CRC", damaged, false},
      {"empty archive", std::string("PK\x05\x06", 4) + std::string(18, '\0'), true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchFolder work;
    auto result = extract_zip(as_bytes(c.bytes), work.path());
    EXPECT_EQ(result.has_value(), c.ok);
  }
}

}  // namespace
}  // namespace veskor::updates
