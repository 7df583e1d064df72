#include "updates/staging.h"

#include <sodium.h>

#include "base/file_system.h"

namespace veskor::updates {
namespace {

constexpr std::string_view alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
constexpr int random_length = 6;
// 62^6 names: running out means something other than chance is at work.
constexpr int attempts = 100;

}  // namespace

UniformRandom system_random() {
  // randombytes_uniform seeds itself from the operating system.
  return [](std::uint32_t bound) { return randombytes_uniform(bound); };
}

std::string staging_prefix(std::string_view product, std::string_view version) {
  return std::string(product) + "-" + std::string(version) + "-updater-";
}

std::expected<NativePath, std::string> create_staging_directory(const NativePath& parent, std::string_view prefix,
                                                                const UniformRandom& random) {
  // A relative (or empty, when the system gave none) parent would stage
  // under whatever the current folder happens to be.
  if (!is_absolute_path(parent)) return std::unexpected("the temporary folder is unknown or not an absolute path");
  for (int attempt = 0; attempt < attempts; ++attempt) {
    std::string name(prefix);
    for (int i = 0; i < random_length; ++i) {
      name += alphabet[random(static_cast<std::uint32_t>(alphabet.size()))];
    }
    auto path = join_path(parent, native_path(name));
    // One mkdir: it fails when anything of that name exists, so the
    // directory is ours alone.
    auto error = create_folder(path);
    if (!error) return path;
    if (error != std::errc::file_exists) {
      return std::unexpected("the staging directory could not be created: " + error.message());
    }
  }
  return std::unexpected("no free name for the staging directory");
}

}  // namespace veskor::updates
