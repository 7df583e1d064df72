/* Saves the whole X screen as a PNG file: xshot <path.png> */
#include <gdk/gdk.h>

int main(int argc, char** argv) {
  if (argc != 2) {
    g_printerr("usage: xshot <path.png>\n");
    return 2;
  }
  if (!gdk_init_check(&argc, &argv)) {
    g_printerr("xshot: cannot open display\n");
    return 1;
  }
  GdkWindow* root = gdk_get_default_root_window();
  GdkPixbuf* shot = gdk_pixbuf_get_from_window(root, 0, 0, gdk_window_get_width(root), gdk_window_get_height(root));
  GError* error = NULL;
  /* Without an image the save is skipped and error stays NULL, hence the fallback text in the
     message. */
  if (!shot || !gdk_pixbuf_save(shot, argv[1], "png", &error, NULL)) {
    g_printerr("xshot: %s\n", error ? error->message : "no image");
    return 1;
  }
  /* The pixbuf is a new reference owned here, whereas the root window belongs to GDK and is not
     released. */
  g_object_unref(shot);
  return 0;
}
