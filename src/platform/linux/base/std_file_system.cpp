/*
 * Wraps std::filesystem and stdio so that file-system failures come back as error codes, empty
 * optionals or a null FILE pointer, not as exceptions.
 */
#include <filesystem>

#include "base/file_system.h"

namespace veskor {

std::error_code create_folders(const NativePath& path) {
  std::error_code error;
  std::filesystem::create_directories(path, error);
  return error;
}

std::error_code create_folder(const NativePath& path) {
  std::error_code error;
  // create_directory returns false with no error when the folder already exists. Turned into
  // file_exists, it lets success mean that this call made the folder.
  if (!std::filesystem::create_directory(path, error) && !error) return std::make_error_code(std::errc::file_exists);
  return error;
}

std::error_code remove_file(const NativePath& path) {
  std::error_code error;
  // A path that does not exist leaves the error clear, so it counts as success.
  std::filesystem::remove(path, error);
  return error;
}

std::error_code rename_file(const NativePath& from, const NativePath& to) {
  std::error_code error;
  std::filesystem::rename(from, to, error);
  return error;
}

std::optional<std::uint64_t> regular_file_size(const NativePath& path) {
  std::error_code error;
  if (!std::filesystem::is_regular_file(path, error)) return std::nullopt;
  auto size = std::filesystem::file_size(path, error);
  if (error) return std::nullopt;
  return size;
}

std::vector<NativePath> regular_file_names(const NativePath& folder, std::error_code& error) {
  std::vector<NativePath> names;
  error.clear();
  // An error while stepping ends the loop; the names found so far are returned with `error` set.
  for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
    std::error_code type_error;
    // Looks at the entry itself, so a symlink to a file is left out, while regular_file_size
    // follows links.
    if (it->symlink_status(type_error).type() == std::filesystem::file_type::regular) {
      names.push_back(it->path().filename().native());
    }
  }
  return names;
}

std::optional<NativePath> current_folder() {
  std::error_code error;
  auto path = std::filesystem::current_path(error);
  if (error) return std::nullopt;
  return path.native();
}

std::FILE* open_binary_file(const NativePath& path, FileAccess access) {
  return std::fopen(path.c_str(), access == FileAccess::Write ? "wb" : "rb");
}

}  // namespace veskor
