/*
 * Exercises create_staging_directory, which makes a new folder under a given parent, named by a
 * prefix plus six random characters. The random source is passed in: tests take system_random
 * where a name only has to fit a pattern, and scripted draws where one exact name must come up.
 * Folders go into a ScratchFolder, except in the last test, whose parents are not absolute paths.
 */
#include "updates/staging.h"

#include <gtest/gtest.h>

#include <deque>
#include <regex>

#include "base/utf8_path.h"
#include "linux_tools.h"
#include "scratch_folder.h"

namespace veskor::updates {
namespace {

using veskor::testing::ScratchFolder;

// Plays back chosen characters: each number is an index into A-Z a-z 0-9.
UniformRandom scripted(std::deque<std::uint32_t> values) {
  // The queue sits behind a shared_ptr so that copies of the callable draw from one sequence
  // instead of each restarting it.
  auto shared = std::make_shared<std::deque<std::uint32_t>>(std::move(values));
  return [shared](std::uint32_t bound) {
    // 26 + 26 + 10 characters; with another bound the scripted indexes would stand for other
    // characters.
    EXPECT_EQ(bound, 62u);
    // A used-up script keeps giving index 0, so scripted({}) spells AAAAAA on every attempt.
    if (shared->empty()) return 0u;
    auto value = shared->front();
    shared->pop_front();
    return value;
  };
}

TEST(Staging, NameIsProductVersionAndSixRandomCharacters) {
  ScratchFolder temp;
  EXPECT_EQ(staging_prefix("VESKOR", "0.3.1"), "VESKOR-0.3.1-updater-");
  const std::regex pattern("VESKOR-0\\.3\\.1-updater-[A-Za-z0-9]{6}");
  std::set<std::string> names;
  for (int i = 0; i < 20; ++i) {
    auto made = create_staging_directory(temp.path(), staging_prefix("VESKOR", "0.3.1"), system_random());
    ASSERT_TRUE(made) << made.error();
    const std::filesystem::path dir = *made;
    EXPECT_TRUE(std::filesystem::is_directory(dir));
    EXPECT_EQ(dir.parent_path(), temp.path());
    auto name = path_utf8(dir.filename());
    EXPECT_TRUE(std::regex_match(name, pattern)) << name;
    names.insert(name);
  }
  // The folders stay on disk during the loop, so a repeated name would mean that an existing
  // folder was handed out again.
  EXPECT_EQ(names.size(), 20u);
}

TEST(Staging, RetriesWithNewCharactersWhenTheNameExists) {
  struct Case {
    std::string name;
    std::function<void(const std::filesystem::path&)> occupy;  // makes "p-AAAAAA" exist
  };
  const Case cases[] = {
      {"a directory", [](const std::filesystem::path& p) { std::filesystem::create_directory(p); }},
      {"a file", [](const std::filesystem::path& p) { veskor::testing::write_text(p, "x"); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchFolder temp;
    c.occupy(temp / "p-AAAAAA");
    // First draw: AAAAAA (taken), second draw: Bz09aa.
    auto dir = create_staging_directory(temp.path(), "p-", scripted({0, 0, 0, 0, 0, 0, 1, 51, 52, 61, 26, 26}));
    ASSERT_TRUE(dir) << dir.error();
    EXPECT_EQ(path_utf8(std::filesystem::path(*dir).filename()), "p-Bz09aa");
    EXPECT_TRUE(std::filesystem::is_directory(*dir));
  }
}

TEST(Staging, FailsWhenNoFreeNameIsFoundOrTheFolderIsMissing) {
  ScratchFolder temp;
  std::filesystem::create_directory(temp / "p-AAAAAA");
  // Ends only if the number of attempts is bounded, since each draw gives the taken name again.
  auto dir = create_staging_directory(temp.path(), "p-", scripted({}));  // always AAAAAA
  ASSERT_FALSE(dir);
  EXPECT_EQ(dir.error(), "no free name for the staging directory");

  auto missing = create_staging_directory(temp / "missing", "p-", system_random());
  ASSERT_FALSE(missing);
  EXPECT_NE(missing.error().find("could not be created"), std::string::npos);
}

TEST(Staging, FailsWithoutAnAbsoluteTemporaryFolder) {
  // The system gives an empty path when it knows no temporary folder; both
  // would stage in the current folder.
  const std::filesystem::path parents[] = {"", "."};
  for (const auto& parent : parents) {
    SCOPED_TRACE("\"" + path_utf8(parent) + "\"");
    auto dir = create_staging_directory(parent, "veskor-staging-test-", scripted({}));
    // Has to run before the assertion, which leaves the test on failure and would leave the folder
    // behind in the current directory.
    if (dir) std::filesystem::remove(*dir);  // the empty folder this call made
    ASSERT_FALSE(dir);
    EXPECT_EQ(dir.error(), "the temporary folder is unknown or not an absolute path");
  }
}

}  // namespace
}  // namespace veskor::updates
