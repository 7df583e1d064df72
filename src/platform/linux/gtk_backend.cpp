#include "platform/linux/gtk_backend.h"

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <thread>

#include "build_config.h"

namespace veskor::platform {
namespace {

std::unexpected<std::string> no_window(std::string_view label) {
  return std::unexpected("no window labelled '" + std::string(label) + "'");
}

webshell::WindowGeometry read_geometry(GtkWidget* widget) {
  GtkWindow* window = GTK_WINDOW(widget);
  int scale = gtk_widget_get_scale_factor(widget);
  int x = 0, y = 0, width = 0, height = 0;
  gtk_window_get_position(window, &x, &y);
  gtk_window_get_size(window, &width, &height);
  webshell::WindowGeometry geometry;
  geometry.x = x * scale;
  geometry.y = y * scale;
  geometry.prev_x = geometry.x;
  geometry.prev_y = geometry.y;
  geometry.width = static_cast<std::uint32_t>(width * scale);
  geometry.height = static_cast<std::uint32_t>(height * scale);
  geometry.maximized = gtk_window_is_maximized(window);
  geometry.visible = gtk_widget_get_visible(widget);
  geometry.decorated = gtk_window_get_decorated(window);
  GdkWindow* gdk = gtk_widget_get_window(widget);
  geometry.fullscreen = gdk && (gdk_window_get_state(gdk) & GDK_WINDOW_STATE_FULLSCREEN);
  return geometry;
}

gboolean on_configure(GtkWidget*, GdkEvent*, gpointer data) {
  auto* window = static_cast<GtkShellWindow*>(data);
  window->backend->window_event(*window, webshell::WindowEvent::Moved);
  return FALSE;
}

gboolean on_delete(GtkWidget*, GdkEvent*, gpointer data) {
  auto* window = static_cast<GtkShellWindow*>(data);
  window->backend->window_event(*window, webshell::WindowEvent::CloseRequested);
  return FALSE;  // close
}

void on_destroy(GtkWidget*, gpointer data) {
  auto* window = static_cast<GtkShellWindow*>(data);
  window->backend->window_destroyed(window->label);
}

// Development builds trust the demo service's own certificate for the service
// host, on top of the system's anchors.
void trust_dev_certificate() {
  if (config::dev_trust_anchor_pem.empty()) return;
  std::string pem(config::dev_trust_anchor_pem);
  GError* error = nullptr;
  GTlsCertificate* certificate = g_tls_certificate_new_from_pem(pem.c_str(), static_cast<gssize>(pem.size()), &error);
  if (!certificate) {
    g_clear_error(&error);
    return;
  }
  WebKitWebContext* context = webkit_web_context_get_default();
  std::string host(config::service_host);
  webkit_web_context_allow_tls_certificate_for_host(context, certificate, host.c_str());
  webkit_web_context_allow_tls_certificate_for_host(context, certificate, ("www." + host).c_str());
  g_object_unref(certificate);
}

}  // namespace

GtkBackend::GtkBackend(UserContentFilterPtr top_level_guard) : top_level_guard_(std::move(top_level_guard)) {}

GtkBackend::~GtkBackend() {
  std::lock_guard lock(posted_mutex_);
  closed_ = true;
}

void GtkBackend::set_app_config(const webshell::AppConfig* config) {
  config_ = config;
  register_packaged_scheme(*this);
  trust_dev_certificate();
}

bool GtkBackend::post(std::function<void()> task) {
  {
    std::lock_guard lock(posted_mutex_);
    if (closed_) return false;
    posted_.push_back(std::move(task));
  }
  g_idle_add_full(
      G_PRIORITY_DEFAULT,
      [](gpointer data) -> gboolean {
        drain(static_cast<GtkBackend*>(data));
        return G_SOURCE_REMOVE;
      },
      this, nullptr);
  return true;
}

void GtkBackend::drain(GtkBackend* self) {
  for (;;) {
    std::function<void()> task;
    {
      std::lock_guard lock(self->posted_mutex_);
      if (self->posted_.empty()) return;
      task = std::move(self->posted_.front());
      self->posted_.pop_front();
    }
    task();
  }
}

int GtkBackend::run(std::function<void()> on_started) {
  running_ = true;
  post(std::move(on_started));
  gtk_main();
  running_ = false;
  std::lock_guard lock(posted_mutex_);
  closed_ = true;
  posted_.clear();
  return exit_code_;
}

void GtkBackend::exit(int code) {
  exit_code_ = code;
  if (running_ && gtk_main_level() > 0) gtk_main_quit();
}

void GtkBackend::window_event(GtkShellWindow& window, webshell::WindowEvent event) {
  if (window.window) window.last_geometry = read_geometry(window.window);
  if (listener_) listener_->on_window_event(window.label, event);
}

void GtkBackend::window_destroyed(const std::string& label) {
  auto found = windows_.find(label);
  if (found == windows_.end()) return;
  auto window = std::move(found->second);
  windows_.erase(found);
  if (listener_) listener_->on_window_event(label, webshell::WindowEvent::Destroyed);
}

void GtkBackend::deliver_invoke(webshell::Invoke invoke) {
  if (listener_) listener_->on_invoke(std::move(invoke));
}

webshell::Status GtkBackend::create_window(webshell::WindowDescription description) {
  auto window = std::make_unique<GtkShellWindow>();
  GtkShellWindow* raw = window.get();
  raw->backend = this;
  raw->label = description.label;
  raw->description = std::move(description);
  raw->window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  GtkWindow* gtk_window = GTK_WINDOW(raw->window);
  gtk_window_set_title(gtk_window, raw->description.title.c_str());
  gtk_window_set_default_size(gtk_window, static_cast<int>(raw->description.inner_size.width),
                              static_cast<int>(raw->description.inner_size.height));
  if (raw->description.centered) gtk_window_set_position(gtk_window, GTK_WIN_POS_CENTER);
  // Content protection has no X11 counterpart: the setting stays in the
  // description and the window is shown normally.
  raw->view = make_webview(*raw, top_level_guard_.get());
  gtk_container_add(GTK_CONTAINER(raw->window), GTK_WIDGET(raw->view));
  g_signal_connect(raw->window, "configure-event", G_CALLBACK(on_configure), raw);
  g_signal_connect(raw->window, "delete-event", G_CALLBACK(on_delete), raw);
  g_signal_connect(raw->window, "destroy", G_CALLBACK(on_destroy), raw);
  windows_.emplace(raw->label, std::move(window));

  set_min_inner_size(raw->label, raw->description.min_inner_size);
  webkit_web_view_load_uri(raw->view, raw->description.url.c_str());
  gtk_widget_show_all(raw->window);
  raw->last_geometry = read_geometry(raw->window);
  return {};
}

GtkShellWindow* GtkBackend::find(std::string_view label) {
  auto found = windows_.find(label);
  return found == windows_.end() ? nullptr : found->second.get();
}

bool GtkBackend::has_window(std::string_view label) { return find(label) != nullptr; }

webshell::Status GtkBackend::set_min_inner_size(std::string_view label, webshell::LogicalSize size) {
  GtkShellWindow* window = find(label);
  if (!window) return no_window(label);
  window->description.min_inner_size = size;
  GdkGeometry hints{};
  hints.min_width = static_cast<int>(size.width);
  hints.min_height = static_cast<int>(size.height);
  gtk_window_set_geometry_hints(GTK_WINDOW(window->window), nullptr, &hints, GDK_HINT_MIN_SIZE);
  return {};
}

webshell::Status GtkBackend::show(std::string_view label) {
  GtkShellWindow* window = find(label);
  if (!window) return no_window(label);
  gtk_widget_show(window->window);
  return {};
}

webshell::Status GtkBackend::unminimize(std::string_view label) {
  GtkShellWindow* window = find(label);
  if (!window) return no_window(label);
  gtk_window_deiconify(GTK_WINDOW(window->window));
  return {};
}

webshell::Status GtkBackend::set_focus(std::string_view label) {
  GtkShellWindow* window = find(label);
  if (!window) return no_window(label);
  gtk_window_present(GTK_WINDOW(window->window));
  return {};
}

webshell::Status GtkBackend::navigate(std::string_view label, const std::string& url) {
  GtkShellWindow* window = find(label);
  if (!window) return no_window(label);
  webkit_web_view_load_uri(window->view, url.c_str());
  return {};
}

std::expected<std::string, std::string> GtkBackend::current_url(std::string_view label) {
  GtkShellWindow* window = find(label);
  if (!window) return no_window(label);
  const char* uri = webkit_web_view_get_uri(window->view);
  if (!uri) return std::unexpected(std::string("the webview shows no page"));
  return std::string(uri);
}

std::expected<webshell::WindowGeometry, std::string> GtkBackend::geometry(std::string_view label) {
  GtkShellWindow* window = find(label);
  if (!window) return no_window(label);
  return window->last_geometry;
}

webshell::Status GtkBackend::set_geometry(std::string_view label, const webshell::WindowGeometry& geometry) {
  GtkShellWindow* window = find(label);
  if (!window) return no_window(label);
  GtkWindow* gtk_window = GTK_WINDOW(window->window);
  int scale = gtk_widget_get_scale_factor(window->window);
  gtk_window_move(gtk_window, geometry.x / scale, geometry.y / scale);
  gtk_window_resize(gtk_window, static_cast<int>(geometry.width) / scale, static_cast<int>(geometry.height) / scale);
  gtk_window_set_decorated(gtk_window, geometry.decorated);
  if (geometry.maximized) gtk_window_maximize(gtk_window);
  if (geometry.fullscreen) gtk_window_fullscreen(gtk_window);
  if (!geometry.visible) gtk_widget_hide(window->window);
  window->last_geometry = geometry;
  return {};
}

std::vector<std::string> GtkBackend::window_labels() {
  std::vector<std::string> labels;
  for (const auto& [label, window] : windows_) labels.push_back(label);
  return labels;
}

std::expected<std::string, std::string> GtkBackend::engine_version() {
  return std::to_string(webkit_get_major_version()) + "." + std::to_string(webkit_get_minor_version()) + "." +
         std::to_string(webkit_get_micro_version());
}

webshell::Status GtkBackend::open_with_system(const std::string& url) {
  GError* error = nullptr;
  if (!g_app_info_launch_default_for_uri(url.c_str(), nullptr, &error)) {
    std::string text = error ? error->message : "no handler";
    g_clear_error(&error);
    return std::unexpected(text);
  }
  return {};
}

void GtkBackend::show_message_dialog(webshell::MessageDialog dialog, std::function<void(bool)> answered) {
  // Not modal: it may stay open for hours, behind the windows, which keep
  // taking input meanwhile.
  GtkWidget* widget = gtk_message_dialog_new(nullptr, GtkDialogFlags{}, GTK_MESSAGE_INFO, GTK_BUTTONS_NONE, "%s",
                                             dialog.message.c_str());
  gtk_window_set_title(GTK_WINDOW(widget), dialog.title.c_str());
  gtk_dialog_add_button(GTK_DIALOG(widget), dialog.ok_label.c_str(), GTK_RESPONSE_ACCEPT);
  gtk_dialog_add_button(GTK_DIALOG(widget), dialog.cancel_label.c_str(), GTK_RESPONSE_REJECT);
  // The first button is the default one, as on Windows.
  gtk_dialog_set_default_response(GTK_DIALOG(widget), GTK_RESPONSE_ACCEPT);
  using Answer = std::function<void(bool)>;
  g_object_set_data_full(G_OBJECT(widget), "veskor-answer", std::make_unique<Answer>(std::move(answered)).release(),
                         [](gpointer data) { std::unique_ptr<Answer>(static_cast<Answer*>(data)); });
  g_signal_connect(
      widget, "response", G_CALLBACK(+[](GtkDialog* self, int response, gpointer) {
        auto* answer = static_cast<Answer*>(g_object_get_data(G_OBJECT(self), "veskor-answer"));
        // The answer may launch an installer and end the process: off the main thread.
        std::thread([answer = std::move(*answer), ok = response == GTK_RESPONSE_ACCEPT] { answer(ok); }).detach();
        gtk_widget_destroy(GTK_WIDGET(self));
      }),
      nullptr);
  gtk_widget_show_all(widget);
}

}  // namespace veskor::platform

namespace veskor::webshell {
std::expected<std::unique_ptr<Backend>, std::string> make_platform_backend() {
  if (!gtk_init_check(nullptr, nullptr)) return std::unexpected(std::string("cannot open the display"));
  auto guard = platform::compile_top_level_guard();
  if (!guard) return std::unexpected(guard.error());
  return std::make_unique<platform::GtkBackend>(std::move(*guard));
}
}  // namespace veskor::webshell
