// Stands in for an installer: writes the command line it was started with
// (UTF-16, as GetCommandLineW gives it) to the file named by
// %VESKOR_COMMAND_LINE_RECORD%, written whole and then moved into place.
#include <windows.h>

#include <string>

int wmain() {
  wchar_t record[MAX_PATH * 4];
  DWORD length = GetEnvironmentVariableW(L"VESKOR_COMMAND_LINE_RECORD", record, MAX_PATH * 4);
  if (length == 0 || length >= MAX_PATH * 4) return 2;
  std::wstring partial = std::wstring(record) + L".tmp";
  HANDLE file = CreateFileW(partial.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return 3;
  const wchar_t* line = GetCommandLineW();
  DWORD written = 0;
  BOOL ok = WriteFile(file, line, static_cast<DWORD>(wcslen(line) * sizeof(wchar_t)), &written, nullptr);
  CloseHandle(file);
  if (!ok || !MoveFileExW(partial.c_str(), record, MOVEFILE_REPLACE_EXISTING)) return 4;
  return 0;
}
