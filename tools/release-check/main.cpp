// The release's own checks, made with the program's code:
//   release-check identifier HOST
//       the application identifier the program derives from HOST (its
//       single-instance names begin with it)
//   release-check verify DIR VERSION PUBKEY
//       DIR/latest.json must be a manifest the program takes, offering
//       VERSION, whose windows-x86_64 signature verifies for the installer
//       its url names (a file in DIR); every installer in DIR (.exe, .msi)
//       must verify with its .minisig. PUBKEY is the Base64 of the minisign
//       public-key file built into the program.
// Prints one line per artifact; ends with status 1 when any is refused.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "base/encoding.h"
#include "base/semver.h"
#include "shell/app_context.h"
#include "updates/manifest.h"
#include "updates/signature.h"

namespace {

namespace fs = std::filesystem;

std::optional<std::string> read_file(const fs::path& path) {
  std::error_code error;
  if (!fs::is_regular_file(fs::symlink_status(path, error))) return std::nullopt;
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  return std::string(std::istreambuf_iterator<char>(in), {});
}

bool report(const std::string& artifact, const std::expected<void, std::string>& result) {
  if (result) {
    std::printf("verified %s\n", artifact.c_str());
    return true;
  }
  std::printf("REFUSED %s: %s\n", artifact.c_str(), result.error().c_str());
  return false;
}

std::expected<void, std::string> verify_file(const fs::path& file, std::string_view signature, std::string_view version,
                                             std::string_view pubkey) {
  auto data = read_file(file);
  if (!data) return std::unexpected("the file cannot be read");
  return veskor::updates::verify_update_signature(veskor::as_bytes(*data), signature, version, pubkey);
}

std::expected<void, std::string> verify_manifest(const fs::path& dir, std::string_view version, std::string_view pubkey,
                                                 std::string& installer_name) {
  auto body = read_file(dir / "latest.json");
  if (!body) return std::unexpected("latest.json cannot be read");
  auto manifest = veskor::updates::parse_update_manifest(*body);
  if (!manifest) return std::unexpected(manifest.error());
  if (veskor::to_string(manifest->version) != version) {
    return std::unexpected("it offers " + veskor::to_string(manifest->version));
  }
  auto entry = veskor::updates::platform_entry(*manifest);
  if (!entry) return std::unexpected(entry.error());
  auto path = entry->url.pathname();
  installer_name = path.substr(path.rfind('/') + 1);
  if (installer_name.empty() || installer_name.find('%') != std::string::npos) {
    return std::unexpected("its url names no installer file: " + entry->url.href());
  }
  auto verified = verify_file(dir / installer_name, entry->signature, version, pubkey);
  if (!verified) return std::unexpected(installer_name + ": " + verified.error());
  return {};
}

int verify(const fs::path& dir, const std::string& version, const std::string& pubkey) {
  bool all = true;
  std::string named_installer;
  all &= report("latest.json", verify_manifest(dir, version, pubkey, named_installer));

  std::vector<fs::path> installers;
  std::error_code error;
  for (const auto& entry : fs::directory_iterator(dir, error)) {
    auto extension = entry.path().extension();
    if (entry.is_regular_file() && (extension == ".exe" || extension == ".msi")) installers.push_back(entry.path());
  }
  std::sort(installers.begin(), installers.end());
  if (installers.empty()) {
    std::printf("REFUSED %s: no installer in the release\n", dir.string().c_str());
    return 1;
  }
  for (const auto& installer : installers) {
    auto name = installer.filename().string();
    auto signature_file = read_file(installer.string() + ".minisig");
    if (!signature_file) {
      all &= report(name, std::unexpected(name + ".minisig cannot be read"));
      continue;
    }
    all &=
        report(name, verify_file(installer, veskor::base64_encode(veskor::as_bytes(*signature_file)), version, pubkey));
  }
  return all ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  if (args.size() == 2 && args[0] == "identifier") {
    std::printf("%s\n", veskor::shell::application_identifier(args[1]).c_str());
    return 0;
  }
  if (args.size() == 4 && args[0] == "verify") return verify(args[1], args[2], args[3]);
  (void)std::fputs(
      "usage: release-check identifier HOST\n"
      "       release-check verify DIR VERSION PUBKEY\n",
      stderr);
  return 64;
}
