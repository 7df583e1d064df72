/*
 * Exercises folder creation, renaming, removal, sizes and listings on real files below a scratch
 * folder, then checks the current folder against std::filesystem. The calls that change the disk
 * return an error that is true on failure, so EXPECT_FALSE there means success. Sizes come back as
 * an optional, and the listing reports failure through its error argument.
 */
#include "base/file_system.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "scratch_folder.h"

namespace veskor {
namespace {

using testing::ScratchFolder;

// The stream is a temporary, so the file is closed when the statement ends and its size can be
// read straight away. Empty text still creates the file.
void write(const std::filesystem::path& path, std::string_view text) { std::ofstream(path, std::ios::binary) << text; }

TEST(FileSystem, MakesFoldersOnceAndAllAtOnce) {
  ScratchFolder scratch;
  const NativePath nested = (scratch / "a" / "b" / "c").native();
  EXPECT_FALSE(create_folders(nested));
  EXPECT_TRUE(std::filesystem::is_directory(nested));
  EXPECT_FALSE(create_folders(nested)) << "there already";

  EXPECT_FALSE(create_folder((scratch / "one").native()));
  // Unlike create_folders, the single-level call reports an entry that already exists, be it a
  // folder or a file.
  EXPECT_EQ(create_folder((scratch / "one").native()), std::errc::file_exists);
  write(scratch / "file", "x");
  EXPECT_EQ(create_folder((scratch / "file").native()), std::errc::file_exists);
  // create_folder makes no parents, so a missing one is an error.
  EXPECT_TRUE(create_folder((scratch / "missing" / "one").native()));
  EXPECT_TRUE(create_folders((scratch / "file" / "below").native())) << "a file in the way";
}

TEST(FileSystem, RenamesOverAFileAndRemovesFiles) {
  ScratchFolder scratch;
  write(scratch / "new", "new");
  write(scratch / "old", "old");
  EXPECT_FALSE(rename_file((scratch / "new").native(), (scratch / "old").native()));
  EXPECT_FALSE(std::filesystem::exists(scratch / "new"));
  EXPECT_EQ(regular_file_size((scratch / "old").native()), 3u);
  // The first rename took the source away, so repeating it has to fail.
  EXPECT_TRUE(rename_file((scratch / "new").native(), (scratch / "old").native()));

  EXPECT_FALSE(remove_file((scratch / "old").native()));
  EXPECT_FALSE(std::filesystem::exists(scratch / "old"));
}

TEST(FileSystem, SizesAndListsOnlyRegularFiles) {
  ScratchFolder scratch;
  write(scratch / "b.msi", "12345");
  write(scratch / "a.exe", "");
  std::filesystem::create_directory(scratch / "folder.exe");
  EXPECT_EQ(regular_file_size((scratch / "b.msi").native()), 5u);
  EXPECT_EQ(regular_file_size((scratch / "a.exe").native()), 0u);
  // No value, rather than 0, keeps a folder or a missing file apart from the empty a.exe above.
  EXPECT_EQ(regular_file_size((scratch / "folder.exe").native()), std::nullopt);
  EXPECT_EQ(regular_file_size((scratch / "missing").native()), std::nullopt);

  std::error_code error;
  auto names = regular_file_names(scratch.path().native(), error);
  EXPECT_FALSE(error);
  // Directory order is unspecified, so the names are sorted before comparing. folder.exe must be
  // absent despite its extension.
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<NativePath>{native_path("a.exe"), native_path("b.msi")}));

  names = regular_file_names((scratch / "missing").native(), error);
  EXPECT_TRUE(error);
  EXPECT_TRUE(names.empty());
}

TEST(FileSystem, KnowsTheCurrentFolder) {
  auto folder = current_folder();
  ASSERT_TRUE(folder);
  EXPECT_EQ(*folder, std::filesystem::current_path().native());
}

}  // namespace
}  // namespace veskor
