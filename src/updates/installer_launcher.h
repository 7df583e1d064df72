// The installer-launch port: start a program with one parameter string and
// answer as ShellExecuteW does (a value above 32 is success).
#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace veskor::updates {

class InstallerLauncher {
 public:
  virtual ~InstallerLauncher() = default;
  // Returns at once; it does not wait for the program.
  virtual std::intptr_t launch(const std::string& program, const std::string& parameters) = 0;
};

constexpr std::intptr_t launch_succeeded_above = 32;

// Defined by the platform: ShellExecuteW on Windows, posix_spawn on Linux.
std::unique_ptr<InstallerLauncher> make_system_installer_launcher();

}  // namespace veskor::updates
