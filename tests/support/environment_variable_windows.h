// One environment variable of this process set for the rest of a scope, and
// removed when the scope ends (Windows: the wide-character environment that
// the engine's loader and the stand-in read).
#pragma once

#include <windows.h>

#include <string>

namespace veskor::testing {

class EnvironmentVariable {
 public:
  EnvironmentVariable(const wchar_t* name, const std::wstring& value) : name_(name) {
    SetEnvironmentVariableW(name, value.c_str());
  }
  ~EnvironmentVariable() { SetEnvironmentVariableW(name_, nullptr); }
  EnvironmentVariable(const EnvironmentVariable&) = delete;
  EnvironmentVariable& operator=(const EnvironmentVariable&) = delete;

 private:
  const wchar_t* name_;
};

}  // namespace veskor::testing
