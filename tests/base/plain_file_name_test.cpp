/*
 * Runs single path components through is_plain_file_name and expects a refusal where Windows would
 * read the name as a device, a shortened name, a stream or drive, or a generated short name. The
 * device and short-name groups also hold accepted near misses, so a check that refuses too much
 * fails as well. The expected answers are the same on each platform.
 */
#include "base/plain_file_name.h"

#include <gtest/gtest.h>

namespace veskor {
namespace {

TEST(PlainFileName, RefusesWhatWindowsReadsAsSomethingElse) {
  struct Case {
    const char* component;
    bool plain;
  };
  // A device name is judged up to the first dot, ignoring case and trailing spaces: "con.tar.gz"
  // and "CON .txt" are refused, "setup.con" is not. COM and LPT need exactly one digit after them,
  // where superscript one to three (C2 B9, C2 B2, C2 B3) count too, so "COM10" is plain.
  const Case cases[] = {
      // What installers and their folders are called.
      {"setup.exe", true},
      {"VESKOR-0.3.1.msi", true},
      {"docs", true},
      {".hidden", true},
      {"a b.txt", true},
      {"r\xc3\xa9sum\xc3\xa9.txt", true},
      // Device names and their neighbours.
      {"CON", false},
      {"con", false},
      {"Con.txt", false},
      {"con.tar.gz", false},
      {"CON .txt", false},
      {"PRN", false},
      {"aux.exe", false},
      {"NUL", false},
      {"nul.", false},
      {"COM1", false},
      {"com9.log", false},
      {"COM0", false},
      {"LPT1", false},
      {"lpt9.exe", false},
      {"LPT0", false},
      {"COM\xc2\xb9", false},
      {"com\xc2\xb2.txt", false},
      {"LPT\xc2\xb3", false},
      {"CONIN$", false},
      {"conout$.txt", false},
      {"CONSOLE", true},
      {"console.exe", true},
      {"icon", true},
      {"nul-tools", true},
      {"COM10", true},
      {"LPT", true},
      {"COM", true},
      {"COM\xc2\xb4", true},
      {"CONIN", true},
      {"xCON", true},
      {"setup.con", true},
      // Names Windows shortens.
      {"setup.exe.", false},
      {"setup.exe ", false},
      {"setup.exe. .", false},
      {"docs.", false},
      {".", false},
      {"..", false},
      {"...", false},
      {" ", false},
      {"", false},
      // Streams and drives.
      {"x::$DATA", false},
      {"setup.exe:s", false},
      {"C:", false},
      {":", false},
      // Generated short names.
      {"PROGRA~1", false},
      {"progra~12", false},
      {"SETUP~1.EXE", false},
      {"~1", false},
      {"a~1~b~2.txt", false},
      {"~", true},
      {"a~b", true},
      {"~1a", true},
      {"backup~", true},
      {"v1~x.exe", true},
  };
  // In the short-name rows, a tilde and digits matter only at the end or before a dot:
  // "a~1~b~2.txt" is refused for its "~2", while "~1a" passes.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.component);
    EXPECT_EQ(is_plain_file_name(c.component), c.plain);
  }
}

}  // namespace
}  // namespace veskor
