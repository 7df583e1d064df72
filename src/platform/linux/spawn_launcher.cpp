// The installer-launch port on Linux: posix_spawnp without a shell. The
// parameter string is split by the Windows command-line rules, so the
// program receives the arguments a Windows installer would.
#include <spawn.h>

#include <cerrno>
#include <vector>

#include "updates/installer_launcher.h"
#include "updates/parameter_string.h"

extern char** environ;

namespace veskor::updates {
namespace {

// ShellExecuteW's answers for the failures that have a counterpart.
std::intptr_t shell_execute_code(int error) {
  switch (error) {
    case ENOENT:
      return 2;  // SE_ERR_FNF
    case ENOTDIR:
      return 3;  // SE_ERR_PNF
    case EACCES:
    case EPERM:
      return 5;  // SE_ERR_ACCESSDENIED
    case ENOMEM:
      return 8;  // SE_ERR_OOM
    default:
      return 31;  // SE_ERR_NOASSOC
  }
}

class SpawnLauncher final : public InstallerLauncher {
 public:
  std::intptr_t launch(const std::string& program, const std::string& parameters) override {
    std::vector<std::string> arguments = split_parameter_string(parameters);
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (auto& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    pid_t child = 0;
    int error = posix_spawnp(&child, program.c_str(), nullptr, nullptr, argv.data(), environ);
    // The child is not waited for: the installer outlives this process.
    return error == 0 ? 33 : shell_execute_code(error);
  }
};

}  // namespace

std::unique_ptr<InstallerLauncher> make_system_installer_launcher() { return std::make_unique<SpawnLauncher>(); }

}  // namespace veskor::updates
