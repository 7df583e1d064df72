// The installer-launch port on Windows: ShellExecuteW with verb "open",
// no owner window, no working directory, SW_SHOW.
#include <windows.h>
// The headers below need the types windows.h declares.
#include <shellapi.h>

#include "platform/windows/base/wide_text.h"
#include "updates/installer_launcher.h"

namespace veskor::updates {
namespace {

class ShellExecuteLauncher final : public InstallerLauncher {
 public:
  std::intptr_t launch(const std::string& program, const std::string& parameters) override {
    std::wstring file = to_wide(program);
    std::wstring arguments = to_wide(parameters);
    HINSTANCE result = ShellExecuteW(nullptr, L"open", file.c_str(), arguments.c_str(), nullptr, SW_SHOW);
    return reinterpret_cast<std::intptr_t>(result);
  }
};

}  // namespace

std::unique_ptr<InstallerLauncher> make_system_installer_launcher() { return std::make_unique<ShellExecuteLauncher>(); }

}  // namespace veskor::updates
