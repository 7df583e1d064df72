/*
 * Asks Windows for variables, folders and the command line in their wide forms and converts the
 * variables and arguments to UTF-8. Variables are converted strictly and arguments leniently, so a
 * malformed argument still keeps its place in the list.
 */
#include "base/environment.h"

#include <windows.h>
#include <shellapi.h>
#include <shlobj.h>
#include <cwchar>

#include <vector>

namespace veskor {
namespace {

// Strict conversion: unpaired surrogates make the value invalid.
std::optional<std::string> utf8_from(const wchar_t* text, int length) {
  // WideCharToMultiByte treats a zero length as an error, so empty text is answered first.
  if (length == 0) return std::string();
  int size = WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, text, length, nullptr, 0, nullptr, nullptr);
  if (size <= 0) return std::nullopt;
  std::string out(static_cast<std::size_t>(size), '\0');
  WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, text, length, out.data(), size, nullptr, nullptr);
  return out;
}

}  // namespace

std::optional<std::string> env_var(std::string_view name) {
  std::wstring wide_name(name.begin(), name.end());  // variable names are ASCII
  // This size counts the terminating NUL, while the second call's length does not: "abc" gives 4,
  // then 3. A variable set to empty text gives 1, so 0 means failure.
  DWORD size = GetEnvironmentVariableW(wide_name.c_str(), nullptr, 0);
  if (size == 0) return std::nullopt;
  std::vector<wchar_t> value(size);
  DWORD length = GetEnvironmentVariableW(wide_name.c_str(), value.data(), size);
  if (length >= size) return std::nullopt;  // changed between the two calls
  return utf8_from(value.data(), static_cast<int>(length));
}

std::filesystem::path temp_folder() {
  std::error_code error;
  // On an error this overload returns an empty path instead of throwing.
  return std::filesystem::temp_directory_path(error);
}

std::optional<std::filesystem::path> user_config_folder() {
  PWSTR path = nullptr;
  std::optional<std::filesystem::path> folder;
  if (SUCCEEDED(SHGetKnownFolderPath(FOLDERID_RoamingAppData, 0, nullptr, &path))) folder = std::filesystem::path(path);
  // Freed on failure as well; CoTaskMemFree accepts null.
  CoTaskMemFree(path);
  return folder;
}

std::vector<std::string> program_args() {
  std::vector<std::string> args;
  int count = 0;
  LPWSTR* wide = CommandLineToArgvW(GetCommandLineW(), &count);
  if (!wide) return args;
  for (int i = 0; i < count; ++i) {
    // Unpaired surrogates are replaced rather than dropping the argument.
    int length = static_cast<int>(wcslen(wide[i]));
    // An empty argument gives size 0 and is still added as an empty string, so later arguments
    // keep their positions.
    int size = WideCharToMultiByte(CP_UTF8, 0, wide[i], length, nullptr, 0, nullptr, nullptr);
    std::string arg(static_cast<std::size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide[i], length, arg.data(), size, nullptr, nullptr);
    args.push_back(std::move(arg));
  }
  // The array and its strings are one allocation, freed together.
  LocalFree(wide);
  return args;
}

}  // namespace veskor
