// The window module's one exported symbol; everything else in the module
// stays its own.
#include "platform/linux/gtk_backend.h"
#include "platform/linux/gtk_module.h"

extern "C" [[gnu::visibility("default")]] void veskor_make_gtk_backend(veskor::platform::GtkBackendResult* made) {
  *made = veskor::platform::make_gtk_backend();
}
