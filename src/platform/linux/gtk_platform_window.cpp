/*
 * Implements a shell window as a GTK top-level window around one webview. The state sits in
 * shared_, whose address is the data of the signal handlers, so it must not move while they are
 * connected. Window signals refresh last_geometry, and geometry() answers from that cache without
 * asking GTK. The window ends either by GTK's destroy signal or by the destructor; both disconnect
 * the handlers first, and only the signal's way reports Destroyed.
 */
#include "platform/linux/gtk_platform_window.h"

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <algorithm>

namespace veskor::platform {
namespace {

// `normal` is what the window last read while neither maximized, tiled,
// fullscreen nor minimized: its size and place are kept meanwhile, as the
// rectangle the window returns to.
webshell::WindowGeometry read_geometry(GtkWidget* widget, const webshell::WindowGeometry& normal) {
  GtkWindow* window = GTK_WINDOW(widget);
  GdkWindow* gdk = gtk_widget_get_window(widget);
  // A widget that is not yet realized has no GdkWindow; its state then counts as normal.
  GdkWindowState state = gdk ? gdk_window_get_state(gdk) : GdkWindowState{};
  webshell::WindowGeometry geometry = normal;
  constexpr int away_from_normal =
      GDK_WINDOW_STATE_MAXIMIZED | GDK_WINDOW_STATE_FULLSCREEN | GDK_WINDOW_STATE_ICONIFIED | GDK_WINDOW_STATE_TILED;
  // A window of 800 by 600 that is then maximized skips this block and goes on reporting 800 by
  // 600.
  if (!(state & away_from_normal)) {
    int scale = gtk_widget_get_scale_factor(widget);
    int x = 0, y = 0, width = 0, height = 0;
    gtk_window_get_position(window, &x, &y);
    gtk_window_get_size(window, &width, &height);
    // GTK counts in scaled units and the shell in physical pixels: at scale 2, a width of 800 is
    // reported as 1600.
    geometry.x = x * scale;
    geometry.y = y * scale;
    geometry.width = static_cast<std::uint32_t>(width * scale);
    geometry.height = static_cast<std::uint32_t>(height * scale);
  }
  geometry.prev_x = geometry.x;
  geometry.prev_y = geometry.y;
  // Minimized, the window keeps the flag it had.
  if (!(state & GDK_WINDOW_STATE_ICONIFIED)) geometry.maximized = gtk_window_is_maximized(window);
  geometry.visible = gtk_widget_get_visible(widget);
  geometry.decorated = gtk_window_get_decorated(window);
  geometry.fullscreen = (state & GDK_WINDOW_STATE_FULLSCREEN) != 0;
  return geometry;
}

void report(GtkShellWindow& window, webshell::WindowEvent event) {
  // Refreshed before the event goes out, so a listener that calls geometry() sees the current
  // values. Once the widget is gone, the last reading stays.
  if (window.window) window.last_geometry = read_geometry(window.window, window.last_geometry);
  window.events->on_event(event);
}

// Maximizing or minimizing may come without a move.
gboolean on_window_state(GtkWidget* widget, GdkEvent*, gpointer data) {
  auto& window = *static_cast<GtkShellWindow*>(data);
  // Only the cache changes here; the shell gets no event for it.
  window.last_geometry = read_geometry(widget, window.last_geometry);
  return FALSE;
}

gboolean on_configure(GtkWidget*, GdkEvent*, gpointer data) {
  report(*static_cast<GtkShellWindow*>(data), webshell::WindowEvent::Moved);
  // FALSE lets GTK go on with its own handling of the event.
  return FALSE;
}

gboolean on_delete(GtkWidget*, GdkEvent*, gpointer data) {
  report(*static_cast<GtkShellWindow*>(data), webshell::WindowEvent::CloseRequested);
  return FALSE;  // close
}

// Every handler of ours holds `window` as its data: after this, neither the
// window nor its webview reaches it.
void disconnect(GtkShellWindow& window) {
  // Needs the window and the webview still alive, so it has to run before either pointer is
  // cleared or the widget destroyed.
  g_signal_handlers_disconnect_by_data(window.window, &window);
  g_signal_handlers_disconnect_by_data(window.view, &window);
  g_signal_handlers_disconnect_by_data(webkit_web_view_get_user_content_manager(window.view), &window);
}

// Runs before GTK takes the window's children down: the webview is still whole.
void on_destroy(GtkWidget*, gpointer data) {
  auto& window = *static_cast<GtkShellWindow*>(data);
  disconnect(window);
  // Null marks the widget as gone: report no longer reads it, and the destructor returns early
  // instead of destroying it twice.
  window.window = nullptr;
  window.view = nullptr;
  // Comes last: the pointers are already cleared when the listener runs, and nothing here uses the
  // window afterwards.
  window.events->on_event(webshell::WindowEvent::Destroyed);
}

}  // namespace

GtkPlatformWindow::GtkPlatformWindow(webshell::WindowDescription description, webshell::WindowEvents& events,
                                     std::shared_ptr<webshell::MainQueue> main_queue,
                                     WebKitUserContentFilter* top_level_guard) {
  // Events, queue and description are filled in before make_webview, which is handed shared_ as a
  // whole.
  shared_.events = &events;
  shared_.main_queue = std::move(main_queue);
  shared_.description = std::move(description);
  shared_.window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  GtkWindow* gtk_window = GTK_WINDOW(shared_.window);
  gtk_window_set_title(gtk_window, shared_.description.title.c_str());
  gtk_window_set_default_size(gtk_window, static_cast<int>(shared_.description.inner_size.width),
                              static_cast<int>(shared_.description.inner_size.height));
  if (shared_.description.centered) gtk_window_set_position(gtk_window, GTK_WIN_POS_CENTER);
  // Content protection has no X11 counterpart: the setting stays in the
  // description and the window is shown normally.
  shared_.view = make_webview(shared_, top_level_guard);
  gtk_container_add(GTK_CONTAINER(shared_.window), GTK_WIDGET(shared_.view));
  g_signal_connect(shared_.window, "configure-event", G_CALLBACK(on_configure), &shared_);
  g_signal_connect(shared_.window, "window-state-event", G_CALLBACK(on_window_state), &shared_);
  g_signal_connect(shared_.window, "delete-event", G_CALLBACK(on_delete), &shared_);
  g_signal_connect(shared_.window, "destroy", G_CALLBACK(on_destroy), &shared_);

  (void)set_min_inner_size(shared_.description.min_inner_size);  // cannot fail
  webkit_web_view_load_uri(shared_.view, shared_.description.url.c_str());
  gtk_widget_show_all(shared_.window);
  // A first reading, so that geometry() has an answer even if no window signal has come yet.
  shared_.last_geometry = read_geometry(shared_.window, {});
}

GtkPlatformWindow::~GtkPlatformWindow() {
  // Null here means that on_destroy has run and GTK is taking the widget down itself.
  if (!shared_.window) return;
  // Disconnected first, so that destroying the widget does not call on_destroy and report
  // Destroyed from an object that is itself going away.
  disconnect(shared_);
  gtk_widget_destroy(shared_.window);
}

webshell::Status GtkPlatformWindow::navigate(const std::string& url) {
  // This only starts the load: a failure comes later, through the webview's load-failed signal,
  // and not in the returned status.
  webkit_web_view_load_uri(shared_.view, url.c_str());
  return {};
}

std::expected<std::string, std::string> GtkPlatformWindow::current_url() {
  const char* uri = webkit_web_view_get_uri(shared_.view);
  if (!uri) return std::unexpected(std::string("the webview shows no page"));
  return std::string(uri);
}

// For a maximized or minimized window this gives the normal size and place, with the flags telling
// the state.
std::expected<webshell::WindowGeometry, std::string> GtkPlatformWindow::geometry() { return shared_.last_geometry; }

webshell::Status GtkPlatformWindow::set_geometry(const webshell::WindowGeometry& geometry) {
  GtkWindow* gtk_window = GTK_WINDOW(shared_.window);
  int scale = gtk_widget_get_scale_factor(shared_.window);
  // Back from physical pixels to GTK's units, by whole-number division: at scale 2, an x of 101
  // moves the window to 50, which reads back as 100.
  gtk_window_move(gtk_window, geometry.x / scale, geometry.y / scale);
  gtk_window_resize(gtk_window, static_cast<int>(geometry.width) / scale, static_cast<int>(geometry.height) / scale);
  gtk_window_set_decorated(gtk_window, geometry.decorated);
  // Place and size are set before this, so the window has a normal rectangle to return to. The
  // flags act in one direction: a false `maximized` does not restore a maximized window.
  if (geometry.maximized) gtk_window_maximize(gtk_window);
  if (geometry.fullscreen) gtk_window_fullscreen(gtk_window);
  if (!geometry.visible) gtk_widget_hide(shared_.window);
  // Stored as requested, before the window manager has answered; the next configure event in the
  // normal state replaces it with the real values.
  shared_.last_geometry = geometry;
  return {};
}

std::expected<webshell::PlacementBounds, std::string> GtkPlatformWindow::placement_bounds() {
  // GDK measures in the window's scaled pixels; the shell in physical ones.
  int scale = gtk_widget_get_scale_factor(shared_.window);
  webshell::PlacementBounds bounds;
  GdkDisplay* display = gtk_widget_get_display(shared_.window);
  for (int i = 0, n = gdk_display_get_n_monitors(display); i < n; ++i) {
    GdkRectangle area{};
    gdk_monitor_get_workarea(gdk_display_get_monitor(display, i), &area);
    bounds.work_areas.push_back({area.x * scale, area.y * scale, area.width * scale, area.height * scale});
  }
  // The window manager's frame, where there is one, lies around the size
  // GTK gives.
  if (GdkWindow* gdk = gtk_widget_get_window(shared_.window)) {
    GdkRectangle frame{};
    gdk_window_get_frame_extents(gdk, &frame);
    int width = 0, height = 0;
    gtk_window_get_size(GTK_WINDOW(shared_.window), &width, &height);
    // With a frame 810 wide around a window of 800, the difference is 10, or 20 physical pixels at
    // scale 2. A frame reported smaller than the window counts as 0.
    bounds.frame_width = std::max(0, frame.width - width) * scale;
    bounds.frame_height = std::max(0, frame.height - height) * scale;
  }
  // The minimum is kept in logical units: 400 at scale 2 is given as 800.
  bounds.min_width = static_cast<std::uint32_t>(shared_.description.min_inner_size.width * scale);
  bounds.min_height = static_cast<std::uint32_t>(shared_.description.min_inner_size.height * scale);
  return bounds;
}

webshell::Status GtkPlatformWindow::set_min_inner_size(webshell::LogicalSize size) {
  // Remembered because placement_bounds reads it back; GTK takes the same logical values unscaled.
  shared_.description.min_inner_size = size;
  GdkGeometry hints{};
  hints.min_width = static_cast<int>(size.width);
  hints.min_height = static_cast<int>(size.height);
  gtk_window_set_geometry_hints(GTK_WINDOW(shared_.window), nullptr, &hints, GDK_HINT_MIN_SIZE);
  return {};
}

webshell::Status GtkPlatformWindow::show() {
  gtk_widget_show(shared_.window);
  return {};
}

webshell::Status GtkPlatformWindow::unminimize() {
  gtk_window_deiconify(GTK_WINDOW(shared_.window));
  return {};
}

webshell::Status GtkPlatformWindow::focus() {
  // Present also shows a hidden window and restores a minimized one before it asks for the focus.
  gtk_window_present(GTK_WINDOW(shared_.window));
  return {};
}

webshell::Status GtkPlatformWindow::close() {
  // Goes the way of the close button: delete-event, then destroy.
  gtk_window_close(GTK_WINDOW(shared_.window));
  // GTK sends the delete-event from the main loop, so CloseRequested and Destroyed reach the shell
  // only after this has returned.
  return {};
}

}  // namespace veskor::platform
