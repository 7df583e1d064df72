// Which pages in which windows may call the program's commands through the
// script bridge. Checked by the shell before any command handler sees a call.
#pragma once

#include <array>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "shell/url_pattern.h"
#include "webshell/invoke.h"

namespace veskor::shell {

struct CommandPermission {
  std::string_view name;
  std::string_view command;
  bool allow;
};

inline constexpr std::array<CommandPermission, 4> command_permissions{{
    {"allow-shell-info", "shell_info", true},
    {"deny-shell-info", "shell_info", false},
    {"allow-device-sign", "device_sign", true},
    {"deny-device-sign", "device_sign", false},
}};

// Permissions given to pages in some windows: the packaged pages and/or the
// pages whose address matches one of the patterns.
struct Grant {
  std::vector<std::string> windows;
  std::vector<std::string> permissions;
  bool packaged_pages = false;
  std::vector<UrlPattern> urls;
};

// One command in one window, and the pages that may call it there.
struct GrantEntry {
  std::string command;
  std::string window;
  bool packaged_pages = false;
  std::vector<UrlPattern> urls;
};
using ResolvedGrant = std::vector<GrantEntry>;

// The program's one grant: the two allow permissions, in the main window only,
// for the packaged pages and the https pages of the site hosts.
Grant main_window_grant(std::span<const std::string> site_hosts);

// Allowed commands become entries; a command that is also denied gets none.
ResolvedGrant resolve_grant(const Grant& grant);

// True when some entry names the command and the caller's window and takes
// the calling page.
bool check_permission(const ResolvedGrant& grant, std::string_view command, const webshell::Caller& caller);

}  // namespace veskor::shell
