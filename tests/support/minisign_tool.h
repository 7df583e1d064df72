// Throwaway minisign keys and signatures made by the real minisign CLI.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/encoding.h"
#include "linux_tools.h"
#include "scratch_folder.h"

namespace veskor::testing {

struct MinisignOptions {
  bool legacy = false;                                        // -l: algorithm "Ed", no prehash
  std::optional<std::string> trusted_comment = std::nullopt;  // -t
};

class MinisignKey {
 public:
  // Makes a key pair without a password in its own scratch folder.
  MinisignKey() {
    auto status = run_linux_program(
        {"/usr/bin/minisign", "-G", "-W", "-f", "-p", unix_path(dir_ / "key.pub"), "-s", unix_path(dir_ / "key.sec")});
    ok_ = status == 0;
  }

  bool ok() const { return ok_; }

  // The 152-character Base64 text the updater takes as its key.
  std::string pubkey() const { return base64_encode(as_bytes(read_text(dir_ / "key.pub"))); }

  // The Base64 text of the signature file, as a manifest carries it.
  std::optional<std::string> sign(std::string_view data, const MinisignOptions& options = {}) {
    auto name = "data" + std::to_string(++count_);
    write_text(dir_ / name, data);
    std::vector<std::string> argv = {"/usr/bin/minisign",
                                     "-S",
                                     "-s",
                                     unix_path(dir_ / "key.sec"),
                                     "-m",
                                     unix_path(dir_ / name),
                                     "-x",
                                     unix_path(dir_ / (name + ".minisig"))};
    if (options.legacy) argv.push_back("-l");
    if (options.trusted_comment) {
      argv.push_back("-t");
      argv.push_back(*options.trusted_comment);
    }
    if (run_linux_program(argv) != 0) return std::nullopt;
    return base64_encode(as_bytes(read_text(dir_ / (name + ".minisig"))));
  }

  // The decoded signature file.
  static std::string signature_file(std::string_view signature) {
    auto bytes = base64_decode(signature);
    return bytes ? std::string(bytes->begin(), bytes->end()) : std::string();
  }

 private:
  ScratchFolder dir_;
  bool ok_ = false;
  int count_ = 0;
};

}  // namespace veskor::testing
