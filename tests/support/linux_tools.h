// Running the Linux test peers (openssl, minisign, zip, python3) from a
// test, natively on Linux and from a Windows test under Wine. Wine starts
// Linux programs but gives no handle to wait on, so there a small Python
// runner reports the exit status through a marker file.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "base/utf8_path.h"

#ifdef _WIN32
#include <windows.h>

#include "updates/installer_command.h"
#else
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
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

// The folder of the test support files.
inline std::filesystem::path support_dir() { return utf8_path(VESKOR_TEST_DATA_DIR) / ".." / "support"; }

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

inline std::string read_text(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

inline void write_text(const std::filesystem::path& path, std::string_view text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(text.data(), static_cast<std::streamsize>(text.size()));
}

// Every scratch folder is /tmp/veskor-upd-test-<random>, so that a removal
// can check what it is about to remove.
inline constexpr std::string_view scratch_prefix = "/tmp/veskor-upd-test-";

// A new, empty folder below /tmp (Z:\tmp under Wine, which both sides see).
inline std::filesystem::path make_scratch_folder() {
#ifdef _WIN32
  std::filesystem::path parent = "Z:\\tmp";
#else
  std::filesystem::path parent = "/tmp";
#endif
  std::random_device random;
  auto path = parent / ("veskor-upd-test-" + std::to_string(random()) + std::to_string(random()));
  std::filesystem::create_directories(path);
  return path;
}

// A fresh scratch folder, removed with everything in it at the end of the
// test. The removal never follows a symbolic link: a link inside goes, what
// it points at stays.
class ScratchDir {
 public:
  ScratchDir() : path_(make_scratch_folder()) {}
  ~ScratchDir();
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;

  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(std::string_view name) const { return path_ / utf8_path(name); }

 private:
  std::filesystem::path path_;
};

#ifndef _WIN32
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

// Starts a Linux program and does not wait for it.
inline bool start_linux_program(const std::vector<std::string>& argv) {
#ifdef _WIN32
  std::string command_line;
  for (const auto& argument : argv) {
    if (!command_line.empty()) command_line += ' ';
    command_line += updates::escape_nsis_argument(argument);
  }
  std::wstring wide(command_line.begin(), command_line.end());  // the tests pass ASCII
  std::wstring program = L"Z:" + std::wstring(argv[0].begin(), argv[0].end());
  STARTUPINFOW startup{};
  startup.cb = sizeof(startup);
  PROCESS_INFORMATION process{};
  if (!CreateProcessW(program.c_str(), wide.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process)) {
    return false;
  }
  if (process.hThread) CloseHandle(process.hThread);
  if (process.hProcess) CloseHandle(process.hProcess);
  return true;
#else
  return spawn_quietly(argv).has_value();
#endif
}

// Runs a Linux program to its end, in `cwd` (a Linux path) when given; its
// exit status, or nothing when it could not be started or did not end
// within two minutes.
inline std::optional<int> run_linux_program(const std::vector<std::string>& argv, const std::string& cwd = "") {
#ifdef _WIN32
  // Not a ScratchDir: removing one runs this function. The folder only ever
  // holds the marker file, so it goes file by file.
  auto marker_dir = make_scratch_folder();
  auto marker = marker_dir / "status";
  std::vector<std::string> runner = {"/usr/bin/python3", unix_path(support_dir() / "run_tool.py"), unix_path(marker),
                                     cwd};
  runner.insert(runner.end(), argv.begin(), argv.end());
  std::optional<int> status;
  if (start_linux_program(runner) &&
      wait_until([&] { return std::filesystem::exists(marker); }, std::chrono::minutes(2))) {
    status = std::stoi(read_text(marker));
  }
  std::error_code ignored;
  std::filesystem::remove(marker, ignored);
  std::filesystem::remove(marker_dir, ignored);
  return status;
#else
  auto child = spawn_quietly(argv, cwd);
  if (!child) return std::nullopt;
  int status = 0;
  if (waitpid(*child, &status, 0) != *child || !WIFEXITED(status)) return std::nullopt;
  return WEXITSTATUS(status);
#endif
}

inline ScratchDir::~ScratchDir() {
  std::string where = unix_path(path_);
  if (!where.starts_with(scratch_prefix)) return;  // never anything but a scratch folder
#ifdef _WIN32
  // Wine's file functions go through Linux symbolic links: removing a link
  // to a file there removes the file. Linux rm removes the link itself.
  // rm removes the folder itself last, so its going is the end; waiting for
  // that costs a quarter of going through the runner.
  bool removed = start_linux_program({"/bin/rm", "-rf", "--", where}) &&
                 wait_until([&] { return !std::filesystem::exists(path_); }, std::chrono::minutes(2));
  if (!removed) std::fprintf(stderr, "the scratch folder %s could not be removed\n", where.c_str());
#else
  // remove_all removes a link, never what it points at.
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
#endif
}

}  // namespace veskor::testing
