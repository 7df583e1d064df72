#include "platform/windows/win32_window.h"

#include "base/utf16.h"

namespace veskor::platform {
namespace {

constexpr wchar_t window_class[] = L"VeskorWindow";

}  // namespace

void Win32Window::register_class(HINSTANCE instance) {
  WNDCLASSEXW windows{};
  windows.cbSize = sizeof(windows);
  windows.lpfnWndProc = window_proc;
  windows.hInstance = instance;
  windows.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
  windows.hIcon = LoadIconW(instance, MAKEINTRESOURCEW(32512));
  windows.lpszClassName = window_class;
  RegisterClassExW(&windows);
}

Win32Window::Win32Window(MadeByCreate, webshell::WindowDescription description, webshell::WindowEvents& events)
    : description_(std::move(description)), events_(events) {}

std::expected<std::unique_ptr<Win32Window>, std::string> Win32Window::create(webshell::WindowDescription description,
                                                                             webshell::WindowEvents& events,
                                                                             const WindowContext& context) {
  auto window = std::make_unique<Win32Window>(MadeByCreate{}, std::move(description), events);
  const webshell::WindowDescription& made = window->description_;
  // Sizes are logical pixels: scaled by the screen's factor.
  UINT dpi = GetDpiForSystem();
  RECT frame{0, 0, static_cast<LONG>(made.inner_size.width * dpi / 96),
             static_cast<LONG>(made.inner_size.height * dpi / 96)};
  AdjustWindowRectEx(&frame, WS_OVERLAPPEDWINDOW, FALSE, 0);
  int width = frame.right - frame.left;
  int height = frame.bottom - frame.top;
  int x = CW_USEDEFAULT, y = CW_USEDEFAULT;
  if (made.centered) {
    x = (GetSystemMetrics(SM_CXSCREEN) - width) / 2;
    y = (GetSystemMetrics(SM_CYSCREEN) - height) / 2;
  }
  HWND hwnd = CreateWindowExW(0, window_class, to_wide(made.title).c_str(), WS_OVERLAPPEDWINDOW, x, y, width, height,
                              nullptr, nullptr, GetModuleHandleW(nullptr), window.get());
  if (!hwnd) return std::unexpected("CreateWindowExW failed (" + std::to_string(GetLastError()) + ")");
  window->hwnd_ = hwnd;
  if (made.content_protected) {
    // Refused on systems without capture exclusion: the window is shown anyway.
    SetWindowDisplayAffinity(hwnd, 0x11 /* WDA_EXCLUDEFROMCAPTURE */);
  }
  window->view_ = std::make_shared<WebView2View>(hwnd, made, events, context.view);
  ShowWindow(hwnd, SW_SHOW);
  SetForegroundWindow(hwnd);
  context.environment->when_ready(
      [weak = std::weak_ptr<WebView2View>(window->view_), hwnd, shown = context.on_view_shown,
       failed = context.on_view_failed](std::expected<WebView2Environment::Environment, std::string> environment) {
        auto view = weak.lock();
        if (!view) return;
        if (!environment) return failed(hwnd, environment.error());
        view->create(std::move(*environment), shown, [hwnd, failed](const std::string& error) { failed(hwnd, error); });
      });
  return window;
}

void Win32Window::report(webshell::WindowEvent event) { events_.on_event(event); }

Win32Window::~Win32Window() {
  if (view_) view_->close();
  if (!hwnd_) return;
  // Unhooked first: the window is taken down, not reported gone.
  SetWindowLongPtrW(hwnd_, GWLP_USERDATA, 0);
  DestroyWindow(hwnd_);
}

LRESULT CALLBACK Win32Window::window_proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  auto* window = reinterpret_cast<Win32Window*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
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
        RECT frame{0, 0, static_cast<LONG>(window->description_.min_inner_size.width * dpi / 96),
                   static_cast<LONG>(window->description_.min_inner_size.height * dpi / 96)};
        AdjustWindowRectEx(&frame, WS_OVERLAPPEDWINDOW, FALSE, 0);
        info->ptMinTrackSize = {frame.right - frame.left, frame.bottom - frame.top};
        return 0;
      }
      break;
    case WM_SIZE:
      if (window && window->view_) {
        RECT client{};
        GetClientRect(hwnd, &client);
        window->view_->fit(client);
      }
      if (window) window->report(webshell::WindowEvent::Resized);
      return 0;
    case WM_MOVE:
      if (window && window->view_) window->view_->parent_moved();
      if (window) window->report(webshell::WindowEvent::Moved);
      return 0;
    case WM_SETFOCUS:
      if (window && window->view_) window->view_->focus();
      if (window) window->report(webshell::WindowEvent::Focused);
      return 0;
    case WM_DPICHANGED: {
      const auto* suggested = reinterpret_cast<const RECT*>(lparam);
      SetWindowPos(hwnd, nullptr, suggested->left, suggested->top, suggested->right - suggested->left,
                   suggested->bottom - suggested->top, SWP_NOZORDER | SWP_NOACTIVATE);
      return 0;
    }
    case WM_CLOSE:
      // Reported while the window is whole; the default then destroys it.
      if (window) window->report(webshell::WindowEvent::CloseRequested);
      break;
    case WM_DESTROY:
      if (window) {
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
        window->hwnd_ = nullptr;
        if (window->view_) window->view_->close();
        window->events_.on_event(webshell::WindowEvent::Destroyed);
      }
      return 0;
    default:
      break;
  }
  return DefWindowProcW(hwnd, message, wparam, lparam);
}

webshell::Status Win32Window::navigate(const std::string& url) { return view_->navigate(url); }

std::expected<std::string, std::string> Win32Window::current_url() { return view_->current_url(); }

std::expected<webshell::WindowGeometry, std::string> Win32Window::geometry() {
  WINDOWPLACEMENT placement{};
  placement.length = sizeof(placement);
  GetWindowPlacement(hwnd_, &placement);
  RECT client{};
  GetClientRect(hwnd_, &client);
  webshell::WindowGeometry geometry;
  geometry.width = static_cast<std::uint32_t>(client.right - client.left);
  geometry.height = static_cast<std::uint32_t>(client.bottom - client.top);
  geometry.x = placement.rcNormalPosition.left;
  geometry.y = placement.rcNormalPosition.top;
  geometry.prev_x = geometry.x;
  geometry.prev_y = geometry.y;
  geometry.maximized = placement.showCmd == SW_SHOWMAXIMIZED;
  geometry.visible = IsWindowVisible(hwnd_) != 0;
  return geometry;
}

webshell::Status Win32Window::set_geometry(const webshell::WindowGeometry& geometry) {
  RECT frame{0, 0, static_cast<LONG>(geometry.width), static_cast<LONG>(geometry.height)};
  AdjustWindowRectEx(&frame, WS_OVERLAPPEDWINDOW, FALSE, 0);
  SetWindowPos(hwnd_, nullptr, geometry.x, geometry.y, frame.right - frame.left, frame.bottom - frame.top,
               SWP_NOZORDER | SWP_NOACTIVATE);
  if (geometry.maximized) ShowWindow(hwnd_, SW_MAXIMIZE);
  return {};
}

webshell::Status Win32Window::set_min_inner_size(webshell::LogicalSize size) {
  description_.min_inner_size = size;
  return {};
}

webshell::Status Win32Window::show() {
  ShowWindow(hwnd_, SW_SHOW);
  return {};
}

webshell::Status Win32Window::unminimize() {
  if (IsIconic(hwnd_)) ShowWindow(hwnd_, SW_RESTORE);
  return {};
}

webshell::Status Win32Window::focus() {
  SetForegroundWindow(hwnd_);
  SetFocus(hwnd_);
  return {};
}

webshell::Status Win32Window::close() {
  // Goes the way of the close button, from the message loop.
  if (!PostMessageW(hwnd_, WM_CLOSE, 0, 0)) {
    return std::unexpected("PostMessageW failed (" + std::to_string(GetLastError()) + ")");
  }
  return {};
}

}  // namespace veskor::platform
