// Presses a button of a classic dialog (a message box, an installer's
// window) as a user would, from outside: waits (bounded) for a visible
// top-level window with the title that has that button enabled, then
// clicks it. The button decides between windows of the same title.
//   press_button <window title> <button id> <seconds to wait>
// Prints "pressed" once the click is sent; 1 when no such window came.
#include <windows.h>

#include <cstdio>
#include <cwchar>
#include <string>

namespace {

HWND find_button(const std::wstring& title, int id) {
  struct Search {
    const std::wstring* title;
    int id;
    HWND found = nullptr;
  } search{&title, id};
  EnumWindows(
      [](HWND window, LPARAM data) {
        auto* s = reinterpret_cast<Search*>(data);
        wchar_t text[256] = {};
        if (!IsWindowVisible(window) || !GetWindowTextW(window, text, 256) || *s->title != text) return TRUE;
        HWND button = GetDlgItem(window, s->id);
        if (!button || !IsWindowVisible(button) || !IsWindowEnabled(button)) return TRUE;
        s->found = button;
        return FALSE;
      },
      reinterpret_cast<LPARAM>(&search));
  return search.found;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc != 4) {
    std::fputs("usage: press_button <window title> <button id> <seconds to wait>\n", stderr);
    return 64;
  }
  const std::wstring title = argv[1];
  const int id = static_cast<int>(std::wcstol(argv[2], nullptr, 10));
  // No event tells another process that a window appeared: looked for again
  // and again, within the bound.
  const ULONGLONG deadline = GetTickCount64() + 1000ULL * std::wcstoul(argv[3], nullptr, 10);
  while (GetTickCount64() < deadline) {
    if (HWND button = find_button(title, id)) {
      // What a click on the button tells its dialog.
      PostMessageW(GetParent(button), WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(button));
      std::puts("pressed");
      return 0;
    }
    Sleep(50);
  }
  std::fputs("press_button: no such window came\n", stderr);
  return 1;
}
