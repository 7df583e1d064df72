/*
 * Appends a fixed suffix to the identifier for each name: "app" gives "app-sim", "app-siw" and
 * "app-sic".
 */
#include "shell/single_instance_names.h"

namespace veskor::shell {

SingleInstanceNames single_instance_names(std::string_view identifier) {
  std::string base(identifier);
  return {.claim = base + "-sim", .listener = base + "-siw", .window_class = base + "-sic"};
}

}  // namespace veskor::shell
