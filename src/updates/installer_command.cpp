/*
 * Builds the program and parameter list that start an NSIS or MSI installer. Both builders pass
 * the program arguments through relaunch_args, escape what it keeps for that installer's own
 * quoting rules, and hand on the dropped lines for the caller to report. parameter_text only
 * joins, so each parameter must already be quoted when it is added; installer_args go in exactly
 * as configured.
 */
#include "updates/installer_command.h"

#include "base/join.h"
#include "updates/relaunch_args.h"

namespace veskor::updates {
namespace {

std::string_view msi_option(InstallMode mode) {
  switch (mode) {
    case InstallMode::BasicUi:
      return "/qb+";
    case InstallMode::Quiet:
      return "/quiet";
    case InstallMode::Passive:
      return "/passive";
  }
  // Reached only for a value that no case names; it is treated like Passive.
  return "/passive";
}

// No value means that nsis_command adds no mode option at all.
std::optional<std::string_view> nsis_option(InstallMode mode) {
  switch (mode) {
    case InstallMode::BasicUi:
      return std::nullopt;
    case InstallMode::Quiet:
      return "/S";
    case InstallMode::Passive:
      return "/P";
  }
  return "/P";
}

// The search resumes after the inserted text; otherwise replacing one quote by four would find its
// own output forever. `from` must not be empty, since an empty text is found at every position.
void replace_all(std::string& text, std::string_view from, std::string_view to) {
  for (auto at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
}

}  // namespace

std::string InstallerCommand::parameter_text() const { return join(parameters, " "); }

std::string escape_nsis_argument(std::string_view argument) {
  bool quote = argument.empty() || argument.find_first_of(" \t/") != std::string_view::npos;
  std::string out = quote ? "\"" : "";
  std::size_t backslashes = 0;
  for (char c : argument) {
    // Backslashes are held back until the next character is known, because only those before a
    // quote need doubling.
    if (c == '\\') {
      ++backslashes;
      continue;
    }
    if (c == '"') {
      // Doubles the run and adds one more to escape the quote itself: one backslash and a quote
      // become three backslashes and a quote.
      out.append(backslashes * 2 + 1, '\\');
    } else {
      out.append(backslashes, '\\');
    }
    backslashes = 0;
    out += c;
  }
  out.append(quote ? backslashes * 2 : backslashes, '\\');
  if (quote) out += '"';
  return out;
}

// For example, -name=a b becomes -name=""a b"", and a"b becomes ""a""""b"". An argument that
// starts with "-" but has no "=" is wrapped whole.
std::string escape_msi_argument(std::string_view argument) {
  std::string escaped(argument);
  replace_all(escaped, "\"", "\"\"\"\"");
  if (argument.find_first_of(" \"") == std::string_view::npos) return escaped;
  std::size_t keep = 0;
  if (argument.starts_with('-')) {
    auto equals = escaped.find('=');
    if (equals != std::string::npos) keep = equals + 1;
  }
  return escaped.substr(0, keep) + "\"\"" + escaped.substr(keep) + "\"\"";
}

InstallerCommand nsis_command(std::string installer_path, const InstallSettings& install) {
  InstallerCommand command{std::move(installer_path), {}, {}};
  if (auto option = nsis_option(install.install_mode)) command.parameters.emplace_back(*option);
  command.parameters.emplace_back("/UPDATE");
  if (install.relaunch) {
    if (install.install_mode != InstallMode::BasicUi) command.parameters.emplace_back("/R");
    // Added even when relaunch_args keeps nothing; the kept arguments must follow it directly,
    // before the extra installer arguments.
    command.parameters.emplace_back("/ARGS");
    auto relaunch = relaunch_args(install.program_args);
    for (const auto& argument : relaunch.args) command.parameters.push_back(escape_nsis_argument(argument));
    command.dropped = std::move(relaunch.dropped);
  }
  command.parameters.insert(command.parameters.end(), install.installer_args.begin(), install.installer_args.end());
  return command;
}

InstallerCommand msi_command(std::string package_path, const std::optional<std::string>& system_root,
                             const InstallSettings& install) {
  // With C:\Windows as the root this is C:\Windows\System32\msiexec.exe; without a root the bare
  // name is left for the launch to find.
  InstallerCommand command{system_root ? *system_root + "\\System32\\msiexec.exe" : "msiexec.exe", {}, {}};
  command.parameters.emplace_back("/i");
  // Paths cannot hold a quote on Windows, so wrapping is enough.
  bool quote = package_path.find_first_of(" \t") != std::string::npos;
  command.parameters.push_back(quote ? "\"" + package_path + "\"" : std::move(package_path));
  command.parameters.emplace_back(msi_option(install.install_mode));
  command.parameters.emplace_back("/promptrestart");
  command.parameters.insert(command.parameters.end(), install.installer_args.begin(), install.installer_args.end());
  if (install.relaunch) {
    command.parameters.emplace_back("AUTOLAUNCHAPP=True");
    auto relaunch = relaunch_args(install.program_args);
    std::vector<std::string> escaped;
    escaped.reserve(relaunch.args.size());
    for (const auto& argument : relaunch.args) escaped.push_back(escape_msi_argument(argument));
    // The whole property is one parameter, with the escaped arguments inside its outer quotes.
    // When nothing is kept it is still written, as LAUNCHAPPARGS="".
    command.parameters.push_back("LAUNCHAPPARGS=\"" + join(escaped, " ") + '"');
    command.dropped = std::move(relaunch.dropped);
  }
  return command;
}

}  // namespace veskor::updates
