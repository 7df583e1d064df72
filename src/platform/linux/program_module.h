// The modules beside the program (the window module, the services module):
// where they are, and loading one for good to find its one exported entry.
#pragma once

#include <expected>
#include <filesystem>
#include <string>
#include <string_view>

namespace veskor::platform {

// The folder of the running program.
std::expected<std::filesystem::path, std::string> program_folder();

// Whether the libraries a module brings are seen by the process's own symbol
// lookups, as a program's linked libraries are.
enum class ModuleScope {
  own,     // only the module binds to them
  shared,  // the whole process finds them
};

// Loads the module at `path`, never to unload it (what it made may outlive
// any owner of the handle), and finds `entry` in it. Errors name the module
// as `what` ("window module").
std::expected<void*, std::string> load_module_entry(const std::filesystem::path& path, const char* entry,
                                                    std::string_view what, ModuleScope scope);

}  // namespace veskor::platform
