/*
 * Implements file and folder operations on the wide Win32 calls. Failures are reported as system
 * error codes, as nullopt or, when a file is opened, as a null pointer. Handles opened for a query
 * are held by a unique_ptr, so each early return closes them.
 */
#include <windows.h>

#include <memory>

#include "base/file_system.h"

namespace veskor {
namespace {

// unique_ptr skips its deleter only for null, so INVALID_HANDLE_VALUE has to be sorted out before
// a handle is stored.
struct HandleCloser {
  void operator()(HANDLE handle) const { CloseHandle(handle); }
};
struct SearchCloser {
  void operator()(HANDLE search) const { FindClose(search); }
};

// Call this straight after the failing function, as another Win32 call may overwrite the thread's
// last error.
std::error_code last_error() { return {static_cast<int>(GetLastError()), std::system_category()}; }

bool is_folder(const NativePath& path) {
  DWORD attributes = GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

}  // namespace

// Creates missing parents first. If only `C:\a` exists, `C:\a\b\c` recurses to `C:\a\b`, which
// finds `C:\a`; then b and c are made on the way back. A failure partway leaves the folders made
// so far.
std::error_code create_folders(const NativePath& path) {
  if (path.empty() || is_folder(path)) return {};
  NativePath parent = parent_path(path);
  // A path that is its own parent would otherwise recurse without end.
  if (!parent.empty() && parent != path) {
    if (auto error = create_folders(parent)) return error;
  }
  if (CreateDirectoryW(path.c_str(), nullptr)) return {};
  // Saved before is_folder makes a call that can replace it.
  auto error = last_error();
  // Made meanwhile, or a name with a trailing separator already made.
  return is_folder(path) ? std::error_code() : error;
}

// Unlike create_folders, this makes no parents and treats an existing entry as an error, given as
// the portable file_exists.
std::error_code create_folder(const NativePath& path) {
  if (CreateDirectoryW(path.c_str(), nullptr)) return {};
  DWORD code = GetLastError();
  if (code == ERROR_ALREADY_EXISTS || code == ERROR_FILE_EXISTS) return std::make_error_code(std::errc::file_exists);
  return {static_cast<int>(code), std::system_category()};
}

std::error_code remove_file(const NativePath& path) {
  if (DeleteFileW(path.c_str())) return {};
  return last_error();
}

// Replaces an existing file at `to`. A file cannot be moved to another volume this way, since
// copying is not allowed in the flags.
std::error_code rename_file(const NativePath& from, const NativePath& to) {
  if (MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING)) return {};
  return last_error();
}

// The backup flag lets folders be opened too; they are then turned away by their attributes, and
// pipes and devices by their file type.
std::optional<std::uint64_t> regular_file_size(const NativePath& path) {
  // Opening follows links, as reading the file will.
  HANDLE opened =
      CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                  OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (opened == INVALID_HANDLE_VALUE) return std::nullopt;
  std::unique_ptr<void, HandleCloser> file(opened);
  BY_HANDLE_FILE_INFORMATION info;
  if (GetFileType(file.get()) != FILE_TYPE_DISK || !GetFileInformationByHandle(file.get(), &info)) return std::nullopt;
  if (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) return std::nullopt;
  // Widening before the shift keeps the high half: high 1 and low 5 give 4294967301.
  return (static_cast<std::uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
}

// Returns bare names without the folder, in the order the system gives them. A failure midway sets
// `error` but still returns the names found so far, so a non-empty result does not prove a
// complete list.
std::vector<NativePath> regular_file_names(const NativePath& folder, std::error_code& error) {
  std::vector<NativePath> names;
  error.clear();
  WIN32_FIND_DATAW found;
  HANDLE first = FindFirstFileW(join_path(folder, L"*").c_str(), &found);
  if (first == INVALID_HANDLE_VALUE) {
    error = last_error();
    return names;
  }
  std::unique_ptr<void, SearchCloser> search(first);
  do {
    // Links are left out even when they lead to a file, whereas regular_file_size follows them.
    if (!(found.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT))) {
      names.emplace_back(found.cFileName);
    }
  } while (FindNextFileW(search.get(), &found));
  // FindNextFileW returns false at the end as well as on failure; only the last error tells them
  // apart, and it must be read before the search is closed.
  if (GetLastError() != ERROR_NO_MORE_FILES) error = last_error();
  return names;
}

std::optional<NativePath> current_folder() {
  // This size includes the terminating null: `C:\ab` gives 6 here and a length of 5 below, to
  // which the string is then cut.
  DWORD size = GetCurrentDirectoryW(0, nullptr);
  if (size == 0) return std::nullopt;
  NativePath path(size, L'\0');
  DWORD length = GetCurrentDirectoryW(size, path.data());
  if (length == 0 || length >= size) return std::nullopt;  // changed between the two calls
  path.resize(length);
  return path;
}

std::FILE* open_binary_file(const NativePath& path, FileAccess access) {
  return _wfopen(path.c_str(), access == FileAccess::Write ? L"wb" : L"rb");
}

}  // namespace veskor
