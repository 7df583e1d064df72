#include "shell/path_text.h"

#include "base/utf8.h"

namespace veskor::shell {

std::string path_text(const NativePath& path) {
  // path::string() and u8string() throw on such names. Where the system's
  // paths are Unicode, native_path_utf8 has replaced what does not fit
  // already; where they are bytes, what is no UTF-8 is replaced here.
  return utf8_sanitize(native_path_utf8(path));
}

}  // namespace veskor::shell
