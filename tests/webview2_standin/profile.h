// The engine's profile on disk (cookies, a site's login, web storage), kept
// as the real runtime keeps it: in the user-data folder the host names, or
// beside the host's exe (<exe name>.WebView2) when it names none. The
// stand-in keeps a cookie jar there, a JSON object of name -> value, open
// while an environment uses the profile and without delete sharing, as the
// engine's processes hold theirs.
#pragma once

#include <windows.h>

#include <expected>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

namespace veskor::webview2::standin {

class Profile {
 public:
  Profile(std::wstring folder, HANDLE jar) : folder_(std::move(folder)), jar_(jar) {}
  ~Profile() { CloseHandle(jar_); }
  Profile(const Profile&) = delete;
  Profile& operator=(const Profile&) = delete;

  const std::wstring& folder() const { return folder_; }
  nlohmann::json cookies() const;
  HRESULT set_cookie(const std::string& name, const std::string& value);

 private:
  std::wstring folder_;
  HANDLE jar_;
};

// <the host's exe>.WebView2: the runtime's default user-data folder.
std::wstring default_user_data_folder();

// The profile in `folder`: the one an environment uses already, or opened
// (made if need be) now. The runtime's documented errors otherwise: a file
// where the folder should be, a folder that cannot be made.
std::expected<std::shared_ptr<Profile>, HRESULT> use_profile(const std::wstring& folder);

}  // namespace veskor::webview2::standin
