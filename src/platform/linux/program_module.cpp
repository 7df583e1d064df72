/*
 * Locates the running program's folder through /proc and loads shared objects with dlopen, turning
 * each failure into text that names the module by the caller's label.
 */
#include "platform/linux/program_module.h"

#include <dlfcn.h>

#include <system_error>

namespace veskor::platform {
namespace {

std::string last_load_error() {
  // dlerror's text is per thread, read right after the failed call.
  const char* text = dlerror();  // NOLINT(concurrency-mt-unsafe)
  // dlerror gives null when no error is pending, and a std::string must not be built from null.
  return text ? std::string(text) : std::string("unknown error");
}

}  // namespace

std::expected<std::filesystem::path, std::string> program_folder() {
  std::error_code error;
  auto program = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) return std::unexpected("cannot find the program's folder: " + error.message());
  return program.parent_path();
}

std::expected<void*, std::string> load_module_entry(const std::filesystem::path& path, const char* entry,
                                                    std::string_view what, ModuleScope scope) {
  // RTLD_NOW resolves the module's undefined symbols here, so a missing one fails this load and
  // not some later call.
  void* module = dlopen(path.c_str(), RTLD_NOW | (scope == ModuleScope::shared ? RTLD_GLOBAL : RTLD_LOCAL));
  if (!module) return std::unexpected("cannot load the " + std::string(what) + ": " + last_load_error());
  void* symbol = dlsym(module, entry);
  if (!symbol) return std::unexpected("the " + std::string(what) + " has no entry: " + last_load_error());
  return symbol;
}

}  // namespace veskor::platform
