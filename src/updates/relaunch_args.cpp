/*
 * Decides which arguments the restarted program receives: at most one link, in its re-serialised
 * form. Whatever is left out becomes a line in dropped and is no error, so the installation can go
 * on.
 */
#include "updates/relaunch_args.h"

#include <algorithm>

#include "base/link_argument.h"

namespace veskor::updates {
namespace {

// Printable ASCII without space or quote: text no installer's scanner splits,
// unquotes or reads as a switch (a link never starts with "/" or "-").
bool installer_safe(std::string_view text) {
  // Bytes above 0x7f fail whether char is signed (negative) or unsigned (too large). An empty text
  // passes.
  return std::ranges::all_of(text, [](char c) { return c > ' ' && c < '\x7f' && c != '"'; });
}

std::string position(std::size_t index, std::size_t count) {
  return "argument " + std::to_string(index + 1) + " of " + std::to_string(count);
}

}  // namespace

RelaunchArgs relaunch_args(std::span<const std::string> program_args) {
  RelaunchArgs relaunch;
  if (program_args.empty()) return relaunch;
  // The empty first element fills the position of the program's path, which program_args leaves
  // out.
  std::vector<std::string> command_line{""};
  command_line.insert(command_line.end(), program_args.begin(), program_args.end());
  auto link = link_from_args(command_line);
  if (!link) {
    for (std::size_t i = 0; i < program_args.size(); ++i) {
      relaunch.dropped.push_back(position(i, program_args.size()) +
                                 " not passed on to the restarted program: it takes only a link as its one argument");
    }
    return relaunch;
  }
  std::string href = link->href();
  // Measured on the re-serialised link, which can differ in length from the argument typed: 512
  // characters pass, 513 are dropped.
  if (href.size() > relaunch_link_limit) {
    relaunch.dropped.push_back("the link (" + std::to_string(href.size()) +
                               " characters) not passed on to the restarted program: longer than " +
                               std::to_string(relaunch_link_limit));
  } else if (!installer_safe(href)) {
    relaunch.dropped.push_back(
        "the link not passed on to the restarted program: it holds a space, quote or control character");
  } else {
    relaunch.args.push_back(std::move(href));
  }
  return relaunch;
}

}  // namespace veskor::updates
