/*
 * Compares the program's path functions with std::filesystem for joining, taking the parent and
 * telling absolute from relative paths. The shared tables hold narrow text that native_path
 * converts, which lets the same rows run on each platform, with drive-letter rows added on
 * Windows. Shares and UTF-8 conversion are checked against written-out results instead.
 */
#include "base/native_path.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace veskor {
namespace {

// std::filesystem is the oracle: the program's paths must read as its do
// (but for shares on Windows, below).
TEST(NativePath, JoinsAndSplitsAsStdFilesystemDoes) {
  struct Case {
    const char* folder;
    const char* name;
  };
  const Case cases[] = {
      {"/tmp", "a"},       {"/tmp/", "a"},        {"/", "a"},
      {"", "a"},           {"rel", "a"},          {"/tmp/x", "a.b"},
#ifdef _WIN32
      {"C:\\", "a"},       {"C:\\Users\\x", "a"}, {"C:\\Users\\x\\", "a"},
      {"C:/Users/x", "a"}, {"C:", "a"},
#endif
  };
  // A separator is added only where one is needed: "/tmp/" and "a" give "/tmp/a", and an empty
  // folder gives just "a". "C:" and "a" give "C:a", which is relative to that drive's current
  // folder.
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.folder) + " + " + c.name);
    const NativePath joined = join_path(native_path(c.folder), native_path(c.name));
    const std::filesystem::path expected = std::filesystem::path(native_path(c.folder)) / native_path(c.name);
    // Native strings are compared because path objects compare by component, which would let
    // "a//b" pass for "a/b".
    EXPECT_EQ(joined, expected.native());
    EXPECT_EQ(parent_path(joined), expected.parent_path().native());
    EXPECT_EQ(is_absolute_path(joined), expected.is_absolute());
  }
}

TEST(NativePath, ParentsAndRootsAsStdFilesystemReadsThem) {
  const char* paths[] = {
      "",   "a",    "/",   "/a",    "/a/b",     "/a//b", "a/b",
#ifdef _WIN32
      "C:", "C:\\", "C:a", "C:\\a", "C:\\a\\b", "\\a",
#endif
  };
  // The expected values are computed because they depend on the platform: "/a" is absolute on
  // POSIX, but on Windows it lacks a drive and is not.
  for (const char* text : paths) {
    SCOPED_TRACE(text);
    const NativePath path = native_path(text);
    EXPECT_EQ(parent_path(path), std::filesystem::path(path).parent_path().native());
    EXPECT_EQ(is_absolute_path(path), std::filesystem::path(path).is_absolute());
  }
}

#ifdef _WIN32
// GCC's std::filesystem reads no share name: "\\server\share" would be a
// relative path there, and a temporary folder on a share no place to stage.
TEST(NativePath, ReadsAShareAsWindowsDoes) {
  struct Case {
    const wchar_t* path;
    const wchar_t* parent;
    bool absolute;
  };
  // A server alone is not absolute; the share name completes the root. The parent of a bare share
  // keeps its trailing separator, while the parent of an entry below it has none.
  const Case cases[] = {
      {L"\\\\server", L"\\\\server", false},
      {L"\\\\server\\share", L"\\\\server\\", true},
      {L"\\\\server\\share\\a", L"\\\\server\\share", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(native_path_utf8(c.path));
    EXPECT_EQ(parent_path(c.path), c.parent);
    EXPECT_EQ(is_absolute_path(c.path), c.absolute);
  }
  EXPECT_EQ(join_path(L"\\\\server\\share", L"a"), L"\\\\server\\share\\a");
}
#endif

TEST(NativePath, CarriesUtf8BothWays) {
  const std::string text = "caf\xC3\xA9-\xE2\x82\xAC";
  EXPECT_EQ(native_path_utf8(native_path(text)), text);
#ifdef _WIN32
  EXPECT_EQ(native_path(text), L"caf\u00e9-\u20ac");
  // 0xD800 is a surrogate without its partner, which UTF-8 cannot carry, so U+FFFD (EF BF BD)
  // replaces it and such a name does not survive the round trip.
  EXPECT_EQ(native_path_utf8(std::wstring(L"a") + wchar_t(0xD800)), "a\xEF\xBF\xBD");
#endif
}

}  // namespace
}  // namespace veskor
