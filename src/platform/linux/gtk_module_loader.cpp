#include "platform/linux/gtk_module.h"
#include "platform/linux/program_module.h"

namespace veskor::webshell {

// GTK fixes nothing for the process at its first window.
void prepare_platform_process() {}

// The engine data folder is the Windows engine's: WebKitGTK keeps its data
// where it always has, so the option is not used here.
std::expected<std::unique_ptr<Backend>, std::string> make_platform_backend(const BackendOptions& /*options*/) {
  auto folder = platform::program_folder();
  if (!folder) return std::unexpected(folder.error());
  // Never closed: the toolkit cannot be unloaded from a process that used it.
  // Shared: the toolkit finds the widget types of its own templates (a
  // tooltip's window, say) by symbol lookup in the process; when that fails
  // it registers every type it has, which pages in most of its code.
  auto entry = platform::load_module_entry(*folder / platform::gtk_module_file, platform::gtk_module_entry,
                                           "window module", platform::ModuleScope::shared);
  if (!entry) return std::unexpected(entry.error());
  platform::GtkBackendResult made = std::unexpected(std::string("the window module made no backend"));
  reinterpret_cast<platform::GtkModuleEntry> (*entry)(&made);
  return made;
}

}  // namespace veskor::webshell
