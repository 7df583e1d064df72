#include "platform/windows/win32_window.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/windows/base/wide_text.h"

namespace veskor::platform {
namespace {

constexpr wchar_t window_class[] = L"VeskorWindow";
constexpr DWORD window_style = WS_OVERLAPPEDWINDOW;

// The program's sizes are logical pixels (96 per inch).
LONG physical(double logical, UINT dpi) { return static_cast<LONG>(std::lround(logical * dpi / 96.0)); }

// The outer size of a window whose client area is `width` x `height`
// physical pixels, with the frame drawn for `dpi`.
SIZE outer_size(LONG width, LONG height, UINT dpi) {
  RECT frame{0, 0, width, height};
  AdjustWindowRectExForDpi(&frame, window_style, FALSE, 0, dpi);
  return {frame.right - frame.left, frame.bottom - frame.top};
}

BOOL CALLBACK add_work_area(HMONITOR monitor, HDC, LPRECT, LPARAM data) {
  MONITORINFO info{};
  info.cbSize = sizeof(info);
  if (GetMonitorInfoW(monitor, &info)) {
    const RECT& work = info.rcWork;
    reinterpret_cast<std::vector<webshell::ScreenRect>*>(data)->push_back(
        {work.left, work.top, work.right - work.left, work.bottom - work.top});
  }
  return TRUE;
}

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
  // Made where the system puts new windows, then sized: sizes are logical
  // pixels, scaled by the factor of the monitor the window is on.
  HWND hwnd = CreateWindowExW(0, window_class, to_wide(made.title).c_str(), window_style, CW_USEDEFAULT, CW_USEDEFAULT,
                              CW_USEDEFAULT, CW_USEDEFAULT, nullptr, nullptr, GetModuleHandleW(nullptr), window.get());
  if (!hwnd) return std::unexpected("CreateWindowExW failed (" + std::to_string(GetLastError()) + ")");
  UINT dpi = GetDpiForWindow(hwnd);
  SIZE outer = outer_size(physical(made.inner_size.width, dpi), physical(made.inner_size.height, dpi), dpi);
  RECT placed{};
  GetWindowRect(hwnd, &placed);
  if (made.centered) {
    MONITORINFO monitor{};
    monitor.cbSize = sizeof(monitor);
    GetMonitorInfoW(MonitorFromWindow(hwnd, MONITOR_DEFAULTTONEAREST), &monitor);
    placed.left = monitor.rcWork.left + (monitor.rcWork.right - monitor.rcWork.left - outer.cx) / 2;
    placed.top = monitor.rcWork.top + (monitor.rcWork.bottom - monitor.rcWork.top - outer.cy) / 2;
  }
  SetWindowPos(hwnd, nullptr, placed.left, placed.top, outer.cx, outer.cy, SWP_NOZORDER | SWP_NOACTIVATE);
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
        // Asked again after each move: the minimum follows the monitor's factor.
        UINT dpi = GetDpiForWindow(hwnd);
        const webshell::LogicalSize& min = window->description_.min_inner_size;
        SIZE outer = outer_size(physical(min.width, dpi), physical(min.height, dpi), dpi);
        info->ptMinTrackSize = {outer.cx, outer.cy};
        return 0;
      }
      break;
    case WM_SIZE:
      // Minimizing keeps what the window returns to.
      if (window && wparam != SIZE_MINIMIZED) window->restores_maximized_ = wparam == SIZE_MAXIMIZED;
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
      // The system's rectangle keeps the window's logical size on the new
      // monitor and the cursor on the same spot of the frame.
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
  if (!GetWindowPlacement(hwnd_, &placement)) {
    return std::unexpected("GetWindowPlacement failed (" + std::to_string(GetLastError()) + ")");
  }
  bool minimized = IsIconic(hwnd_) != 0;
  bool maximized = IsZoomed(hwnd_) != 0;
  webshell::WindowGeometry geometry;
  if (!minimized && !maximized) {
    // The window is its normal rectangle, in screen coordinates.
    RECT frame{};
    RECT client{};
    GetWindowRect(hwnd_, &frame);
    GetClientRect(hwnd_, &client);
    geometry.x = frame.left;
    geometry.y = frame.top;
    geometry.width = static_cast<std::uint32_t>(client.right - client.left);
    geometry.height = static_cast<std::uint32_t>(client.bottom - client.top);
  } else {
    // The normal rectangle is kept in workspace coordinates, which start at
    // the work area of the window's monitor (after a task bar at the top or
    // left), and with the frame.
    RECT normal = placement.rcNormalPosition;
    MONITORINFO monitor{};
    monitor.cbSize = sizeof(monitor);
    if (GetMonitorInfoW(MonitorFromWindow(hwnd_, MONITOR_DEFAULTTOPRIMARY), &monitor)) {
      OffsetRect(&normal, monitor.rcWork.left - monitor.rcMonitor.left, monitor.rcWork.top - monitor.rcMonitor.top);
    }
    SIZE frame = outer_size(0, 0, GetDpiForWindow(hwnd_));
    geometry.x = normal.left;
    geometry.y = normal.top;
    geometry.width = static_cast<std::uint32_t>(std::max<LONG>(0, normal.right - normal.left - frame.cx));
    geometry.height = static_cast<std::uint32_t>(std::max<LONG>(0, normal.bottom - normal.top - frame.cy));
    // Wine leaves WPF_RESTORETOMAXIMIZED out: the window's own note counts too.
    maximized = maximized || (placement.flags & WPF_RESTORETOMAXIMIZED) != 0 || restores_maximized_;
  }
  geometry.prev_x = geometry.x;
  geometry.prev_y = geometry.y;
  geometry.maximized = maximized;
  geometry.visible = IsWindowVisible(hwnd_) != 0;
  return geometry;
}

webshell::Status Win32Window::set_geometry(const webshell::WindowGeometry& geometry) {
  // Moved first: the size is scaled for the monitor the window lands on,
  // which may answer with WM_DPICHANGED.
  SetWindowPos(hwnd_, nullptr, geometry.x, geometry.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  SIZE outer =
      outer_size(static_cast<LONG>(geometry.width), static_cast<LONG>(geometry.height), GetDpiForWindow(hwnd_));
  SetWindowPos(hwnd_, nullptr, geometry.x, geometry.y, outer.cx, outer.cy, SWP_NOZORDER | SWP_NOACTIVATE);
  // Maximized over the normal rectangle, which it comes back to.
  if (geometry.maximized) ShowWindow(hwnd_, SW_MAXIMIZE);
  return {};
}

std::expected<webshell::PlacementBounds, std::string> Win32Window::placement_bounds() {
  webshell::PlacementBounds bounds;
  EnumDisplayMonitors(nullptr, nullptr, add_work_area, reinterpret_cast<LPARAM>(&bounds.work_areas));
  UINT dpi = GetDpiForWindow(hwnd_);
  SIZE frame = outer_size(0, 0, dpi);
  bounds.frame_width = frame.cx;
  bounds.frame_height = frame.cy;
  bounds.min_width = static_cast<std::uint32_t>(physical(description_.min_inner_size.width, dpi));
  bounds.min_height = static_cast<std::uint32_t>(physical(description_.min_inner_size.height, dpi));
  return bounds;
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
