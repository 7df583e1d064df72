/* The engine's floor: one GTK window with one web view that shows the URL it
 * is given, nothing else. Same size as the program's main window, and the
 * same trust for the demo service's development certificate, so the site
 * loads exactly as it does in the program.
 *
 *   bare_window URL
 */
#include <gtk/gtk.h>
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

int main(int argc, char** argv) {
  if (argc != 2) {
    g_printerr("usage: bare_window URL\n");
    return 2;
  }
  if (!gtk_init_check(NULL, NULL)) {
    g_printerr("bare_window: cannot open the display\n");
    return 1;
  }
  trust_dev_certificate(webkit_web_context_get_default());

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
