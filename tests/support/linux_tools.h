// Running the Linux test peers (openssl, minisign, zip, python3) from a
// test, natively on Linux and from a Windows test under Wine. Wine starts
// Linux programs but gives no handle to wait on, so there a small Python
// runner reports the exit status through a marker file.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "base/utf8_path.h"
#include "linux_launch.h"
#include "scratch_folder.h"

#ifdef _WIN32
#include "updates/installer_command.h"
#else
#include <sys/wait.h>
#endif

namespace veskor::testing {

// The folder of the test support files.
inline std::filesystem::path support_dir() { return utf8_path(VESKOR_TEST_DATA_DIR) / ".." / "support"; }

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

// Starts a Linux program and does not wait for it.
inline bool start_linux_program(const std::vector<std::string>& argv) {
#ifdef _WIN32
  std::string command_line;
  for (const auto& argument : argv) {
    if (!command_line.empty()) command_line += ' ';
    command_line += updates::escape_nsis_argument(argument);
  }
  return start_linux_command_line(argv[0], command_line);
#else
  return spawn_quietly(argv).has_value();
#endif
}

// Runs a Linux program to its end, in `cwd` (a Linux path) when given; its
// exit status, or nothing when it could not be started or did not end
// within two minutes.
inline std::optional<int> run_linux_program(const std::vector<std::string>& argv, const std::string& cwd = "") {
#ifdef _WIN32
  ScratchFolder marker_dir;
  auto marker = marker_dir / "status";
  std::vector<std::string> runner = {"/usr/bin/python3", unix_path(support_dir() / "run_tool.py"), unix_path(marker),
                                     cwd};
  runner.insert(runner.end(), argv.begin(), argv.end());
  std::optional<int> status;
  if (start_linux_program(runner) &&
      wait_until([&] { return std::filesystem::exists(marker); }, std::chrono::minutes(2))) {
    status = std::stoi(read_text(marker));
  }
  // The folder only ever holds the marker file: going file by file spares
  // the scratch folder's removal through Linux rm, a quarter of this call.
  std::error_code ignored;
  std::filesystem::remove(marker, ignored);
  std::filesystem::remove(marker_dir.path(), ignored);
  return status;
#else
  auto child = spawn_quietly(argv, cwd);
  if (!child) return std::nullopt;
  int status = 0;
  if (waitpid(*child, &status, 0) != *child || !WIFEXITED(status)) return std::nullopt;
  return WEXITSTATUS(status);
#endif
}

}  // namespace veskor::testing
