// The file-system operations the program needs, over native paths (see
// native_path.h for why not std::filesystem on Windows), defined by the
// platform. Errors come as the system reports them.
#pragma once

#include <cstdint>
#include <cstdio>
#include <optional>
#include <system_error>
#include <vector>

#include "base/native_path.h"

namespace veskor {

// The folder and every missing folder above it; none when it exists.
std::error_code create_folders(const NativePath& path);
// One folder, only if nothing of that name exists (std::errc::file_exists
// when anything does).
std::error_code create_folder(const NativePath& path);
std::error_code remove_file(const NativePath& path);
// Replaces whatever file `to` names.
std::error_code rename_file(const NativePath& from, const NativePath& to);
// The size of the regular file (links followed); nothing for anything else.
std::optional<std::uint64_t> regular_file_size(const NativePath& path);
// The names of the folder's regular files (links not followed), in listing
// order; those before a failure, with `error` set.
std::vector<NativePath> regular_file_names(const NativePath& folder, std::error_code& error);
// Nothing when the system cannot say.
std::optional<NativePath> current_folder();

enum class FileAccess { Read, Write };
// The file as a C stream in binary mode (no newline translation); Write
// creates it or empties it. Null when it cannot be opened.
std::FILE* open_binary_file(const NativePath& path, FileAccess access);

}  // namespace veskor
