// Names of the objects through which copies of the program find each other,
// all derived from the application identifier.
#pragma once

#include <string>
#include <string_view>

namespace veskor::shell {

struct SingleInstanceNames {
  std::string mutex;         // owned by the first copy
  std::string window_class;  // of the hidden hand-off window
  std::string window_title;
};

SingleInstanceNames single_instance_names(std::string_view identifier);

}  // namespace veskor::shell
