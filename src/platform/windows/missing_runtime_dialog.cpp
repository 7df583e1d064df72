/*
 * Shows a blocking task dialog about the missing WebView2 Runtime, with a download link. While it
 * is open, Windows calls on_notification, which finds the caller's opener through a pointer stored
 * in the dialog's configuration and hands it the clicked address.
 */
#include "platform/windows/missing_runtime_dialog.h"

// The headers below need the types windows.h declares.
#include <commctrl.h>

#include <cstdio>

#include "platform/windows/base/wide_text.h"

namespace veskor::platform {

namespace {

// `reference` is the lpCallbackData set below. Returning S_OK after a link click keeps the dialog
// open.
HRESULT CALLBACK on_notification(HWND, UINT notification, WPARAM, LPARAM lparam, LONG_PTR reference) {
  if (notification == TDN_HYPERLINK_CLICKED && lparam) {
    const auto& open_link = *reinterpret_cast<const LinkOpener*>(reference);
    // Nothing may be thrown back into the dialog's message loop; the opener
    // reports nothing the person could act on here.
    try {
      // With an empty opener a click does nothing, since calling an empty std::function would
      // throw.
      if (open_link) open_link(from_wide(reinterpret_cast<const wchar_t*>(lparam)));
    } catch (...) {
    }
  }
  return S_OK;
}

}  // namespace

std::expected<void, std::string> show_missing_runtime_dialog(HWND owner, LinkOpener open_link) {
  std::wstring content =
      L"Could not find the WebView2 Runtime. VESKOR needs it to show its windows.\n\nInstall it from "
      L"<a href=\"" +
      to_wide(webview2_download_url) + L"\">Microsoft's WebView2 download page</a>, then start VESKOR again.";
  TASKDIALOGCONFIG config{};
  config.cbSize = sizeof config;
  config.hwndParent = owner;
  // Without the hyperlink flag the anchor markup would appear as plain text. The cancellation flag
  // lets Escape and the close button end the dialog.
  config.dwFlags = TDF_ENABLE_HYPERLINKS | TDF_ALLOW_DIALOG_CANCELLATION;
  config.pszWindowTitle = L"Error";
  config.pszMainIcon = TD_ERROR_ICON;
  config.pszContent = content.c_str();
  config.dwCommonButtons = TDCBF_OK_BUTTON;
  config.pfCallback = on_notification;
  // The address of the parameter stays valid because TaskDialogIndirect returns only after the
  // dialog has closed.
  config.lpCallbackData = reinterpret_cast<LONG_PTR>(&open_link);

  HRESULT result = TaskDialogIndirect(&config, nullptr, nullptr, nullptr);
  if (FAILED(result)) {
    // Eight hex digits and the terminating null take 9 of the 16 characters; E_INVALIDARG, for
    // example, prints as 80070057.
    char code[16];
    std::snprintf(code, sizeof code, "%08lx", static_cast<unsigned long>(result));
    return std::unexpected(std::string("TaskDialogIndirect failed (0x") + code + ")");
  }
  return {};
}

}  // namespace veskor::platform
