// Windows' own reading of a command line, for the tests to judge by.
#pragma once

#include <windows.h>
// The headers below need the types windows.h declares.
#include <shellapi.h>

#include <string>
#include <vector>

#include "platform/windows/base/wide_text.h"

namespace veskor::testing {

// The arguments after the program name, as CommandLineToArgvW splits them.
inline std::vector<std::string> arguments_after_program(const std::wstring& line) {
  int count = 0;
  LPWSTR* argv = CommandLineToArgvW(line.c_str(), &count);
  std::vector<std::string> out;
  for (int i = 1; argv && i < count; ++i) out.push_back(from_wide(argv[i]));
  LocalFree(argv);
  return out;
}

}  // namespace veskor::testing
