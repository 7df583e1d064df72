// Single instance on Windows: the first copy owns a named mutex and a hidden
// window; a later copy finds the window by class and title and hands its
// command line over in a WM_COPYDATA message. Another account's program in
// the same desktop session can find and message windows too, so both ends
// deal only with processes of their own user.
#include <windows.h>

#include "platform/windows/base/wide_text.h"
#include "platform/windows/process_user.h"
#include "shell/handoff_frame.h"
#include "shell/single_instance_transport.h"

namespace veskor::shell {
namespace {

struct HandleCloser {
  void operator()(HANDLE handle) const {
    if (handle) CloseHandle(handle);
  }
};
using UniqueHandle = std::unique_ptr<void, HandleCloser>;

LRESULT CALLBACK handoff_window_proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_CREATE: {
      auto* create = reinterpret_cast<CREATESTRUCTW*>(lparam);
      SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
      return 0;
    }
    case WM_DESTROY:
      SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
      return 0;
    case WM_COPYDATA: {
      auto* receive = reinterpret_cast<HandoffReceiver*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
      auto* data = reinterpret_cast<const COPYDATASTRUCT*>(lparam);
      // The sender names its window in wparam: one of another user, or none,
      // is not a copy of ours; a command line is far below the cap.
      auto sender = reinterpret_cast<HWND>(wparam);
      if (!data || data->cbData > max_handoff_payload || !platform::window_runs_as_this_user(sender)) return FALSE;
      if (receive && (data->cbData == 0 || data->lpData)) {
        std::string payload(static_cast<const char*>(data->lpData), data->cbData);
        (*receive)(static_cast<std::uint64_t>(data->dwData), std::move(payload));
      }
      return TRUE;
    }
    default:
      return DefWindowProcW(hwnd, message, wparam, lparam);
  }
}

class CopyDataTransport final : public SingleInstanceTransport {
 public:
  explicit CopyDataTransport(const SingleInstanceNames& names)
      : mutex_name_(to_wide(names.claim)),
        class_name_(to_wide(names.window_class)),
        window_title_(to_wide(names.listener)) {}

  ~CopyDataTransport() override {
    if (window_) DestroyWindow(window_);
    if (sender_) DestroyWindow(sender_);
  }

  std::expected<bool, std::string> claim() override {
    mutex_.reset(CreateMutexW(nullptr, TRUE, mutex_name_.c_str()));
    DWORD error = GetLastError();
    // The mutex exists and keeps this copy out: a copy that runs elevated,
    // or as another user, made it. That copy runs: this one hands over.
    if (!mutex_ && error == ERROR_ACCESS_DENIED) return false;
    if (!mutex_) return std::unexpected("CreateMutexW failed (" + std::to_string(error) + ")");
    return error != ERROR_ALREADY_EXISTS;
  }

  std::expected<void, std::string> listen(HandoffReceiver receive) override {
    receive_ = std::make_unique<HandoffReceiver>(std::move(receive));
    HINSTANCE instance = GetModuleHandleW(nullptr);
    WNDCLASSEXW window_class{};
    window_class.cbSize = sizeof window_class;
    window_class.lpfnWndProc = handoff_window_proc;
    window_class.hInstance = instance;
    window_class.lpszClassName = class_name_.c_str();
    RegisterClassExW(&window_class);
    window_ =
        CreateWindowExW(WS_EX_NOACTIVATE | WS_EX_LAYERED | WS_EX_TOOLWINDOW | WS_EX_TRANSPARENT, class_name_.c_str(),
                        window_title_.c_str(), 0, 0, 0, 0, 0, nullptr, nullptr, instance, receive_.get());
    if (!window_) return std::unexpected("CreateWindowExW failed (" + std::to_string(GetLastError()) + ")");
    SetWindowLongPtrW(window_, GWL_STYLE, static_cast<LONG_PTR>(WS_POPUP | WS_VISIBLE));
    return {};
  }

  bool find_first() override {
    // A window of that name in another user's program is not our first copy.
    HWND found = FindWindowW(class_name_.c_str(), window_title_.c_str());
    found_ = platform::window_runs_as_this_user(found) ? found : nullptr;
    return found_ != nullptr;
  }

  void send(std::uint64_t kind, std::string_view payload, std::chrono::milliseconds limit) override {
    if (!found_ && !find_first()) return;
    if (payload.size() > max_handoff_payload) return;
    // The receiver learns from this window whose process sends.
    if (!sender_) {
      sender_ =
          CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, GetModuleHandleW(nullptr), nullptr);
    }
    DWORD process = 0;
    GetWindowThreadProcessId(found_, &process);
    if (process != 0) AllowSetForegroundWindow(process);
    COPYDATASTRUCT data{};
    data.dwData = static_cast<ULONG_PTR>(kind);
    data.cbData = static_cast<DWORD>(payload.size());
    data.lpData = const_cast<char*>(payload.data());
    DWORD_PTR result = 0;
    SendMessageTimeoutW(found_, WM_COPYDATA, reinterpret_cast<WPARAM>(sender_), reinterpret_cast<LPARAM>(&data),
                        SMTO_NORMAL, static_cast<UINT>(limit.count()), &result);
  }

 private:
  std::wstring mutex_name_;
  std::wstring class_name_;
  std::wstring window_title_;
  UniqueHandle mutex_;
  std::unique_ptr<HandoffReceiver> receive_;
  HWND window_ = nullptr;
  HWND found_ = nullptr;
  HWND sender_ = nullptr;  // second copy: names this process to the receiver
};

}  // namespace

std::unique_ptr<SingleInstanceTransport> make_system_single_instance_transport(const SingleInstanceNames& names) {
  return std::make_unique<CopyDataTransport>(names);
}

}  // namespace veskor::shell
