// What of the running program's arguments the restarted program is given.
// Installers scan their whole command line for their own switches and
// properties (an NSIS installer ends a quoted token at its first quote,
// whatever backslashes stand before it), so only what the program itself
// reads from its command line is passed on, and only in a form no installer
// can take apart: the one link, re-serialised from its parsed form.
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <vector>

namespace veskor::updates {

// Longer links are dropped: NSIS keeps 1024 characters of its command line,
// which also holds the installer's path (up to 260) and its own options.
inline constexpr std::size_t relaunch_link_limit = 512;

struct RelaunchArgs {
  std::vector<std::string> args;     // each safe to hand to any installer
  std::vector<std::string> dropped;  // one line for each argument left out
};

// `program_args` without the program's path.
RelaunchArgs relaunch_args(std::span<const std::string> program_args);

}  // namespace veskor::updates
