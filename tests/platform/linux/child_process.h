// Starting other programs from a test and waiting for them with a bound:
// the OpenSSL command line as an oracle, and this test program itself as a
// second process.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace veskor::testing {

struct ChildOptions {
  std::vector<std::string> extra_environment = {};  // "NAME=value", added to ours
  std::filesystem::path output = {};                // stdout and stderr go here
  // A pipe end the child reads as file descriptor `gate_fd_in_child`.
  std::optional<int> gate_fd = std::nullopt;
  int gate_fd_in_child = 100;
};

// Starts argv[0] (looked up on PATH); nothing when it cannot be started.
std::optional<pid_t> start_child(const std::vector<std::string>& argv, const ChildOptions& options);

// The child's exit code, or nothing when it did not end within `bound` (it is
// then killed) or ended by a signal.
std::optional<int> wait_child(pid_t child, std::chrono::seconds bound);

struct ProgramResult {
  std::optional<int> exit_code;
  std::string output;  // stdout and stderr together
};

// Runs a program to its end (bounded) with its output collected.
ProgramResult run_program(const std::vector<std::string>& argv, const std::filesystem::path& scratch_folder);

std::string read_file(const std::filesystem::path& file);
void write_file(const std::filesystem::path& file, std::string_view bytes);

}  // namespace veskor::testing
