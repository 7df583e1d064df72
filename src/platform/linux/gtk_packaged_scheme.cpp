// Packaged pages answer from an exact path map, with the application's
// content security policy on every response.
#include <gio/gio.h>
#include <webkit2/webkit2.h>

#include <string>

#include "platform/linux/gtk_backend.h"
#include "platform/linux/gtk_window.h"
#include "webshell/local_origin.h"

namespace veskor::platform {
namespace {

// Serves one request from the config's file list. The address must begin with the local origin and
// the path must equal a listed one; anything else ends as a not-found error, with no fallback
// page.
void answer(WebKitURISchemeRequest* request, gpointer data) {
  const auto* backend = static_cast<const GtkBackend*>(data);
  const webshell::AppConfig* config = backend->app_config();
  const char* path = webkit_uri_scheme_request_get_path(request);
  const char* uri = webkit_uri_scheme_request_get_uri(request);
  // The closing slash matters: without it, a longer host that merely begins with the local one
  // would match too.
  std::string expected_prefix =
      std::string(webshell::local_origin.scheme) + "://" + std::string(webshell::local_origin.host) + "/";
  const webshell::PackagedFile* found = nullptr;
  if (config && path && uri && std::string_view(uri).starts_with(expected_prefix)) {
    for (const auto& file : config->packaged_files) {
      // The search runs on after a match, so of two entries with the same path the last is served.
      if (file.path == path) found = &file;
    }
  }
  if (!found) {
    GError* error = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, "not a packaged page");
    webkit_uri_scheme_request_finish_error(request, error);
    g_error_free(error);
    return;
  }
  // The bytes live as long as the program: no copy.
  GInputStream* stream =
      g_memory_input_stream_new_from_data(found->bytes.data(), static_cast<gssize>(found->bytes.size()), nullptr);
  WebKitURISchemeResponse* response = webkit_uri_scheme_response_new(stream, static_cast<gint64>(found->bytes.size()));
  webkit_uri_scheme_response_set_content_type(response, std::string(found->content_type).c_str());
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  soup_message_headers_append(headers, "Content-Security-Policy", config->content_security_policy.c_str());
  soup_message_headers_append(headers, "Cache-Control", "no-store");
  webkit_uri_scheme_response_set_http_headers(response, headers);  // takes ownership
  webkit_uri_scheme_request_finish_with_response(request, response);
  // The response holds its own reference to the stream, and the request to the response; these two
  // calls give up only ours.
  g_object_unref(response);
  g_object_unref(stream);
}

}  // namespace

// Registers on the process-wide default context, which takes a scheme once. The first call
// therefore wins, and the handler keeps that backend's address for all later requests.
void register_packaged_scheme(const GtkBackend& backend) {
  static bool registered = false;
  if (registered) return;
  registered = true;
  WebKitWebContext* context = webkit_web_context_get_default();
  std::string scheme(webshell::local_origin.scheme);
  // The cast only fits the callback's untyped data pointer; answer reads it back as const.
  webkit_web_context_register_uri_scheme(context, scheme.c_str(), answer, const_cast<GtkBackend*>(&backend), nullptr);
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
  // A secure scheme raises no mixed-content warning when an https page includes it.
  webkit_security_manager_register_uri_scheme_as_secure(security, scheme.c_str());
}

}  // namespace veskor::platform
