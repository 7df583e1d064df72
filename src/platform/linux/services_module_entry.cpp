// The services module's one exported symbol; everything else in the module
// stays its own.
#include "platform/linux/curl_http_client.h"
#include "platform/linux/openssl_key_storage.h"
#include "platform/linux/services_module.h"
#include "updates/zip_extract.h"

extern "C" [[gnu::visibility("default")]] const veskor::platform::ServicesModule* veskor_services() {
  static constexpr veskor::platform::ServicesModule module{veskor::platform::make_curl_http_client,
                                                           veskor::platform::make_openssl_key_storage,
                                                           veskor::updates::extract_zip};
  return &module;
}
