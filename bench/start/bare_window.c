/* The engine's floor: one GTK window with one web view that shows the URL it
 * is given, nothing else. Same size as the program's main window, and the
 * same trust for the demo service's development certificate, so the site
 * loads exactly as it does in the program.
 *
 *   bare_window URL [FOLDER]
 *
 * With FOLDER, the files in it are served at bare-packaged://files/NAME
 * (the engine's custom scheme, as a shell serves its packaged pages, marked
 * secure as the program marks its own): the floor of a start that shows the
 * program's launcher page first and lets it replace itself with the site.
 */
#include <gtk/gtk.h>
#include <string.h>
#include <webkit2/webkit2.h>

static void trust_dev_certificate(WebKitWebContext* context) {
  if (BARE_DEV_TRUST_ANCHOR[0] == '\0') return;
  GError* error = NULL;
  GTlsCertificate* certificate = g_tls_certificate_new_from_file(BARE_DEV_TRUST_ANCHOR, &error);
  if (!certificate) {
    g_printerr("bare_window: %s\n", error->message);
    g_error_free(error);
    return;
  }
  gchar* www = g_strconcat("www.", BARE_SERVICE_HOST, NULL);
  webkit_web_context_allow_tls_certificate_for_host(context, certificate, BARE_SERVICE_HOST);
  webkit_web_context_allow_tls_certificate_for_host(context, certificate, www);
  g_free(www);
  g_object_unref(certificate);
}

static const char* content_type(const char* name) {
  static const char* const types[][2] = {
      {".html", "text/html"}, {".css", "text/css"}, {".js", "text/javascript"}, {".svg", "image/svg+xml"}};
  for (size_t i = 0; i < G_N_ELEMENTS(types); i++) {
    if (g_str_has_suffix(name, types[i][0])) return types[i][1];
  }
  return "application/octet-stream";
}

/* Only plain names inside the folder: the bench serves its own copy. */
static void serve_packaged(WebKitURISchemeRequest* request, gpointer folder) {
  const char* path = webkit_uri_scheme_request_get_path(request);
  const char* name = path && path[0] == '/' ? path + 1 : "";
  gchar* contents = NULL;
  gsize length = 0;
  gchar* file = g_build_filename(folder, name, NULL);
  if (name[0] == '\0' || strchr(name, '/') || !g_file_get_contents(file, &contents, &length, NULL)) {
    GError* error = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, "not a packaged file");
    webkit_uri_scheme_request_finish_error(request, error);
    g_error_free(error);
  } else {
    GInputStream* stream = g_memory_input_stream_new_from_data(contents, (gssize)length, g_free);
    webkit_uri_scheme_request_finish(request, stream, (gint64)length, content_type(name));
    g_object_unref(stream);
  }
  g_free(file);
}

static void register_packaged_scheme(WebKitWebContext* context, const char* folder) {
  webkit_web_context_register_uri_scheme(context, "bare-packaged", serve_packaged, g_strdup(folder), g_free);
  webkit_security_manager_register_uri_scheme_as_secure(webkit_web_context_get_security_manager(context),
                                                        "bare-packaged");
}

int main(int argc, char** argv) {
  if (argc != 2 && argc != 3) {
    g_printerr("usage: bare_window URL [FOLDER]\n");
    return 2;
  }
  if (!gtk_init_check(NULL, NULL)) {
    g_printerr("bare_window: cannot open the display\n");
    return 1;
  }
  trust_dev_certificate(webkit_web_context_get_default());
  if (argc == 3) register_packaged_scheme(webkit_web_context_get_default(), argv[2]);

  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title(GTK_WINDOW(window), "bare window");
  gtk_window_set_default_size(GTK_WINDOW(window), 1280, 800);
  gtk_window_set_position(GTK_WINDOW(window), GTK_WIN_POS_CENTER);
  GtkWidget* view = webkit_web_view_new();
  gtk_container_add(GTK_CONTAINER(window), view);
  g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), NULL);

  webkit_web_view_load_uri(WEBKIT_WEB_VIEW(view), argv[1]);
  gtk_widget_show_all(window);
  gtk_main();
  return 0;
}
