/*
 * Connects the program's factories for the HTTP client, ZIP extractor and key storage to the
 * function table of one loaded module. All three go through services_module(), which keeps the
 * outcome of a single load. The client factory loads at once; the other two return objects holding
 * a lambda that loads when run.
 */
#include "identity/first_use_key_storage.h"
#include "platform/linux/program_module.h"
#include "platform/linux/services_module.h"

namespace veskor::platform {
namespace {

// Answers every request with the reason there is no client.
class UnavailableHttpClient final : public updates::HttpClient {
 public:
  explicit UnavailableHttpClient(std::string reason) : reason_(std::move(reason)) {}
  std::expected<int, std::string> get(const updates::HttpRequest&, const updates::HttpResponseHandler&) override {
    return std::unexpected(reason_);
  }

 private:
  std::string reason_;
};

}  // namespace

std::expected<const ServicesModule*, std::string> load_services_module(const std::filesystem::path& path) {
  auto entry = load_module_entry(path, services_module_entry, "services module", ModuleScope::own);
  if (!entry) return std::unexpected(entry.error());
  // dlsym's address carries no type, so the cast must match the entry's real signature.
  return reinterpret_cast<ServicesModuleEntry>(*entry)();
}

std::expected<const ServicesModule*, std::string> services_module() {
  // Concurrent first callers wait while one thread initialises this static. A failure is kept too,
  // so a module put in place later is not seen until the program restarts.
  static const auto loaded = []() -> std::expected<const ServicesModule*, std::string> {
    auto folder = program_folder();
    if (!folder) return std::unexpected(folder.error());
    return load_services_module(*folder / services_module_file);
  }();
  return loaded;
}

}  // namespace veskor::platform

namespace veskor::updates {

std::unique_ptr<HttpClient> make_system_http_client(const HttpClientOptions& options) {
  auto module = platform::services_module();
  // A failed load still yields a client, so the reason surfaces from get() and not here.
  if (!module) return std::make_unique<platform::UnavailableHttpClient>(module.error());
  return (*module)->make_http_client(options);
}

ZipExtractor system_zip_extractor() {
  return [](std::span<const std::uint8_t> archive, const NativePath& destination) -> std::expected<void, std::string> {
    auto module = platform::services_module();
    if (!module) return std::unexpected(module.error());
    return (*module)->extract_zip(archive, destination);
  };
}

}  // namespace veskor::updates

namespace veskor::identity {

std::shared_ptr<KeyStorage> make_system_key_storage(std::string_view identifier) {
  // Owns a copy of the identifier, because the caller's view may be gone when the lambda runs.
  return std::make_shared<FirstUseKeyStorage>([identifier = std::string(identifier)]() -> std::shared_ptr<KeyStorage> {
    auto module = platform::services_module();
    return module ? (*module)->make_key_storage(identifier) : nullptr;
  });
}

}  // namespace veskor::identity
