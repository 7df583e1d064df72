#include "shell/path_text.h"

#include "base/utf16.h"
#include "base/utf8.h"

namespace veskor::shell {

std::string path_text(const NativePath& path) {
  // path::string() and u8string() throw on such names.
#ifdef _WIN32
  return from_wide(path);
#else
  return utf8_sanitize(path);
#endif
}

}  // namespace veskor::shell
