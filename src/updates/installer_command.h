// The exact command lines handed to Windows for the two installer kinds.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "updates/available_update.h"

namespace veskor::updates {

struct InstallerCommand {
  std::string program;
  std::vector<std::string> parameters;
  // One line for each program argument left out of the relaunch.
  std::vector<std::string> dropped;

  // The parameters joined with single spaces, as ShellExecuteW takes them.
  std::string parameter_text() const;
};

// One program argument for an NSIS installer: quoted when empty or when it
// holds a space, tab or "/", with quotes and the backslashes before them
// escaped as the Windows command-line rules read them back.
std::string escape_nsis_argument(std::string_view argument);

// One program argument inside LAUNCHAPPARGS="...": quotes doubled twice,
// and the argument (for "-name=value" only the value) wrapped in two
// quotes on each side when it holds a space or a quote.
std::string escape_msi_argument(std::string_view argument);

// The installer itself: mode options, /UPDATE, then the relaunch options
// and the escaped program arguments (what relaunch_args keeps of them),
// then the extra installer arguments.
InstallerCommand nsis_command(std::string installer_path, const InstallSettings& install);

// msiexec /i <package> <mode option> /promptrestart, extra arguments, then
// the relaunch properties (with what relaunch_args keeps of the program
// arguments). `system_root` is %SYSTEMROOT% when it is set
// and valid text. A package path with a space is quoted, since msiexec
// splits its parameters at spaces.
InstallerCommand msi_command(std::string package_path, const std::optional<std::string>& system_root,
                             const InstallSettings& install);

}  // namespace veskor::updates
