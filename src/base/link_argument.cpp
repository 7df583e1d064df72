/*
 * Parses the one argument after the program's path and returns it only when its scheme is listed;
 * an extra argument or a failed parse gives nothing.
 */
#include "base/link_argument.h"

#include <algorithm>

namespace veskor {

std::optional<Url> link_from_args(std::span<const std::string> args, std::span<const std::string_view> schemes) {
  if (args.size() != 2) return std::nullopt;
  std::optional<Url> link = parse_url(args[1]);
  if (!link) return std::nullopt;
  bool listed = std::ranges::any_of(schemes, [&](std::string_view scheme) { return link->scheme() == scheme; });
  if (!listed) return std::nullopt;
  return link;
}

}  // namespace veskor
