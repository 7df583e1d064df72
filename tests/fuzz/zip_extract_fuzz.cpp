// libFuzzer target for ZIP extraction: arbitrary bytes as an installer
// archive, extracted into <scratch>/a/b/c/out. The oracle: afterwards the
// scratch folder holds that one chain of folders and nothing else, and under
// out/ there are only folders and regular files (no link, nothing that could
// lead outside), none with a name Windows reads as something else. The
// folders above out/ catch an entry that climbs out by a few levels before
// it could reach anything that is not ours.
// The scratch folder is made in the current folder (tools/fuzz runs the
// target in build/fuzz/zip_extract) and removed at exit.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <span>
#include <string>
#include <system_error>

#include "base/plain_file_name.h"
#include "fuzz_check.h"
#include "updates/zip_extract.h"

namespace {

namespace fs = std::filesystem;
using veskor::fuzz::require;

class Scratch {
 public:
  Scratch() {
    std::string name = (fs::current_path() / "scratch-XXXXXX").string();
    require(::mkdtemp(name.data()) != nullptr, "a scratch folder can be made");
    root_ = name;
    fs::create_directories(out().parent_path());
  }
  ~Scratch() {
    std::error_code ignored;
    fs::remove_all(root_, ignored);  // never follows links
  }
  Scratch(const Scratch&) = delete;
  Scratch& operator=(const Scratch&) = delete;

  fs::path out() const { return root_ / "a" / "b" / "c" / "out"; }

  // Exactly root/a/b/c/out, with only folders and regular files under out.
  void check() const {
    fs::path folder = root_;
    for (const char* expected : {"a", "b", "c", "out"}) {
      int entries = 0;
      for (const auto& entry : fs::directory_iterator(folder)) {
        require(entry.path().filename() == expected && entry.is_directory() && !entry.is_symlink(),
                "nothing is written beside the destination or above it");
        ++entries;
      }
      require(entries == 1, "the folders down to the destination stay as they were");
      folder /= expected;
    }
    for (const auto& entry : fs::recursive_directory_iterator(out())) {
      require(!entry.is_symlink(), "extraction makes no link");
      require(entry.is_directory() || entry.is_regular_file(), "extraction makes only folders and regular files");
      require(veskor::is_plain_file_name(entry.path().filename().string()),
              "extraction makes no name that Windows reads as something else");
    }
  }

  void clear() const {
    std::error_code ignored;
    fs::remove_all(out(), ignored);
  }

 private:
  fs::path root_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const Scratch scratch;
  fs::create_directory(scratch.out());
  (void)veskor::updates::extract_zip(std::span(data, size), scratch.out());
  scratch.check();
  scratch.clear();
  return 0;
}
