// Hands an installer over as the program's update does, and waits for it:
//   installer_handoff nsis|msi <installer> [program arguments...]
// The command line is built by the program's own hand-off code (mode
// passive, relaunch on, the given arguments as the program's); unlike the
// program, this waits for the installer and ends with its exit code.
#include <windows.h>
// The headers below need the types windows.h declares.
#include <shellapi.h>

#include <cstdio>
#include <string>
#include <vector>

#include "platform/windows/base/wide_text.h"
#include "updates/installer_command.h"

namespace {

constexpr DWORD installer_time_limit_ms = 120000;

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc < 3) {
    std::fputs("usage: installer_handoff nsis|msi <installer> [program arguments...]\n", stderr);
    return 64;
  }
  std::wstring kind = argv[1];
  veskor::updates::InstallSettings settings;
  for (int i = 3; i < argc; ++i) settings.program_args.push_back(veskor::from_wide(argv[i]));
  std::string installer = veskor::from_wide(argv[2]);
  wchar_t system_root[MAX_PATH];
  DWORD root_length = GetEnvironmentVariableW(L"SYSTEMROOT", system_root, MAX_PATH);
  std::optional<std::string> root;
  if (root_length > 0 && root_length < MAX_PATH) root = veskor::from_wide(system_root);
  auto command = kind == L"msi" ? veskor::updates::msi_command(installer, root, settings)
                                : veskor::updates::nsis_command(installer, settings);
  std::string parameters = command.parameter_text();
  std::printf("%s %s\n", command.program.c_str(), parameters.c_str());
  std::fflush(stdout);
  for (const auto& line : command.dropped) std::fprintf(stderr, "Update relaunch: %s\n", line.c_str());

  std::wstring file = veskor::to_wide(command.program);
  std::wstring wide_parameters = veskor::to_wide(parameters);
  SHELLEXECUTEINFOW execute{};
  execute.cbSize = sizeof execute;
  execute.fMask = SEE_MASK_NOCLOSEPROCESS | SEE_MASK_NOASYNC;
  execute.lpVerb = L"open";
  execute.lpFile = file.c_str();
  execute.lpParameters = wide_parameters.c_str();
  execute.nShow = SW_SHOW;
  if (!ShellExecuteExW(&execute) || execute.hProcess == nullptr) {
    std::fprintf(stderr, "installer_handoff: the installer did not start (error %lu)\n", GetLastError());
    return 65;
  }
  DWORD waited = WaitForSingleObject(execute.hProcess, installer_time_limit_ms);
  DWORD exit_code = 66;
  if (waited == WAIT_OBJECT_0) {
    GetExitCodeProcess(execute.hProcess, &exit_code);
  } else {
    std::fputs("installer_handoff: the installer did not end within two minutes\n", stderr);
  }
  CloseHandle(execute.hProcess);
  return static_cast<int>(exit_code);
}
