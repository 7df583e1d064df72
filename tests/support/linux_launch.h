// Starting a Linux program from a test without waiting for it, natively on
// Linux and from a Windows test under Wine, with what both sides need around
// it: the Linux path of a test's file, and a bounded wait.
#pragma once

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "base/utf8_path.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <spawn.h>
extern char** environ;
#endif

namespace veskor::testing {

// A Linux path for a path of this test's file system (Z:\tmp\x -> /tmp/x).
inline std::string unix_path(const std::filesystem::path& path) {
  std::string text = path_utf8(path);
#ifdef _WIN32
  if (text.size() >= 2 && (text[0] == 'Z' || text[0] == 'z') && text[1] == ':') text.erase(0, 2);
  for (char& c : text) {
    if (c == '\\') c = '/';
  }
#endif
  return text;
}

// Waits until `ready` holds, checking every 20 ms, for at most `bound`.
template <typename Ready>
bool wait_until(Ready ready, std::chrono::milliseconds bound) {
  auto deadline = std::chrono::steady_clock::now() + bound;
  while (!ready()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return true;
}

#ifdef _WIN32
// Starts the Linux program at `program` (a Linux path) with `command_line`,
// the program first and every argument quoted as Windows programs expect
// (the tests pass ASCII). Wine gives no handle to wait on.
inline bool start_linux_command_line(const std::string& program, const std::string& command_line) {
  std::wstring wide(command_line.begin(), command_line.end());
  std::wstring path = L"Z:" + std::wstring(program.begin(), program.end());
  STARTUPINFOW startup{};
  startup.cb = sizeof(startup);
  PROCESS_INFORMATION process{};
  if (!CreateProcessW(path.c_str(), wide.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process)) {
    return false;
  }
  if (process.hThread) CloseHandle(process.hThread);
  if (process.hProcess) CloseHandle(process.hProcess);
  return true;
}
#else
// The child's standard input and output are /dev/null; its errors show.
inline std::optional<pid_t> spawn_quietly(const std::vector<std::string>& argv, const std::string& cwd = "") {
  std::vector<char*> raw;
  for (const auto& argument : argv) raw.push_back(const_cast<char*>(argument.c_str()));
  raw.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  if (!cwd.empty()) posix_spawn_file_actions_addchdir_np(&actions, cwd.c_str());
  pid_t child = 0;
  int error = posix_spawn(&child, argv[0].c_str(), &actions, nullptr, raw.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (error != 0) return std::nullopt;
  return child;
}
#endif

}  // namespace veskor::testing
