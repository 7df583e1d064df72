// The GTK and WebKitGTK backend is a module of its own beside the program,
// loaded by the first copy only: a later copy hands its link over without
// mapping the toolkit and the engine, which cost more than the rest of its
// start. The program and its module are built together, so the entry takes
// C++ types.
#pragma once

#include <expected>
#include <memory>
#include <string>

#include "webshell/backend.h"

namespace veskor::platform {

using GtkBackendResult = std::expected<std::unique_ptr<webshell::Backend>, std::string>;

inline constexpr const char* gtk_module_file = "veskor-gtk.so";
inline constexpr const char* gtk_module_entry = "veskor_make_gtk_backend";

// The entry's type: it fills `made`.
using GtkModuleEntry = void (*)(GtkBackendResult* made);

}  // namespace veskor::platform
