// Files read and written as bytes through the C library. The iostreams
// would do the same, but they bring the whole locale machinery into the
// statically linked program (hundreds of kilobytes of the download).
#pragma once

#include <cstddef>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "base/native_path.h"

namespace veskor {

struct FileCloser {
  void operator()(std::FILE* file) const;
};

// Creates the file or empties it, then takes bytes; a failed open shows as
// a failed close.
class FileWriter {
 public:
  explicit FileWriter(const NativePath& path);

  // False once any write has failed.
  bool write(std::string_view bytes);
  // True when the file was opened, every write succeeded and the data
  // reached the system.
  bool close();

 private:
  std::unique_ptr<std::FILE, FileCloser> file_;
  bool failed_ = false;
};

// The file's first `limit` bytes (all of a shorter file); nothing when it
// cannot be opened or read.
std::optional<std::string> read_file_prefix(const NativePath& path, std::size_t limit);

}  // namespace veskor
