#include "platform/windows/task_dialog_prompt.h"

#include <windows.h>
// The headers below need the types windows.h declares.
#include <commctrl.h>

#include "platform/windows/base/wide_text.h"

namespace veskor::platform {

namespace {

// Ids of our own, clear of IDOK, IDCANCEL and the other common ones.
constexpr int first_button_id = 1001;
constexpr int second_button_id = 1002;

}  // namespace

bool ask_with_task_dialog(const webshell::MessageDialog& dialog) {
  std::wstring title = to_wide(dialog.title);
  std::wstring message = to_wide(dialog.message);
  std::wstring first = to_wide(dialog.ok_label);
  std::wstring second = to_wide(dialog.cancel_label);
  const TASKDIALOG_BUTTON buttons[] = {{first_button_id, first.c_str()}, {second_button_id, second.c_str()}};

  TASKDIALOGCONFIG config{};
  config.cbSize = sizeof config;
  config.hwndParent = nullptr;
  // Closing the window is allowed, and answers like the second button.
  config.dwFlags = TDF_ALLOW_DIALOG_CANCELLATION;
  config.pszWindowTitle = title.c_str();
  config.pszMainIcon = TD_INFORMATION_ICON;
  config.pszContent = message.c_str();
  config.cButtons = static_cast<UINT>(std::size(buttons));
  config.pButtons = buttons;
  config.nDefaultButton = first_button_id;

  int chosen = 0;
  if (FAILED(TaskDialogIndirect(&config, &chosen, nullptr, nullptr))) return false;
  return chosen == first_button_id;
}

}  // namespace veskor::platform
