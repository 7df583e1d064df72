// The hand-off of a pending update to its installer.
#pragma once

#include <expected>
#include <functional>
#include <optional>
#include <string>

#include "base/native_path.h"
#include "updates/installer_launcher.h"
#include "updates/ready.h"
#include "updates/staging.h"
#include "updates/updater.h"
#include "updates/zip_extract.h"

namespace veskor::updates {

// What the hand-off touches outside itself, so that it can run in a test
// without ending the process.
struct HandOffPorts {
  InstallerLauncher* launcher = nullptr;
  std::function<void()> before_exit;           // the window shell's clean-up
  std::function<void(int code)> exit_process;  // does not return in the program
  NativePath temp_folder;
  std::optional<std::string> system_root;  // %SYSTEMROOT%, when set and valid text
  UniformRandom random;
  ZipExtractor extract_zip;  // for a ZIP archive's installer
};

// The system's launcher and ZIP extractor (system_zip_extractor) as given,
// temporary folder, %SYSTEMROOT% and random source; the process ends at once
// with the given code, without further clean-up.
HandOffPorts system_hand_off_ports(InstallerLauncher& launcher, ZipExtractor extract_zip,
                                   std::function<void()> before_exit);

// Verifies the held bytes again, places the installer in a fresh staging
// directory, runs the clean-up, launches the installer and ends the
// process with exit code 0. Returns only on failure (or when exit_process
// returns, in tests). A failed check writes and launches nothing.
std::expected<void, std::string> install_update(const Updater& updater, const PendingUpdate& pending,
                                                const HandOffPorts& ports);

}  // namespace veskor::updates
