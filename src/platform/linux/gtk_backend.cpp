/*
 * Runs the window shell on GTK's main loop. make_gtk_backend opens the display and compiles the
 * top-level guard before a backend exists. attach then stores the config and the queue, and has to
 * come before wake and create_window, which use the queue. wake has the main loop drain the queue,
 * and exit ends the loop with the code that run returns.
 */
#include "platform/linux/gtk_backend.h"

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <thread>

#include "build_config.h"
#include "platform/linux/gtk_platform_window.h"

namespace veskor::platform {
namespace {

// Development builds trust the demo service's own certificate for the service
// host, on top of the system's anchors.
void trust_dev_certificate() {
  if (config::dev_trust_anchor_pem.empty()) return;
  std::string pem(config::dev_trust_anchor_pem);
  GError* error = nullptr;
  GTlsCertificate* certificate = g_tls_certificate_new_from_pem(pem.c_str(), static_cast<gssize>(pem.size()), &error);
  if (!certificate) {
    // A certificate that does not parse is skipped without a message, and the webview is left with
    // the system's anchors.
    g_clear_error(&error);
    return;
  }
  WebKitWebContext* context = webkit_web_context_get_default();
  std::string host(config::service_host);
  webkit_web_context_allow_tls_certificate_for_host(context, certificate, host.c_str());
  // The exception holds for one exact host name, so the www form needs an entry of its own.
  webkit_web_context_allow_tls_certificate_for_host(context, certificate, ("www." + host).c_str());
  g_object_unref(certificate);
}

}  // namespace

GtkBackend::GtkBackend(UserContentFilterPtr top_level_guard) : top_level_guard_(std::move(top_level_guard)) {}

void GtkBackend::attach(const webshell::AppConfig& config, std::shared_ptr<webshell::MainQueue> main_queue) {
  // Kept by address, not copied: the config must outlive its use through app_config.
  config_ = &config;
  main_queue_ = std::move(main_queue);
  register_packaged_scheme(*this);
  trust_dev_certificate();
}

bool GtkBackend::wake() {
  using Queue = std::shared_ptr<webshell::MainQueue>;
  // The idle source holds the queue itself: it may fire after the backend
  // has gone, and then finds the queue closed and empty.
  g_idle_add_full(
      G_PRIORITY_DEFAULT,
      [](gpointer data) -> gboolean {
        (*static_cast<Queue*>(data))->drain();
        // Each wake adds a source of its own, which goes after one drain; the destroy function
        // below then frees its hold on the queue.
        return G_SOURCE_REMOVE;
      },
      std::make_unique<Queue>(main_queue_).release(),
      [](gpointer data) { std::unique_ptr<Queue>(static_cast<Queue*>(data)); });
  return true;
}

int GtkBackend::run() {
  running_ = true;
  gtk_main();
  running_ = false;
  return exit_code_;
}

void GtkBackend::exit(int code) {
  exit_code_ = code;
  // gtk_main_quit needs a running loop. The code is stored first, so run finds it when gtk_main
  // returns.
  if (running_ && gtk_main_level() > 0) gtk_main_quit();
}

std::expected<std::unique_ptr<webshell::PlatformWindow>, std::string> GtkBackend::create_window(
    webshell::WindowDescription description, webshell::WindowEvents& events) {
  // The guard is lent as a raw pointer; ownership stays with the backend.
  return std::make_unique<GtkPlatformWindow>(std::move(description), events, main_queue_, top_level_guard_.get());
}

std::expected<std::string, std::string> GtkBackend::engine_version() {
  // Asks the library that is loaded, not the headers the module was built against.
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
  // The dialog owns the callback, which is freed together with the widget.
  g_object_set_data_full(G_OBJECT(widget), "veskor-answer", std::make_unique<Answer>(std::move(answered)).release(),
                         [](gpointer data) { std::unique_ptr<Answer>(static_cast<Answer*>(data)); });
  // Closing the dialog without a button also emits "response", with an id other than ACCEPT, so it
  // counts as a refusal.
  g_signal_connect(
      widget, "response", G_CALLBACK(+[](GtkDialog* self, int response, gpointer) {
        // The callback is moved into the thread, because the copy held by the widget goes when the
        // dialog is destroyed below.
        auto* answer = static_cast<Answer*>(g_object_get_data(G_OBJECT(self), "veskor-answer"));
        // The answer may launch an installer and end the process: off the main thread.
        std::thread([answer = std::move(*answer), ok = response == GTK_RESPONSE_ACCEPT] { answer(ok); }).detach();
        gtk_widget_destroy(GTK_WIDGET(self));
      }),
      nullptr);
  gtk_widget_show_all(widget);
}

}  // namespace veskor::platform

namespace veskor::platform {
std::expected<std::unique_ptr<webshell::Backend>, std::string> make_gtk_backend() {
  // Unlike gtk_init, this returns false when there is no display instead of ending the process, so
  // the caller gets an error text.
  if (!gtk_init_check(nullptr, nullptr)) return std::unexpected(std::string("cannot open the display"));
  auto guard = compile_top_level_guard();
  if (!guard) return std::unexpected(guard.error());
  return std::make_unique<GtkBackend>(std::move(*guard));
}
}  // namespace veskor::platform
