/*
 * Answers a signing request with a chain of checks and key operations, each ending the call with
 * its own error text. The argument, origin and length are settled before the key store is touched,
 * so a refused call neither opens nor makes a key. The handles opened after that are released when
 * the function returns.
 */
#include "identity/device_sign.h"

#include "base/encoding.h"
#include "identity/command_args.h"
#include "identity/read_public_key.h"
#include "identity/sign_digest.h"
#include "identity/site_origin.h"

namespace veskor::identity {

webshell::InvokeResult device_sign(const webshell::AppHandle& app, const webshell::Invoke& call,
                                   DeviceKeyStore& key_store, const EnvironmentLookup& environment) {
  auto challenge = string_argument(call.args, "device_sign", "challenge");
  if (!challenge) return std::unexpected(challenge.error());
  if (auto allowed = require_site_origin(app, call.caller.window_label); !allowed) {
    return std::unexpected(allowed.error());
  }
  // Signed exactly as received: not decoded, trimmed or normalised.
  if (challenge->empty() || challenge->size() > max_challenge_bytes) {
    return std::unexpected(std::string("The challenge is not valid."));
  }

  // One opening for both: the public key sent is the key that signed.
  auto device_key = key_store.open_device_key();
  if (!device_key) return std::unexpected(device_key.error());
  auto public_key = read_public_key(*device_key);
  if (!public_key) return std::unexpected(public_key.error());
  // The key signs the SHA-256 of the challenge's bytes, so a verifier must work from those same
  // bytes.
  auto signature = sign_digest(*device_key, sha256(as_bytes(*challenge)));
  if (!signature) return std::unexpected(signature.error());

  // OrderedJson keeps insertion order, so the order of these assignments is the order in the
  // reply.
  OrderedJson reply;
  reply["publicKey"] = public_key->public_key;
  reply["signature"] = base64url_encode(*signature);
  reply["deviceId"] = public_key->device_id;
  reply["computerName"] = computer_name(environment);
  reply["appVersion"] = app.config().version;
  return reply;
}

}  // namespace veskor::identity
