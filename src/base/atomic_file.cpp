/*
 * Writes the content to a randomly named file beside the target, then renames it over the target,
 * so a failure before the rename leaves the old file as it was.
 */
#include "base/atomic_file.h"

#include <sodium.h>

#include "base/binary_file.h"
#include "base/encoding.h"
#include "base/file_system.h"

namespace veskor {

std::expected<void, std::string> write_file_atomically(const NativePath& path, std::string_view content) {
  const NativePath folder = parent_path(path);
  if (auto error = create_folders(folder)) {
    return std::unexpected("cannot create " + native_path_utf8(folder) + ": " + error.message());
  }

  std::uint8_t nonce[6];
  randombytes_buf(nonce, sizeof nonce);
  // Staying in the target's folder keeps the rename within one folder; six random bytes add twelve
  // hex digits to the name.
  const NativePath temporary = path + native_path(".tmp-" + hex_lower(nonce));
  FileWriter out(temporary);
  out.write(content);
  // write()'s result can be ignored above, because close() also reports a failed open or write.
  if (!out.close()) {
    (void)remove_file(temporary);  // what could be written is of no use
    return std::unexpected("cannot write " + native_path_utf8(temporary));
  }
  if (auto error = rename_file(temporary, path)) {
    (void)remove_file(temporary);
    return std::unexpected("cannot replace " + native_path_utf8(path) + ": " + error.message());
  }
  return {};
}

}  // namespace veskor
