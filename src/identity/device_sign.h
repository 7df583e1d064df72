// `device_sign`: a site page has a challenge of its choosing signed by the
// device key.
#pragma once

#include <cstddef>

#include "identity/computer_name.h"
#include "identity/device_key_store.h"
#include "webshell/app_handle.h"
#include "webshell/invoke.h"

namespace veskor::identity {

// The challenge's UTF-8 length, in bytes, may be 1 to this.
inline constexpr std::size_t max_challenge_bytes = 512;

// {publicKey, signature, deviceId, computerName, appVersion}, in that order,
// or one error sentence. Checks in this order: the `challenge` argument, the
// site origin, the challenge's length, then the key storage (opened once for
// the public key and the signature; a TPM signature may take a second).
webshell::InvokeResult device_sign(const webshell::AppHandle& app, const webshell::Invoke& call,
                                   DeviceKeyStore& key_store, const EnvironmentLookup& environment);

}  // namespace veskor::identity
