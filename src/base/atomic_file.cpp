#include "base/atomic_file.h"

#include <sodium.h>

#include "base/binary_file.h"
#include "base/encoding.h"

namespace veskor {

std::expected<void, std::string> write_file_atomically(const std::filesystem::path& path, std::string_view content) {
  std::error_code error;
  std::filesystem::create_directories(path.parent_path(), error);
  if (error) return std::unexpected("cannot create " + path.parent_path().string() + ": " + error.message());

  std::uint8_t nonce[6];
  randombytes_buf(nonce, sizeof nonce);
  auto temporary = path;
  temporary += ".tmp-" + hex_lower(nonce);
  FileWriter out(temporary);
  out.write(content);
  if (!out.close()) {
    std::filesystem::remove(temporary, error);
    return std::unexpected("cannot write " + temporary.string());
  }
  std::filesystem::rename(temporary, path, error);
  if (error) {
    std::error_code ignored;
    std::filesystem::remove(temporary, ignored);
    return std::unexpected("cannot replace " + path.string() + ": " + error.message());
  }
  return {};
}

}  // namespace veskor
