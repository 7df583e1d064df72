/*
 * Keeps a profile's cookies in one JSON file through a handle held for the Profile's whole life.
 * use_profile hands environments on the same folder one shared Profile by way of state().profiles,
 * and set_cookie rewrites the file from what cookies() reads back. The jar is read from disk at
 * each call, with no copy in memory.
 */
#include "profile.h"

#include <filesystem>
#include <system_error>

#include "standin_state.h"

namespace veskor::webview2::standin {

namespace {

constexpr wchar_t jar_name[] = L"standin-cookies.json";

}  // namespace

nlohmann::json Profile::cookies() const {
  LARGE_INTEGER start{};
  SetFilePointerEx(jar_, start, nullptr, FILE_BEGIN);
  std::string text;
  char buffer[4096];
  DWORD read = 0;
  while (ReadFile(jar_, buffer, sizeof buffer, &read, nullptr) && read > 0) text.append(buffer, read);
  // Exceptions are off, so an empty new file or broken text yields a discarded value, which ends
  // up as an empty object below.
  nlohmann::json jar = nlohmann::json::parse(text, nullptr, false);
  return jar.is_object() ? jar : nlohmann::json::object();
}

HRESULT Profile::set_cookie(const std::string& name, const std::string& value) {
  nlohmann::json jar = cookies();
  jar[name] = value;
  std::string text = jar.dump();
  LARGE_INTEGER start{};
  DWORD written = 0;
  // The order matters: writing from the start leaves the file pointer at the new end, and
  // SetEndOfFile cuts there. Without the cut, a jar shrinking from 40 bytes to 25 would keep 15
  // stale bytes and no longer parse.
  if (!SetFilePointerEx(jar_, start, nullptr, FILE_BEGIN) ||
      !WriteFile(jar_, text.data(), static_cast<DWORD>(text.size()), &written, nullptr) || !SetEndOfFile(jar_) ||
      !FlushFileBuffers(jar_)) {
    return HRESULT_FROM_WIN32(GetLastError());
  }
  return S_OK;
}

std::wstring default_user_data_folder() {
  std::wstring exe(MAX_PATH, L'\0');
  exe.resize(GetModuleFileNameW(nullptr, exe.data(), static_cast<DWORD>(exe.size())));
  return exe + L".WebView2";
}

std::expected<std::shared_ptr<Profile>, HRESULT> use_profile(const std::wstring& folder) {
  State& s = state();
  std::wstring key = folder;
  CharLowerBuffW(key.data(), static_cast<DWORD>(key.size()));
  // An expired entry locks to null, so the folder is opened afresh and the entry replaced below.
  if (auto in_use = s.profiles[key].lock()) return in_use;
  DWORD attributes = GetFileAttributesW(folder.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
    return std::unexpected(HRESULT_FROM_WIN32(ERROR_FILE_EXISTS));
  }
  std::error_code error;
  std::filesystem::create_directories(std::filesystem::path(folder), error);
  if (error) return std::unexpected(E_ACCESSDENIED);
  HANDLE jar = CreateFileW((std::filesystem::path(folder) / jar_name).c_str(), GENERIC_READ | GENERIC_WRITE,
                           FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (jar == INVALID_HANDLE_VALUE) return std::unexpected(E_ACCESSDENIED);
  auto profile = std::make_shared<Profile>(folder, jar);
  s.profiles[key] = profile;
  return profile;
}

}  // namespace veskor::webview2::standin
