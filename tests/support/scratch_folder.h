// A fresh folder of the test's own, removed with everything in it when the
// test ends. The removal never follows a link: a link inside goes, what it
// points at stays. Under Wine that takes Linux rm, because Wine's file
// functions go through Linux links (its remove_all once removed
// /etc/passwd through a link a test had made).
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <string_view>
#include <system_error>

#include "base/utf8_path.h"
#include "linux_launch.h"

namespace veskor::testing {

// Every scratch folder is named this and digits, so that a removal can check
// that it removes nothing else.
inline constexpr std::string_view scratch_name_prefix = "veskor-test-";

// Where scratch folders go: the temporary folder on Linux; /tmp under Wine
// (Z:\tmp), which the Linux programs a test starts see as the same folder.
inline std::filesystem::path scratch_parent() {
#ifdef _WIN32
  return "Z:\\tmp";
#else
  std::error_code error;
  auto temp = std::filesystem::temp_directory_path(error);
  return error ? std::filesystem::path("/tmp") : temp;
#endif
}

inline bool is_scratch_name(const std::string& name) {
  if (!name.starts_with(scratch_name_prefix) || name.size() == scratch_name_prefix.size()) return false;
  return std::all_of(name.begin() + scratch_name_prefix.size(), name.end(),
                     [](char c) { return c >= '0' && c <= '9'; });
}

class ScratchFolder {
 public:
  ScratchFolder() {
    auto parent = scratch_parent();
    std::random_device random;
    std::error_code error;
    // create_directory is exclusive: a name that is taken is drawn again.
    do {
      path_ = parent / (std::string(scratch_name_prefix) + std::to_string(random()) + std::to_string(random()));
    } while (!std::filesystem::create_directory(path_, error) && !error);
    if (error) {
      ADD_FAILURE() << "no scratch folder in " << path_utf8(parent) << ": " << error.message();
      path_.clear();
      return;
    }
#ifndef _WIN32
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all, error);
#endif
  }
  ~ScratchFolder() { remove(); }
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

  // Empty when no folder could be made (the test has failed then).
  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(std::string_view name) const { return path_ / utf8_path(name); }

 private:
  void remove() {
    if (path_.empty() || !is_scratch_name(path_utf8(path_.filename()))) return;
    std::error_code error;
    // Gone already: the test emptied and removed it itself.
    if (std::filesystem::symlink_status(path_, error).type() == std::filesystem::file_type::not_found) return;
#ifdef _WIN32
    // The name holds only the prefix and digits, so the command line needs
    // no quoting. rm removes the folder itself last: its going is the end.
    std::string where = unix_path(path_);
    bool removed = where == "/tmp/" + path_utf8(path_.filename()) &&
                   start_linux_command_line("/bin/rm", "/bin/rm -rf -- " + where) &&
                   wait_until([&] { return !std::filesystem::exists(path_); }, std::chrono::minutes(2));
    if (!removed) std::fprintf(stderr, "the scratch folder %s could not be removed\n", where.c_str());
#else
    // remove_all removes a link, never what it points at.
    std::filesystem::remove_all(path_, error);
#endif
  }

  std::filesystem::path path_;
};

}  // namespace veskor::testing
