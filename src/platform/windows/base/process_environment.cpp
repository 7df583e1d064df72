/*
 * Reads what Windows knows about this process and its user: environment variables, the temporary
 * folder, the application data folders and the command line. Failures come back as nullopt or as
 * an empty path or list, without an error code.
 */
#include <windows.h>
// The headers below need the types windows.h declares.
#include <shellapi.h>
#include <shlobj.h>

#include <vector>

#include "base/environment.h"
#include "platform/windows/base/wide_text.h"

namespace veskor {

std::optional<std::string> env_var(std::string_view name) {
  std::wstring wide_name(name.begin(), name.end());  // variable names are ASCII
  // The size counts the terminating null but the length from the second call does not: "abc" gives
  // 4, then 3. A length of `size` or more therefore means the value no longer fits.
  DWORD size = GetEnvironmentVariableW(wide_name.c_str(), nullptr, 0);
  if (size == 0) return std::nullopt;
  std::vector<wchar_t> value(size);
  DWORD length = GetEnvironmentVariableW(wide_name.c_str(), value.data(), size);
  if (length >= size) return std::nullopt;  // changed between the two calls
  // Unpaired surrogates make the value invalid.
  return from_wide_strict(std::wstring_view(value.data(), length));
}

NativePath temp_folder() {
  wchar_t buffer[MAX_PATH + 1];
  DWORD length = GetTempPathW(MAX_PATH + 1, buffer);
  // A path too long for the buffer is reported as the size it needs, which is above MAX_PATH.
  if (length == 0 || length > MAX_PATH) return {};
  NativePath folder(buffer, length);
  // GetTempPathW does not check that the folder exists.
  DWORD attributes = GetFileAttributesW(folder.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY)) return {};
  return folder;
}

namespace {

std::optional<NativePath> known_folder(REFKNOWNFOLDERID id) {
  PWSTR path = nullptr;
  std::optional<NativePath> folder;
  if (SUCCEEDED(SHGetKnownFolderPath(id, 0, nullptr, &path))) folder = NativePath(path);
  // The buffer has to be freed whether or not the call succeeded; CoTaskMemFree accepts null.
  CoTaskMemFree(path);
  return folder;
}

}  // namespace

std::optional<NativePath> user_config_folder() { return known_folder(FOLDERID_RoamingAppData); }

std::optional<NativePath> user_local_data_folder() { return known_folder(FOLDERID_LocalAppData); }

std::vector<std::string> program_args() {
  std::vector<std::string> args;
  int count = 0;
  LPWSTR* wide = CommandLineToArgvW(GetCommandLineW(), &count);
  if (!wide) return args;
  for (int i = 0; i < count; ++i) {
    // Unpaired surrogates are replaced rather than dropping the argument.
    args.push_back(from_wide(wide[i]));
  }
  // One block holds the pointer array and its strings, so it is freed only after the last argument
  // is converted.
  LocalFree(wide);
  return args;
}

}  // namespace veskor
