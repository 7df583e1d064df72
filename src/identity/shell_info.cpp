#include "identity/shell_info.h"

#include "identity/read_public_key.h"
#include "identity/site_origin.h"

namespace veskor::identity {

webshell::InvokeResult shell_info(const webshell::AppHandle& app, const webshell::Invoke& call,
                                  DeviceKeyStore& key_store, const EnvironmentLookup& environment) {
  if (auto allowed = require_site_origin(app, call.caller.window_label); !allowed) {
    return std::unexpected(allowed.error());
  }
  std::string app_version = app.config().version;
  std::string name = computer_name(environment);
  // A key storage that cannot be used shows only as a null deviceId; its
  // error is dropped here on purpose.
  auto device_key = read_public_key(key_store);

  OrderedJson reply;
  reply["bridge"] = 1;
  reply["appVersion"] = app_version;
  reply["platform"] = "windows";
  reply["computerName"] = name;
  reply["deviceId"] = device_key ? OrderedJson(device_key->device_id) : OrderedJson(nullptr);
  return reply;
}

}  // namespace veskor::identity
