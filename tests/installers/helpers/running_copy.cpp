// Plays a running copy of the program: holds its single-instance mutex
// until its standard input ends.
//   running_copy <mutex name>
// Prints "holding" once the mutex is held.
#include <windows.h>

#include <cstdio>

int wmain(int argc, wchar_t** argv) {
  if (argc != 2) {
    std::fputs("usage: running_copy <mutex name>\n", stderr);
    return 64;
  }
  HANDLE mutex = CreateMutexW(nullptr, TRUE, argv[1]);
  if (mutex == nullptr || GetLastError() == ERROR_ALREADY_EXISTS) {
    std::fputs("running_copy: the mutex could not be taken\n", stderr);
    return 65;
  }
  std::puts("holding");
  std::fflush(stdout);
  while (std::fgetc(stdin) != EOF) {
  }
  CloseHandle(mutex);
  return 0;
}
