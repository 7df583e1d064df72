#include "shell/single_instance_names.h"

namespace veskor::shell {

SingleInstanceNames single_instance_names(std::string_view identifier) {
  std::string base(identifier);
  return {base + "-sim", base + "-sic", base + "-siw"};
}

}  // namespace veskor::shell
