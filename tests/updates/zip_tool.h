// ZIP archives made by Debian's zip, with entry names crafted afterwards
// where zip itself would not write them.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "base/encoding.h"
#include "linux_tools.h"
#include "scratch_folder.h"

namespace veskor::updates::testing {

struct ZipInput {
  std::string name;                                       // relative path in the archive
  std::string content;                                    // for files
  std::optional<std::string> link_target = std::nullopt;  // a symbolic link instead of a file
};

// Zips the inputs (links stored as links, -y; uncompressed with `store`), then replaces each
// placeholder name by its crafted name of the same length in every header.
inline std::optional<Bytes> make_zip(const std::vector<ZipInput>& inputs,
                                     const std::map<std::string, std::string>& crafted_names = {}, bool store = false) {
  veskor::testing::ScratchFolder scratch;
  auto in = scratch / "in";
  std::filesystem::create_directories(in);
  std::vector<std::string> argv = {"/usr/bin/zip", "-q", "-y", "-r", veskor::testing::unix_path(scratch / "out.zip")};
  for (const auto& input : inputs) {
    auto path = in / utf8_path(input.name);
    std::filesystem::create_directories(path.parent_path());
    if (input.link_target) {
      auto made = veskor::testing::run_linux_program({"/bin/ln", "-s", *input.link_target, input.name},
                                                     veskor::testing::unix_path(in));
      if (made != 0) return std::nullopt;
    } else {
      veskor::testing::write_text(path, input.content);
    }
    argv.push_back(input.name);
  }
  if (store) argv.insert(argv.begin() + 1, "-0");
  if (veskor::testing::run_linux_program(argv, veskor::testing::unix_path(in)) != 0) return std::nullopt;
  std::string archive = veskor::testing::read_text(scratch / "out.zip");
  for (const auto& [placeholder, name] : crafted_names) {
    if (placeholder.size() != name.size()) return std::nullopt;
    int replaced = 0;
    for (auto at = archive.find(placeholder); at != std::string::npos; at = archive.find(placeholder, at + 1)) {
      archive.replace(at, name.size(), name);
      ++replaced;
    }
    if (replaced != 2) return std::nullopt;  // the local and the central header
  }
  return Bytes(archive.begin(), archive.end());
}

}  // namespace veskor::updates::testing
