#include <dlfcn.h>

#include <filesystem>
#include <system_error>

#include "platform/linux/gtk_module.h"

namespace veskor::webshell {
namespace {

std::string last_load_error() {
  // Called on the main thread alone, right after the failed call.
  const char* text = dlerror();  // NOLINT(concurrency-mt-unsafe)
  return text ? std::string(text) : std::string("unknown error");
}

}  // namespace

// GTK fixes nothing for the process at its first window.
void prepare_platform_process() {}

// The engine data folder is the Windows engine's: WebKitGTK keeps its data
// where it always has, so the option is not used here.
std::expected<std::unique_ptr<Backend>, std::string> make_platform_backend(const BackendOptions& /*options*/) {
  std::error_code error;
  auto program = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) return std::unexpected("cannot find the program's folder: " + error.message());
  auto module_path = program.parent_path() / platform::gtk_module_file;
  // Never closed: the toolkit cannot be unloaded from a process that used it.
  void* module = dlopen(module_path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!module) return std::unexpected("cannot load the window module: " + last_load_error());
  auto entry = reinterpret_cast<platform::GtkModuleEntry>(dlsym(module, platform::gtk_module_entry));
  if (!entry) return std::unexpected("the window module has no entry: " + last_load_error());
  platform::GtkBackendResult made = std::unexpected(std::string("the window module made no backend"));
  entry(&made);
  return made;
}

}  // namespace veskor::webshell
