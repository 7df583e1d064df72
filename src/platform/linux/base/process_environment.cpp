/*
 * Reads what the process was started with: environment variables, the user's folders and the
 * command line. The user folders are looked up through env_var, so a value that utf8_decode
 * rejects counts as unset there too.
 */
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "base/environment.h"
#include "base/utf8.h"

namespace veskor {

std::optional<std::string> env_var(std::string_view name) {
  const char* value = std::getenv(std::string(name).c_str());
  if (!value || !utf8_decode(value)) return std::nullopt;
  return std::string(value);
}

NativePath temp_folder() {
  std::error_code error;
  auto folder = std::filesystem::temp_directory_path(error);
  // The lookup fails when, say, TMPDIR names no existing folder.
  return error ? NativePath("/tmp") : folder.native();
}

std::optional<NativePath> user_config_folder() {
  // An empty or relative value is passed over: XDG_CONFIG_HOME=conf with HOME=/home/u gives
  // /home/u/.config.
  if (auto config = env_var("XDG_CONFIG_HOME"); config && !config->empty() && config->front() == '/') return *config;
  if (auto home = env_var("HOME"); home && !home->empty()) return (std::filesystem::path(*home) / ".config").native();
  return std::nullopt;
}

std::optional<NativePath> user_local_data_folder() {
  if (auto data = env_var("XDG_DATA_HOME"); data && !data->empty() && data->front() == '/') return *data;
  if (auto home = env_var("HOME"); home && !home->empty())
    return (std::filesystem::path(*home) / ".local" / "share").native();
  return std::nullopt;
}

std::vector<std::string> program_args() {
  // The kernel's copy of argv: NUL-separated, whatever main() was given.
  std::vector<std::string> args;
  // If the file cannot be opened, the loop reads nothing and the list is empty.
  std::ifstream cmdline("/proc/self/cmdline", std::ios::binary);
  std::string arg;
  while (std::getline(cmdline, arg, '\0')) args.push_back(utf8_sanitize(arg));
  return args;
}

}  // namespace veskor
