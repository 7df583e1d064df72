/* Looks at and acts on the top-level windows of an X display, for the
 * end-to-end tests (there is no window manager under Xvfb).
 *   xwin list                   one line per mapped window:
 *                               id<TAB>title<TAB>x<TAB>y<TAB>width<TAB>height<TAB>min_w<TAB>min_h
 *   xwin close <id>             asks the window to close (WM_DELETE_WINDOW)
 *   xwin geometry <id> x y w h  moves and resizes the window
 *   xwin key <id> <keysym>      focuses the window and presses a key (XTest), e.g. Return, Escape
 *   xwin click <id> <x> <y>     raises and focuses the window and clicks the first button at x, y in it (XTest)
 */
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

/* Windows come and go while we look: one that is gone is simply skipped. */
static int ignore_errors(Display* display, XErrorEvent* error) {
  (void)display;
  (void)error;
  return 0;
}

static void print_window(Display* display, Window window) {
  XWindowAttributes attributes;
  if (!XGetWindowAttributes(display, window, &attributes) || attributes.map_state != IsViewable) return;
  char* title = NULL;
  Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
  Atom net_name = XInternAtom(display, "_NET_WM_NAME", False);
  Atom type;
  int format;
  unsigned long items, after;
  unsigned char* data = NULL;
  if (XGetWindowProperty(display, window, net_name, 0, 1024, False, utf8, &type, &format, &items, &after, &data) ==
          Success &&
      data) {
    title = (char*)data;
  } else if (!XFetchName(display, window, &title)) {
    title = NULL;
  }
  if (!title) return;
  int x = 0, y = 0;
  Window child;
  XTranslateCoordinates(display, window, DefaultRootWindow(display), 0, 0, &x, &y, &child);
  XSizeHints hints;
  long supplied = 0;
  int min_w = 0, min_h = 0;
  if (XGetWMNormalHints(display, window, &hints, &supplied) && (hints.flags & PMinSize)) {
    min_w = hints.min_width;
    min_h = hints.min_height;
  }
  printf("0x%lx\t%s\t%d\t%d\t%d\t%d\t%d\t%d\n", (unsigned long)window, title, x, y, attributes.width, attributes.height,
         min_w, min_h);
  XFree(title);
}

int main(int argc, char** argv) {
  if (argc < 2) {
    fprintf(stderr, "usage: xwin list | close <id> | key <id> <keysym> | click <id> x y | geometry <id> x y w h\n");
    return 2;
  }
  Display* display = XOpenDisplay(NULL);
  if (!display) {
    fprintf(stderr, "xwin: cannot open display\n");
    return 1;
  }
  XSetErrorHandler(ignore_errors);
  Window root = DefaultRootWindow(display);
  if (strcmp(argv[1], "list") == 0) {
    Window parent, *children = NULL;
    unsigned int count = 0;
    if (XQueryTree(display, root, &root, &parent, &children, &count)) {
      for (unsigned int i = 0; i < count; ++i) print_window(display, children[i]);
      XFree(children);
    }
  } else if (strcmp(argv[1], "close") == 0 && argc == 3) {
    Window window = (Window)strtoul(argv[2], NULL, 0);
    XEvent event;
    memset(&event, 0, sizeof event);
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = (long)XInternAtom(display, "WM_DELETE_WINDOW", False);
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(display, window, False, NoEventMask, &event);
  } else if (strcmp(argv[1], "key") == 0 && argc == 4) {
    Window window = (Window)strtoul(argv[2], NULL, 0);
    KeyCode code = XKeysymToKeycode(display, XStringToKeysym(argv[3]));
    XRaiseWindow(display, window);
    XSetInputFocus(display, window, RevertToParent, CurrentTime);
    XSync(display, False);
    XTestFakeKeyEvent(display, code, True, CurrentTime);
    XTestFakeKeyEvent(display, code, False, CurrentTime);
  } else if (strcmp(argv[1], "click") == 0 && argc == 5) {
    Window window = (Window)strtoul(argv[2], NULL, 0);
    int x = 0, y = 0;
    Window child;
    XRaiseWindow(display, window);
    XSetInputFocus(display, window, RevertToParent, CurrentTime);
    XTranslateCoordinates(display, window, root, atoi(argv[3]), atoi(argv[4]), &x, &y, &child);
    XSync(display, False);
    XTestFakeMotionEvent(display, -1, x, y, CurrentTime);
    XTestFakeButtonEvent(display, 1, True, CurrentTime);
    XTestFakeButtonEvent(display, 1, False, CurrentTime);
  } else if (strcmp(argv[1], "geometry") == 0 && argc == 7) {
    Window window = (Window)strtoul(argv[2], NULL, 0);
    XMoveResizeWindow(display, window, atoi(argv[3]), atoi(argv[4]), (unsigned)atoi(argv[5]), (unsigned)atoi(argv[6]));
  } else {
    fprintf(stderr, "xwin: unknown command\n");
    XCloseDisplay(display);
    return 2;
  }
  XSync(display, False);
  XCloseDisplay(display);
  return 0;
}
