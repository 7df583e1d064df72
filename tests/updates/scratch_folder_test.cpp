// The scratch folders of these tests hold links made by the tests; their
// removal must take the links and leave what the links point at.
#include "scratch_folder.h"

#include <gtest/gtest.h>

#include "linux_tools.h"

namespace veskor::testing {
namespace {

TEST(ScratchFolder, RemovalLeavesWhatLinksInsidePointAt) {
  ScratchFolder kept;
  std::filesystem::create_directories(kept / "folder");
  write_text(kept / "sentinel", "sentinel");
  write_text(kept / "folder" / "file", "file");
  std::string kept_name = path_utf8(kept.path().filename());

  std::filesystem::path removed_path;
  {
    ScratchFolder removed;
    removed_path = removed.path();
    const std::pair<std::string, std::string> links[] = {
        {"absolute-to-file", unix_path(kept / "sentinel")},
        {"absolute-to-folder", unix_path(kept / "folder")},
        {"relative-to-file", "../" + kept_name + "/sentinel"},
        {"relative-to-folder", "../" + kept_name + "/folder"},
    };
    for (const auto& [name, target] : links) {
      ASSERT_EQ(run_linux_program({"/bin/ln", "-s", "--", target, name}, unix_path(removed.path())), 0) << name;
    }
    ASSERT_EQ(read_text(removed / "relative-to-folder" / "file"), "file");
  }

  EXPECT_FALSE(std::filesystem::exists(removed_path));
  EXPECT_EQ(read_text(kept / "sentinel"), "sentinel");
  EXPECT_EQ(read_text(kept / "folder" / "file"), "file");
}

}  // namespace
}  // namespace veskor::testing
