// Names of the objects through which copies of the program find each other,
// all derived from the application identifier.
#pragma once

#include <string>
#include <string_view>

namespace veskor::shell {

struct SingleInstanceNames {
  std::string claim;         // held by the first copy: a lock file, a named mutex on Windows
  std::string listener;      // where the first copy takes hand-offs: a socket, a hidden window's title on Windows
  std::string window_class;  // Windows: the class of that hidden window
};

SingleInstanceNames single_instance_names(std::string_view identifier);

}  // namespace veskor::shell
