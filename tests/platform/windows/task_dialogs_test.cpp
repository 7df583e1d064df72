// The task dialogs under Wine (Xvfb): each runs on a thread of its own as
// the program runs it; the test finds its window by title, reads its
// controls and presses them as a person would.
#include <windows.h>
// The headers below need the types windows.h declares.
#include <commctrl.h>
#include <gtest/gtest.h>
#include <objbase.h>

#include <atomic>
#include <chrono>
#include <future>
#include <thread>
#include <vector>

#include "base/scope_guard.h"
#include "platform/windows/base/wide_text.h"
#include "platform/windows/missing_runtime_dialog.h"
#include "platform/windows/task_dialog_prompt.h"
#include "updates/schedule.h"
#include "webshell/backend.h"

namespace veskor::platform {
namespace {

// A snapshot of one child window, taken while the dialog is up. The text does not follow later
// changes, and the handle is good only as long as the dialog lives, so a list of these belongs to
// one showing.
struct Control {
  HWND window;
  std::wstring class_name;
  std::wstring text;
};

// The reported length leaves out the terminating null, hence the extra character; the second
// resize cuts the buffer to what was really copied. For "OK" the buffer is 3 long and the result
// 2; a window without text gives an empty string. Reading a window of another thread sends it a
// message, so that thread must be pumping messages.
std::wstring text_of(HWND window) {
  std::wstring text(GetWindowTextLengthW(window) + 1, L'\0');
  text.resize(GetWindowTextW(window, text.data(), static_cast<int>(text.size())));
  return text;
}

// Collects descendants at any depth, not just direct children, so a button nested inside a
// container window is found too. The callback cannot capture, so the vector travels through the
// LPARAM.
std::vector<Control> controls_of(HWND dialog) {
  std::vector<Control> controls;
  EnumChildWindows(
      dialog,
      [](HWND child, LPARAM found) {
        wchar_t class_name[64] = {};
        GetClassNameW(child, class_name, 64);
        reinterpret_cast<std::vector<Control>*>(found)->push_back({child, class_name, text_of(child)});
        // TRUE keeps the enumeration going; FALSE would end the list at this child.
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&controls));
  return controls;
}

// The visible top-level window of this process with this title, once it exists (at most a minute).
HWND wait_for_window(const std::wstring& title) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
  while (std::chrono::steady_clock::now() < deadline) {
    // Carries the wanted title in and the match out, since the callback gets a single LPARAM. It
    // is made anew for each pass, so no handle from an earlier pass is left in it.
    struct Search {
      const std::wstring* title;
      HWND found = nullptr;
    } search{&title};
    EnumWindows(
        [](HWND window, LPARAM data) {
          auto* s = reinterpret_cast<Search*>(data);
          DWORD process = 0;
          GetWindowThreadProcessId(window, &process);
          // The process check matters for a title as common as "Error", which another program may
          // show as well. The visibility check passes over a dialog that is created but not yet on
          // screen.
          if (process == GetCurrentProcessId() && IsWindowVisible(window) && text_of(window) == *s->title) {
            s->found = window;
            // Stopping early makes EnumWindows itself return FALSE, as a failure would, so the
            // outcome is read from search.found and not from the return value.
            return FALSE;
          }
          return TRUE;
        },
        reinterpret_cast<LPARAM>(&search));
    if (search.found) return search.found;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return nullptr;
}

// Matches the whole text exactly and returns the first hit, or null. The pointer leads into the
// caller's vector and dies with it.
const Control* find_control(const std::vector<Control>& controls, std::wstring_view text) {
  for (const auto& control : controls) {
    if (control.text == text) return &control;
  }
  return nullptr;
}

// Sends the dialog the WM_COMMAND a clicked button sends its parent. SendMessageW returns only
// after the dialog's thread has processed it.
void press(HWND dialog, const Control& button) {
  SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(button.window), BN_CLICKED),
               reinterpret_cast<LPARAM>(button.window));
}

enum class Way { FirstButton, SecondButton, CloseBox };

TEST(RestartPromptDialog, RestartNowIsTheOnlyYesAndEveryOtherWayOutIsLater) {
  webshell::MessageDialog prompt = updates::restart_prompt("0.3.1");
  const std::pair<Way, bool> cases[] = {{Way::FirstButton, true}, {Way::SecondButton, false}, {Way::CloseBox, false}};
  for (auto [way, expected] : cases) {
    SCOPED_TRACE(static_cast<int>(way));
    // The destructor of a future from std::async waits for its thread. The guard below is declared
    // later and so runs earlier, posting WM_CLOSE before that wait starts.
    auto answer = std::async(std::launch::async, [&] { return ask_with_task_dialog(prompt); });
    HWND dialog = wait_for_window(L"VESKOR update");
    ASSERT_TRUE(dialog) << "the prompt never showed";
    // A failed check must not leave the dialog (and the test) waiting.
    ScopeGuard close_left_over([dialog] { PostMessageW(dialog, WM_CLOSE, 0, 0); });
    EXPECT_EQ(GetWindow(dialog, GW_OWNER), nullptr);
    auto controls = controls_of(dialog);
    const Control* restart = find_control(controls, L"Restart now");
    const Control* later = find_control(controls, L"Later");
    // Fatal, because the switch below dereferences both pointers.
    ASSERT_TRUE(restart && later) << "the buttons are not labelled as asked";
    bool message_shown =
        std::ranges::any_of(controls, [&](const Control& c) { return c.text == to_wide(prompt.message); });
    EXPECT_TRUE(message_shown);
    switch (way) {
      case Way::FirstButton:
        press(dialog, *restart);
        break;
      case Way::SecondButton:
        press(dialog, *later);
        break;
      case Way::CloseBox:
        PostMessageW(dialog, WM_CLOSE, 0, 0);
        break;
    }
    // Checked before get(), which would block without limit if the dialog stayed open.
    ASSERT_EQ(answer.wait_for(std::chrono::minutes(1)), std::future_status::ready) << "the prompt did not close";
    EXPECT_EQ(answer.get(), expected);
  }
}

TEST(RestartPromptDialog, TheBackendAsksOnAThreadOfItsOwnAndBothButtonsAnswer) {
  auto backend = webshell::make_platform_backend();
  ASSERT_TRUE(backend) << backend.error();
  const std::pair<const wchar_t*, bool> cases[] = {{L"Restart now", true}, {L"Later", false}};
  for (auto [button, expected] : cases) {
    SCOPED_TRACE(from_wide(button));
    // Held by the dialog's thread too: a failed check may leave it answering late.
    auto answered = std::make_shared<std::promise<std::pair<bool, std::thread::id>>>();
    auto answer = answered->get_future();
    (*backend)->show_message_dialog(updates::restart_prompt("0.3.1"), [answered](bool restart_now) {
      // The thread id is taken inside the callback, as only there does it name the thread that
      // delivers the answer.
      answered->set_value({restart_now, std::this_thread::get_id()});
    });
    HWND dialog = wait_for_window(L"VESKOR update");
    ASSERT_TRUE(dialog) << "the prompt never showed";
    ScopeGuard close_left_over([dialog] { PostMessageW(dialog, WM_CLOSE, 0, 0); });
    auto controls = controls_of(dialog);
    const Control* pressed = find_control(controls, button);
    ASSERT_TRUE(pressed);
    press(dialog, *pressed);
    ASSERT_EQ(answer.wait_for(std::chrono::minutes(1)), std::future_status::ready) << "no answer";
    auto [restart_now, thread] = answer.get();
    EXPECT_EQ(restart_now, expected);
    EXPECT_NE(thread, std::this_thread::get_id());
  }
}

// The answer may start the installer or open an address through the shell,
// which wants a single-threaded apartment on the thread that calls it.
TEST(RestartPromptDialog, TheAnswerRunsInAnApartmentOfItsThread) {
  auto backend = webshell::make_platform_backend();
  ASSERT_TRUE(backend) << backend.error();
  auto answered = std::make_shared<std::promise<HRESULT>>();
  auto answer = answered->get_future();
  (*backend)->show_message_dialog(updates::restart_prompt("0.3.1"), [answered](bool) {
    // S_FALSE: the thread is in a single-threaded apartment already.
    HRESULT joined = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    // Each successful CoInitializeEx, S_FALSE included, needs its own CoUninitialize.
    if (SUCCEEDED(joined)) CoUninitialize();
    answered->set_value(joined);
  });
  HWND dialog = wait_for_window(L"VESKOR update");
  ASSERT_TRUE(dialog) << "the prompt never showed";
  PostMessageW(dialog, WM_CLOSE, 0, 0);
  ASSERT_EQ(answer.wait_for(std::chrono::minutes(1)), std::future_status::ready) << "no answer";
  // S_OK would mean that the probe itself had just created the apartment; an error would point to
  // a thread joined in the other mode.
  EXPECT_EQ(answer.get(), S_FALSE) << "the answer's thread had no apartment";
}

TEST(MissingRuntimeDialog, ShowsTheErrorAndItsLinkGoesToTheOpener) {
  std::vector<std::string> opened;
  // Atomic because the test reads it while the dialog's thread is still running. The opened list
  // needs no lock: it is read only after shown.get(), when that thread's work is finished.
  std::atomic<bool> closed = false;
  auto shown = std::async(std::launch::async, [&] {
    auto result = show_missing_runtime_dialog(nullptr, [&](const std::string& url) { opened.push_back(url); });
    closed = true;
    return result;
  });
  HWND dialog = wait_for_window(L"Error");
  ASSERT_TRUE(dialog) << "the dialog never showed";
  ScopeGuard close_left_over([dialog] { PostMessageW(dialog, WM_CLOSE, 0, 0); });
  auto controls = controls_of(dialog);
  const Control* link = nullptr;
  for (const auto& control : controls) {
    // Only the beginning is compared, since the same control's text goes on to hold the download
    // address.
    if (control.text.starts_with(L"Could not find the WebView2 Runtime.")) link = &control;
  }
  ASSERT_TRUE(link) << "no control holds the message";
  EXPECT_NE(link->text.find(to_wide(webview2_download_url)), std::wstring::npos) << "the link is missing";

  // A click on the link, as the link control reports it to the dialog.
  NMLINK click{};
  click.hdr.hwndFrom = link->window;
  click.hdr.idFrom = GetDlgCtrlID(link->window);
  click.hdr.code = NM_CLICK;
  std::wstring url = to_wide(webview2_download_url);
  // copy() adds no terminator; the zeroed struct supplies it, as the last character of szUrl is
  // left untouched.
  url.copy(click.item.szUrl, std::size(click.item.szUrl) - 1);
  SendMessageW(dialog, WM_NOTIFY, click.hdr.idFrom, reinterpret_cast<LPARAM>(&click));
  EXPECT_FALSE(closed) << "following the link closed the dialog";

  const Control* ok = find_control(controls, L"OK");
  ASSERT_TRUE(ok);
  press(dialog, *ok);
  ASSERT_EQ(shown.wait_for(std::chrono::minutes(1)), std::future_status::ready) << "the dialog did not close";
  EXPECT_TRUE(shown.get());
  // Comparing the whole list also catches a link opened twice or an address changed on the way.
  EXPECT_EQ(opened, std::vector<std::string>{webview2_download_url});
}

}  // namespace
}  // namespace veskor::platform
