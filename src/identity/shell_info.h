// `shell_info`: tells a site page that it runs in the desktop program.
#pragma once

#include "identity/computer_name.h"
#include "identity/device_key_store.h"
#include "webshell/app_handle.h"
#include "webshell/invoke.h"

namespace veskor::identity {

// {bridge, appVersion, platform, computerName, deviceId}, in that order;
// deviceId is null when the key storage cannot be used. The only error is the
// site-origin refusal. Blocks its worker thread on the main thread and the key
// storage.
webshell::InvokeResult shell_info(const webshell::AppHandle& app, const webshell::Invoke& call,
                                  DeviceKeyStore& key_store, const EnvironmentLookup& environment);

}  // namespace veskor::identity
