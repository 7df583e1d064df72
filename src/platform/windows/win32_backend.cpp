#include "platform/windows/win32_backend.h"

#include <shellapi.h>

#include <thread>

#include "base/utf16.h"

namespace veskor::platform {

struct Win32Backend::Window {
  Win32Backend* backend = nullptr;
  std::string label;
  HWND hwnd = nullptr;
  webshell::WindowDescription description;
  std::string url;
};

namespace {

constexpr wchar_t window_class[] = L"VeskorWindow";
constexpr wchar_t dispatcher_class[] = L"VeskorDispatcher";
constexpr UINT run_posted = WM_APP + 1;

std::unexpected<std::string> no_window(std::string_view label) {
  return std::unexpected("no window labelled '" + std::string(label) + "'");
}

LRESULT CALLBACK window_proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  auto* window = reinterpret_cast<Win32Backend::Window*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  switch (message) {
    case WM_NCCREATE: {
      auto* create = reinterpret_cast<CREATESTRUCTW*>(lparam);
      SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
      break;
    }
    case WM_GETMINMAXINFO:
      if (window) {
        auto* info = reinterpret_cast<MINMAXINFO*>(lparam);
        UINT dpi = GetDpiForWindow(hwnd);
        RECT frame{0, 0, static_cast<LONG>(window->description.min_inner_size.width * dpi / 96),
                   static_cast<LONG>(window->description.min_inner_size.height * dpi / 96)};
        AdjustWindowRectEx(&frame, WS_OVERLAPPEDWINDOW, FALSE, 0);
        info->ptMinTrackSize = {frame.right - frame.left, frame.bottom - frame.top};
        return 0;
      }
      break;
    case WM_DESTROY:
      if (window) {
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
        window->backend->window_destroyed(window->label);
      }
      return 0;
    default:
      break;
  }
  return DefWindowProcW(hwnd, message, wparam, lparam);
}

LRESULT CALLBACK dispatcher_proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == run_posted) {
    reinterpret_cast<Win32Backend*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA))->drain();
    return 0;
  }
  return DefWindowProcW(hwnd, message, wparam, lparam);
}

}  // namespace

Win32Backend::Win32Backend() {
  HINSTANCE instance = GetModuleHandleW(nullptr);
  WNDCLASSEXW windows{};
  windows.cbSize = sizeof(windows);
  windows.lpfnWndProc = window_proc;
  windows.hInstance = instance;
  windows.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
  windows.hIcon = LoadIconW(instance, MAKEINTRESOURCEW(32512));
  windows.lpszClassName = window_class;
  RegisterClassExW(&windows);

  WNDCLASSEXW dispatcher{};
  dispatcher.cbSize = sizeof(dispatcher);
  dispatcher.lpfnWndProc = dispatcher_proc;
  dispatcher.hInstance = instance;
  dispatcher.lpszClassName = dispatcher_class;
  RegisterClassExW(&dispatcher);
  dispatcher_ = CreateWindowExW(0, dispatcher_class, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, instance, nullptr);
  if (dispatcher_) SetWindowLongPtrW(dispatcher_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
}

Win32Backend::~Win32Backend() {
  {
    std::lock_guard lock(posted_mutex_);
    closed_ = true;
  }
  if (dispatcher_) DestroyWindow(dispatcher_);
}

bool Win32Backend::post(std::function<void()> task) {
  std::lock_guard lock(posted_mutex_);
  if (closed_ || !dispatcher_) return false;
  posted_.push_back(std::move(task));
  return PostMessageW(dispatcher_, run_posted, 0, 0) != 0;
}

void Win32Backend::drain() {
  for (;;) {
    std::function<void()> task;
    {
      std::lock_guard lock(posted_mutex_);
      if (posted_.empty()) return;
      task = std::move(posted_.front());
      posted_.pop_front();
    }
    task();
  }
}

int Win32Backend::run(std::function<void()> on_started) {
  if (!post(std::move(on_started))) return 1;
  MSG message;
  while (GetMessageW(&message, nullptr, 0, 0) > 0) {
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  std::lock_guard lock(posted_mutex_);
  closed_ = true;
  posted_.clear();
  return exit_code_;
}

void Win32Backend::exit(int code) {
  exit_code_ = code;
  PostQuitMessage(code);
}

void Win32Backend::window_destroyed(const std::string& label) {
  auto found = windows_.find(label);
  if (found == windows_.end()) return;
  auto window = std::move(found->second);
  windows_.erase(found);
  if (listener_) listener_->on_window_event(label, webshell::WindowEvent::Destroyed);
}

webshell::Status Win32Backend::create_window(webshell::WindowDescription description) {
  auto window = std::make_unique<Window>();
  window->backend = this;
  window->label = description.label;
  window->url = description.url;
  window->description = std::move(description);
  Window* raw = window.get();

  UINT dpi = GetDpiForSystem();
  RECT frame{0, 0, static_cast<LONG>(raw->description.inner_size.width * dpi / 96),
             static_cast<LONG>(raw->description.inner_size.height * dpi / 96)};
  AdjustWindowRectEx(&frame, WS_OVERLAPPEDWINDOW, FALSE, 0);
  int width = frame.right - frame.left;
  int height = frame.bottom - frame.top;
  int x = CW_USEDEFAULT, y = CW_USEDEFAULT;
  if (raw->description.centered) {
    x = (GetSystemMetrics(SM_CXSCREEN) - width) / 2;
    y = (GetSystemMetrics(SM_CYSCREEN) - height) / 2;
  }
  windows_.emplace(raw->label, std::move(window));
  HWND hwnd = CreateWindowExW(0, window_class, to_wide(raw->description.title).c_str(), WS_OVERLAPPEDWINDOW, x, y,
                              width, height, nullptr, nullptr, GetModuleHandleW(nullptr), raw);
  if (!hwnd) {
    windows_.erase(raw->label);
    return std::unexpected("CreateWindowExW failed (" + std::to_string(GetLastError()) + ")");
  }
  raw->hwnd = hwnd;
  if (raw->description.content_protected) {
    // Refused on systems without capture exclusion: the window is shown anyway.
    SetWindowDisplayAffinity(hwnd, 0x11 /* WDA_EXCLUDEFROMCAPTURE */);
  }
  ShowWindow(hwnd, SW_SHOW);
  SetForegroundWindow(hwnd);
  return {};
}

Win32Backend::Window* Win32Backend::find(std::string_view label) {
  auto found = windows_.find(label);
  return found == windows_.end() ? nullptr : found->second.get();
}

bool Win32Backend::has_window(std::string_view label) { return find(label) != nullptr; }

webshell::Status Win32Backend::set_min_inner_size(std::string_view label, webshell::LogicalSize size) {
  Window* window = find(label);
  if (!window) return no_window(label);
  window->description.min_inner_size = size;
  return {};
}

webshell::Status Win32Backend::show(std::string_view label) {
  Window* window = find(label);
  if (!window) return no_window(label);
  ShowWindow(window->hwnd, SW_SHOW);
  return {};
}

webshell::Status Win32Backend::unminimize(std::string_view label) {
  Window* window = find(label);
  if (!window) return no_window(label);
  if (IsIconic(window->hwnd)) ShowWindow(window->hwnd, SW_RESTORE);
  return {};
}

webshell::Status Win32Backend::set_focus(std::string_view label) {
  Window* window = find(label);
  if (!window) return no_window(label);
  SetForegroundWindow(window->hwnd);
  SetFocus(window->hwnd);
  return {};
}

webshell::Status Win32Backend::navigate(std::string_view label, const std::string& url) {
  Window* window = find(label);
  if (!window) return no_window(label);
  window->url = url;
  return {};
}

std::expected<std::string, std::string> Win32Backend::current_url(std::string_view label) {
  Window* window = find(label);
  if (!window) return no_window(label);
  return window->url;
}

std::expected<webshell::WindowGeometry, std::string> Win32Backend::geometry(std::string_view label) {
  Window* window = find(label);
  if (!window) return no_window(label);
  WINDOWPLACEMENT placement{};
  placement.length = sizeof(placement);
  GetWindowPlacement(window->hwnd, &placement);
  RECT client{};
  GetClientRect(window->hwnd, &client);
  webshell::WindowGeometry geometry;
  geometry.width = static_cast<std::uint32_t>(client.right - client.left);
  geometry.height = static_cast<std::uint32_t>(client.bottom - client.top);
  geometry.x = placement.rcNormalPosition.left;
  geometry.y = placement.rcNormalPosition.top;
  geometry.prev_x = geometry.x;
  geometry.prev_y = geometry.y;
  geometry.maximized = placement.showCmd == SW_SHOWMAXIMIZED;
  geometry.visible = IsWindowVisible(window->hwnd) != 0;
  return geometry;
}

webshell::Status Win32Backend::set_geometry(std::string_view label, const webshell::WindowGeometry& geometry) {
  Window* window = find(label);
  if (!window) return no_window(label);
  RECT frame{0, 0, static_cast<LONG>(geometry.width), static_cast<LONG>(geometry.height)};
  AdjustWindowRectEx(&frame, WS_OVERLAPPEDWINDOW, FALSE, 0);
  SetWindowPos(window->hwnd, nullptr, geometry.x, geometry.y, frame.right - frame.left, frame.bottom - frame.top,
               SWP_NOZORDER | SWP_NOACTIVATE);
  if (geometry.maximized) ShowWindow(window->hwnd, SW_MAXIMIZE);
  return {};
}

std::vector<std::string> Win32Backend::window_labels() {
  std::vector<std::string> labels;
  for (const auto& [label, window] : windows_) labels.push_back(label);
  return labels;
}

std::expected<std::string, std::string> Win32Backend::engine_version() {
  return std::unexpected(std::string("the browser engine loader is not available"));
}

webshell::Status Win32Backend::open_with_system(const std::string& url) {
  auto result =
      reinterpret_cast<INT_PTR>(ShellExecuteW(nullptr, L"open", to_wide(url).c_str(), nullptr, nullptr, SW_SHOWNORMAL));
  if (result <= 32) return std::unexpected("ShellExecuteW failed (" + std::to_string(result) + ")");
  return {};
}

void Win32Backend::show_message_dialog(webshell::MessageDialog dialog, std::function<void(bool)> answered) {
  // The dialog runs on its own thread so the main window stays usable.
  std::thread([dialog = std::move(dialog), answered = std::move(answered)] {
    int choice = MessageBoxW(nullptr, to_wide(dialog.message).c_str(), to_wide(dialog.title).c_str(),
                             MB_OKCANCEL | MB_ICONINFORMATION);
    answered(choice == IDOK);
  }).detach();
}

}  // namespace veskor::platform

namespace veskor::webshell {
std::expected<std::unique_ptr<Backend>, std::string> make_platform_backend() {
  return std::make_unique<platform::Win32Backend>();
}
}  // namespace veskor::webshell
