/*
 * Turns a pending update held in memory into a running installer and then ends the process.
 * install_update goes through a fixed order: check the signature, detect the kind, create the
 * staging directory, place the installer, clean up, launch, exit. A failure before the clean-up
 * returns its error text and leaves the program running. A ZIP is first resolved to the installer
 * inside it, so the choice of command line deals with two kinds only. The launcher, folders,
 * random source and exit come in through HandOffPorts.
 */
#include "updates/install.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "base/ascii.h"
#include "base/binary_file.h"
#include "base/environment.h"
#include "base/file_system.h"
#include "base/native_path.h"
#include "build_config.h"
#include "updates/file_kind.h"
#include "updates/installer_command.h"
#include "updates/signature.h"
#include "updates/zip_extract.h"

namespace veskor::updates {
namespace {

using Error = std::unexpected<std::string>;

// The kind describes the file at path, not the download: for a ZIP it is the kind of the installer
// found inside.
struct PlacedInstaller {
  NativePath path;
  FileKind kind;  // Nsis or Msi
};

std::expected<void, std::string> write_bytes(const NativePath& path, std::span<const std::uint8_t> bytes) {
  FileWriter out(path);
  // The result of close is what decides: the file counts as written only once close has succeeded,
  // and it is closed before anything launches it.
  out.write(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
  if (!out.close()) return Error("the installer cannot be written: " + native_path_utf8(path));
  return {};
}

// The file name's extension as std::filesystem reads it: from the last dot,
// none for a name that only starts with one. Windows names match without
// regard to case.
bool same_extension(const NativePath& name, std::string_view extension) {
  const std::string text = native_path_utf8(name);
  const auto dot = text.rfind('.');
  // For "app.v2.MSI" the last dot is at 6, so ".MSI" is compared; for ".msi" the dot is at 0 and
  // the name has no extension.
  if (dot == std::string::npos || dot == 0) return false;
  return equals_ignoring_ascii_case(std::string_view(text).substr(dot), extension);
}

// The first regular file, in listing order, whose extension is exe or msi.
std::expected<PlacedInstaller, std::string> find_installer(const NativePath& directory) {
  std::error_code error;
  for (const auto& name : regular_file_names(directory, error)) {
    if (same_extension(name, ".exe")) return PlacedInstaller{join_path(directory, name), FileKind::Nsis};
    if (same_extension(name, ".msi")) return PlacedInstaller{join_path(directory, name), FileKind::Msi};
  }
  // Looked at after the loop, so a listing that failed without a match is reported as such and not
  // as an archive without an installer.
  if (error) return Error("the extracted archive cannot be listed: " + error.message());
  return Error("the archive holds no installer");
}

std::expected<PlacedInstaller, std::string> place_installer(const NativePath& directory, FileKind kind,
                                                            const PendingUpdate& pending, const ZipExtractor& extract) {
  if (kind == FileKind::Zip) {
    // Calling an empty std::function throws, so a missing extractor is turned into an error value
    // here.
    if (!extract) return Error("the archive cannot be extracted: no ZIP extractor");
    auto extracted = extract(pending.installer, directory);
    if (!extracted) return Error(extracted.error());
    return find_installer(directory);
  }
  // Only Nsis and Msi get this far, since Zip has returned above. Version 1.2.3 as Nsis gives a
  // name ending in "-1.2.3-installer.exe".
  std::string name = std::string(config::product_name) + "-" + pending.update.version + "-installer" +
                     (kind == FileKind::Nsis ? ".exe" : ".msi");
  auto path = join_path(directory, native_path(name));
  auto written = write_bytes(path, pending.installer);
  if (!written) return Error(written.error());
  return PlacedInstaller{path, kind};
}

}  // namespace

// The ports keep a bare pointer to the launcher, so it must outlive them. The temporary folder and
// SYSTEMROOT are read once, at this call.
HandOffPorts system_hand_off_ports(InstallerLauncher& launcher, ZipExtractor extract_zip,
                                   std::function<void()> before_exit) {
  HandOffPorts ports;
  ports.launcher = &launcher;
  ports.before_exit = std::move(before_exit);
  // std::_Exit runs no atexit handlers or static destructors and need not flush stdio buffers, so
  // the open output streams are flushed first.
  ports.exit_process = [](int code) {
    // A stream that cannot be flushed has nowhere left to report it.
    (void)std::fflush(nullptr);
    std::_Exit(code);
  };
  ports.temp_folder = temp_folder();
  ports.system_root = env_var("SYSTEMROOT");
  ports.random = system_random();
  ports.extract_zip = std::move(extract_zip);
  return ports;
}

std::expected<void, std::string> install_update(const Updater& updater, const PendingUpdate& pending,
                                                const HandOffPorts& ports) {
  // The bytes have sat in memory since the download; check them again.
  auto verified = verify_update_signature(pending.installer, pending.update.signature, pending.update.version,
                                          updater.settings.pubkey);
  if (!verified) return Error("the pending update is not trusted: " + verified.error());

  auto kind = detect_file_kind(pending.installer);
  if (!kind) return Error(kind.error());

  auto directory = create_staging_directory(ports.temp_folder,
                                            staging_prefix(config::product_name, pending.update.version), ports.random);
  if (!directory) return Error(directory.error());

  auto installer = place_installer(*directory, *kind, pending, ports.extract_zip);
  if (!installer) return Error(installer.error());

  // Runs only once the installer is in place, because the clean-up is meant for a program about to
  // end. The function must be set, as calling an empty one throws.
  ports.before_exit();

  // Uses the placed file's kind, since for an archive the detected kind is still Zip.
  auto command = installer->kind == FileKind::Msi
                     ? msi_command(native_path_utf8(installer->path), ports.system_root, pending.update.install)
                     : nsis_command(native_path_utf8(installer->path), pending.update.install);
  // Not a failure: the program restarts without what it would not have read.
  for (const auto& line : command.dropped) (void)std::fprintf(stderr, "Update relaunch: %s\n", line.c_str());
  auto code = ports.launcher->launch(command.program, command.parameter_text());
  // The limit itself is a failure: 32 returns the error, 33 goes on to the exit.
  if (code <= launch_succeeded_above) {
    return Error("the installer could not be started (code " + std::to_string(code) + ")");
  }
  // launch does not wait, so the installer may still be reading its file now; the staging
  // directory is therefore left in place.
  ports.exit_process(0);
  return {};
}

}  // namespace veskor::updates
