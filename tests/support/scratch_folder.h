// A fresh folder of the test's own below the temporary folder, removed with
// everything in it when the test ends. Removal deletes links, never what they
// point to.
#pragma once

#include <filesystem>
#include <random>
#include <string>
#include <string_view>
#include <system_error>

namespace veskor::testing {

class ScratchFolder {
 public:
  explicit ScratchFolder(std::string_view purpose = "test") {
    std::random_device random;
    std::error_code error;
    // create_directory is exclusive: a name that is taken is drawn again.
    do {
      path_ = std::filesystem::temp_directory_path() /
              ("veskor-" + std::string(purpose) + "-" + std::to_string(random()) + std::to_string(random()));
    } while (!std::filesystem::create_directory(path_, error) && !error);
    if (error) path_.clear();
  }
  ~ScratchFolder() {
    std::error_code ignored;
    if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
  }
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

  // Empty when no folder could be made.
  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(std::string_view name) const { return path_ / name; }

 private:
  std::filesystem::path path_;
};

}  // namespace veskor::testing
