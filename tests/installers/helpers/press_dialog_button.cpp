// Presses a button of a task dialog as a user would, from outside: waits
// (bounded) for a visible top-level window with the title, then clicks the
// button with that id.
//   press_dialog_button <window title> <button id> <seconds to wait>
// Prints "pressed" once the click is sent; 1 when no such window came.
#include <windows.h>
// commctrl.h needs the types windows.h declares.
#include <commctrl.h>

#include <cstdio>
#include <cwchar>
#include <string>

namespace {

HWND find_visible_window(const std::wstring& title) {
  struct Search {
    const std::wstring* title;
    HWND found = nullptr;
  } search{&title};
  EnumWindows(
      [](HWND window, LPARAM data) {
        auto* s = reinterpret_cast<Search*>(data);
        wchar_t text[256] = {};
        if (!IsWindowVisible(window) || !GetWindowTextW(window, text, 256) || *s->title != text) return TRUE;
        s->found = window;
        return FALSE;
      },
      reinterpret_cast<LPARAM>(&search));
  return search.found;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc != 4) {
    std::fputs("usage: press_dialog_button <window title> <button id> <seconds to wait>\n", stderr);
    return 64;
  }
  const std::wstring title = argv[1];
  const auto button = static_cast<WPARAM>(std::wcstol(argv[2], nullptr, 10));
  // No event tells another process that a window appeared: looked for again
  // and again, within the bound.
  const ULONGLONG deadline = GetTickCount64() + 1000ULL * std::wcstoul(argv[3], nullptr, 10);
  while (GetTickCount64() < deadline) {
    if (HWND dialog = find_visible_window(title)) {
      SendMessageW(dialog, TDM_CLICK_BUTTON, button, 0);
      std::puts("pressed");
      return 0;
    }
    Sleep(50);
  }
  std::fputs("press_dialog_button: no such window came\n", stderr);
  return 1;
}
