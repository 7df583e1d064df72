// Tries to make a new file at each path it is given and says, one line per
// path, whether that worked: "made <path>" or "refused <error> <path>"; the
// exit status is how many were made. A file is made only where none was
// (CREATE_NEW), left empty, and removed as its handle closes, so a probe
// that gets through changes nothing that was there.
#include <windows.h>

#include <cstdio>
#include <memory>

namespace {

struct CloseFile {
  void operator()(HANDLE handle) const {
    if (handle != INVALID_HANDLE_VALUE) CloseHandle(handle);
  }
};
using File = std::unique_ptr<void, CloseFile>;

}  // namespace

int wmain(int argc, wchar_t** argv) {
  int made = 0;
  for (int i = 1; i < argc; ++i) {
    File file(CreateFileW(argv[i], GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                          FILE_ATTRIBUTE_NORMAL | FILE_FLAG_DELETE_ON_CLOSE, nullptr));
    if (file.get() == INVALID_HANDLE_VALUE) {
      std::wprintf(L"refused %lu %ls\n", GetLastError(), argv[i]);
    } else {
      ++made;
      std::wprintf(L"made %ls\n", argv[i]);
    }
  }
  std::fflush(stdout);
  return made;
}
