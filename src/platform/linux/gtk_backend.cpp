#include "platform/linux/gtk_backend.h"

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <thread>

namespace veskor::platform {

struct GtkBackend::Window {
  GtkBackend* backend = nullptr;
  std::string label;
  GtkWidget* window = nullptr;
  WebKitWebView* view = nullptr;
  webshell::WindowDescription description;
};

namespace {

std::unexpected<std::string> no_window(std::string_view label) {
  return std::unexpected("no window labelled '" + std::string(label) + "'");
}

void on_destroy(GtkWidget*, gpointer data) {
  auto* window = static_cast<GtkBackend::Window*>(data);
  window->window = nullptr;
  window->backend->window_destroyed(window->label);
}

}  // namespace

GtkBackend::GtkBackend() = default;

GtkBackend::~GtkBackend() {
  std::lock_guard lock(posted_mutex_);
  closed_ = true;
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
  {
    std::lock_guard lock(posted_mutex_);
    closed_ = true;
    posted_.clear();
  }
  return exit_code_;
}

void GtkBackend::exit(int code) {
  exit_code_ = code;
  if (running_ && gtk_main_level() > 0) gtk_main_quit();
}

void GtkBackend::window_destroyed(const std::string& label) {
  auto found = windows_.find(label);
  if (found == windows_.end()) return;
  auto window = std::move(found->second);
  windows_.erase(found);
  if (listener_) listener_->on_window_event(label, webshell::WindowEvent::Destroyed);
}

webshell::Status GtkBackend::create_window(webshell::WindowDescription description) {
  auto window = std::make_unique<Window>();
  window->backend = this;
  window->label = description.label;
  window->window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title(GTK_WINDOW(window->window), description.title.c_str());
  gtk_window_set_default_size(GTK_WINDOW(window->window), static_cast<int>(description.inner_size.width),
                              static_cast<int>(description.inner_size.height));
  if (description.centered) gtk_window_set_position(GTK_WINDOW(window->window), GTK_WIN_POS_CENTER);

  window->view = WEBKIT_WEB_VIEW(webkit_web_view_new());
  WebKitSettings* settings = webkit_web_view_get_settings(window->view);
  if (!description.user_agent.empty()) webkit_settings_set_user_agent(settings, description.user_agent.c_str());
  gtk_container_add(GTK_CONTAINER(window->window), GTK_WIDGET(window->view));

  window->description = std::move(description);
  Window* raw = window.get();
  g_signal_connect(raw->window, "destroy", G_CALLBACK(on_destroy), raw);
  windows_.emplace(raw->label, std::move(window));

  set_min_inner_size(raw->label, raw->description.min_inner_size);
  webkit_web_view_load_uri(raw->view, raw->description.url.c_str());
  gtk_widget_show_all(raw->window);
  return {};
}

GtkBackend::Window* GtkBackend::find(std::string_view label) {
  auto found = windows_.find(label);
  return found == windows_.end() ? nullptr : found->second.get();
}

bool GtkBackend::has_window(std::string_view label) { return find(label) != nullptr; }

webshell::Status GtkBackend::set_min_inner_size(std::string_view label, webshell::LogicalSize size) {
  Window* window = find(label);
  if (!window) return no_window(label);
  GdkGeometry hints{};
  hints.min_width = static_cast<int>(size.width);
  hints.min_height = static_cast<int>(size.height);
  gtk_window_set_geometry_hints(GTK_WINDOW(window->window), nullptr, &hints, GDK_HINT_MIN_SIZE);
  return {};
}

webshell::Status GtkBackend::show(std::string_view label) {
  Window* window = find(label);
  if (!window) return no_window(label);
  gtk_widget_show(window->window);
  return {};
}

webshell::Status GtkBackend::unminimize(std::string_view label) {
  Window* window = find(label);
  if (!window) return no_window(label);
  gtk_window_deiconify(GTK_WINDOW(window->window));
  return {};
}

webshell::Status GtkBackend::set_focus(std::string_view label) {
  Window* window = find(label);
  if (!window) return no_window(label);
  gtk_window_present(GTK_WINDOW(window->window));
  return {};
}

webshell::Status GtkBackend::navigate(std::string_view label, const std::string& url) {
  Window* window = find(label);
  if (!window) return no_window(label);
  webkit_web_view_load_uri(window->view, url.c_str());
  return {};
}

std::expected<std::string, std::string> GtkBackend::current_url(std::string_view label) {
  Window* window = find(label);
  if (!window) return no_window(label);
  const char* uri = webkit_web_view_get_uri(window->view);
  if (!uri) return std::unexpected(std::string("the webview shows no page"));
  return std::string(uri);
}

std::expected<webshell::WindowGeometry, std::string> GtkBackend::geometry(std::string_view label) {
  Window* window = find(label);
  if (!window) return no_window(label);
  webshell::WindowGeometry geometry;
  int x = 0, y = 0, width = 0, height = 0;
  gtk_window_get_position(GTK_WINDOW(window->window), &x, &y);
  gtk_window_get_size(GTK_WINDOW(window->window), &width, &height);
  int scale = gtk_widget_get_scale_factor(window->window);
  geometry.x = x * scale;
  geometry.y = y * scale;
  geometry.width = static_cast<std::uint32_t>(width * scale);
  geometry.height = static_cast<std::uint32_t>(height * scale);
  geometry.prev_x = geometry.x;
  geometry.prev_y = geometry.y;
  geometry.maximized = gtk_window_is_maximized(GTK_WINDOW(window->window));
  geometry.visible = gtk_widget_get_visible(window->window);
  geometry.decorated = gtk_window_get_decorated(GTK_WINDOW(window->window));
  return geometry;
}

webshell::Status GtkBackend::set_geometry(std::string_view label, const webshell::WindowGeometry& geometry) {
  Window* window = find(label);
  if (!window) return no_window(label);
  int scale = gtk_widget_get_scale_factor(window->window);
  gtk_window_move(GTK_WINDOW(window->window), geometry.x / scale, geometry.y / scale);
  gtk_window_resize(GTK_WINDOW(window->window), static_cast<int>(geometry.width) / scale,
                    static_cast<int>(geometry.height) / scale);
  if (geometry.maximized) gtk_window_maximize(GTK_WINDOW(window->window));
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
  GtkWidget* widget = gtk_message_dialog_new(nullptr, GTK_DIALOG_MODAL, GTK_MESSAGE_INFO, GTK_BUTTONS_NONE, "%s",
                                             dialog.message.c_str());
  gtk_window_set_title(GTK_WINDOW(widget), dialog.title.c_str());
  gtk_dialog_add_button(GTK_DIALOG(widget), dialog.ok_label.c_str(), GTK_RESPONSE_ACCEPT);
  gtk_dialog_add_button(GTK_DIALOG(widget), dialog.cancel_label.c_str(), GTK_RESPONSE_REJECT);
  auto* callback = new std::function<void(bool)>(std::move(answered));
  g_signal_connect(widget, "response", G_CALLBACK(+[](GtkDialog* self, int response, gpointer data) {
                     std::unique_ptr<std::function<void(bool)>> answer(static_cast<std::function<void(bool)>*>(data));
                     gtk_widget_destroy(GTK_WIDGET(self));
                     // The answer may launch an installer and end the process: off the main thread.
                     std::thread([answer = std::move(answer), ok = response == GTK_RESPONSE_ACCEPT] { (*answer)(ok); })
                         .detach();
                   }),
                   callback);
  gtk_widget_show_all(widget);
}

}  // namespace veskor::platform

namespace veskor::webshell {
std::expected<std::unique_ptr<Backend>, std::string> make_platform_backend() {
  if (!gtk_init_check(nullptr, nullptr)) return std::unexpected(std::string("cannot open the display"));
  return std::make_unique<platform::GtkBackend>();
}
}  // namespace veskor::webshell
