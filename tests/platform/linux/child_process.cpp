/*
 * Starts child processes with posix_spawn, waits for them with a time limit and collects their
 * output through a file. run_program joins the pieces: it makes a scratch file, has start_child
 * send the child's output there, waits with wait_child and then reads the file back. A child from
 * start_child stays a zombie after it ends until wait_child reaps it, so each one started needs
 * that call.
 */
#include "child_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

extern char** environ;

namespace veskor::testing {

std::optional<pid_t> start_child(const std::vector<std::string>& argv, const ChildOptions& options) {
  std::vector<std::string> environment;
  for (char** entry = environ; *entry; ++entry) environment.emplace_back(*entry);
  environment.insert(environment.end(), options.extra_environment.begin(), options.extra_environment.end());

  // These arrays hold bare pointers into argv and environment, so both must stay unchanged until
  // the spawn returns. Each array ends with a null pointer, as exec requires.
  std::vector<char*> args;
  args.reserve(argv.size() + 1);
  for (const auto& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);
  std::vector<char*> env;
  env.reserve(environment.size() + 1);
  for (const auto& entry : environment) env.push_back(const_cast<char*>(entry.c_str()));
  env.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (!options.output.empty()) {
    // The order matters: descriptor 1 is opened first, then copied to 2, so both streams share one
    // file offset and do not overwrite each other.
    posix_spawn_file_actions_addopen(&actions, 1, options.output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
  }
  // The copy made by dup2 does not carry the close-on-exec flag, so it stays open in the started
  // program.
  if (options.gate_fd) posix_spawn_file_actions_adddup2(&actions, *options.gate_fd, options.gate_fd_in_child);
  pid_t child = 0;
  int error = posix_spawnp(&child, args[0], &actions, nullptr, args.data(), env.data());
  posix_spawn_file_actions_destroy(&actions);
  if (error != 0) return std::nullopt;
  return child;
}

std::optional<int> wait_child(pid_t child, std::chrono::seconds bound) {
  // A pidfd becomes readable when its process ends, which lets poll wait with a limit where
  // waitpid has none.
  int pidfd = static_cast<int>(::syscall(SYS_pidfd_open, child, 0));
  if (pidfd >= 0) {
    pollfd ended{pidfd, POLLIN, 0};
    int ready = poll(&ended, 1, static_cast<int>(std::chrono::milliseconds(bound).count()));
    close(pidfd);
    // The process is not reaped yet, so its id cannot have been reused. The waitpid below then
    // sees an end by signal and the result is empty.
    if (ready != 1) kill(child, SIGKILL);
  }
  int status = 0;
  if (waitpid(child, &status, 0) != child) return std::nullopt;
  if (!WIFEXITED(status)) return std::nullopt;
  return WEXITSTATUS(status);
}

ProgramResult run_program(const std::vector<std::string>& argv, const std::filesystem::path& scratch_folder) {
  ProgramResult result;
  std::string pattern = (scratch_folder / "output-XXXXXX").string();
  // mkstemp writes the chosen name over the X's in pattern, so the path is taken from it only
  // afterwards.
  int fd = mkstemp(pattern.data());
  if (fd < 0) return result;
  close(fd);
  std::filesystem::path output = pattern;
  auto child = start_child(argv, {.output = output});
  if (!child) return result;
  result.exit_code = wait_child(*child, std::chrono::seconds(60));
  result.output = read_file(output);
  return result;
}

std::string read_file(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

void write_file(const std::filesystem::path& file, std::string_view bytes) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace veskor::testing
