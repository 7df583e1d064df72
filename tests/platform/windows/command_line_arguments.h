// Windows' own reading of a command line, for the tests to judge by.
#pragma once

#include <windows.h>
#include <shellapi.h>

#include <string>
#include <vector>

#include "platform/windows/utf16.h"

namespace veskor::testing {

// The arguments after the program name, as CommandLineToArgvW splits them.
inline std::vector<std::string> arguments_after_program(const std::wstring& line) {
  int count = 0;
  LPWSTR* argv = CommandLineToArgvW(line.c_str(), &count);
  std::vector<std::string> out;
  for (int i = 1; argv && i < count; ++i) out.push_back(platform::to_utf8(argv[i]));
  LocalFree(argv);
  return out;
}

}  // namespace veskor::testing
