// The HTTP client, the key storage and the ZIP extractor are a module of
// their own beside the program, loaded at their first use: libcurl, OpenSSL
// and libzip (which brings OpenSSL too), with the dozen libraries they
// bring, would otherwise be mapped and relocated at every start (about
// 3.8 MiB of the UI process), and the program needs them only for the update
// check, 20 seconds after its start, and for a site page's device-key
// command. The program and its module are built together, so the entry
// takes C++ types.
#pragma once

#include <expected>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "identity/key_storage.h"
#include "updates/http_client.h"
#include "updates/zip_extract.h"

namespace veskor::platform {

struct ServicesModule {
  std::unique_ptr<updates::HttpClient> (*make_http_client)(const updates::HttpClientOptions& options);
  std::shared_ptr<identity::KeyStorage> (*make_key_storage)(std::string_view identifier);
  std::expected<void, std::string> (*extract_zip)(std::span<const std::uint8_t> archive, const NativePath& destination);
};

inline constexpr const char* services_module_file = "veskor-services.so";
inline constexpr const char* services_module_entry = "veskor_services";

// The entry's type.
using ServicesModuleEntry = const ServicesModule* (*)();

// Loads the module at `path` (again: the same one), never to unload it.
std::expected<const ServicesModule*, std::string> load_services_module(const std::filesystem::path& path);

// The module beside the program, loaded by the first call from any thread;
// later calls answer as the first did.
std::expected<const ServicesModule*, std::string> services_module();

}  // namespace veskor::platform
