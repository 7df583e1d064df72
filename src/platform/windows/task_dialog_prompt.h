// The native message dialog with two buttons of our own: a task dialog with
// the information icon and no owner. True when the first button was chosen;
// any other way of closing it (the window's close box, Escape) is the
// second button's answer, and so is a dialog that could not be shown.
// Blocks until answered: callers run it on a thread of its own.
#pragma once

#include "webshell/backend.h"

namespace veskor::platform {

bool ask_with_task_dialog(const webshell::MessageDialog& dialog);

}  // namespace veskor::platform
