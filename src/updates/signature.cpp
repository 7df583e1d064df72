/*
 * Checks that data carries a minisign signature by the given public key and was signed for the
 * offered version. SignatureCheck::start decodes the key and signature and matches them, update
 * takes the data in pieces, and finish verifies the data signature, then the global signature,
 * then the version. That order matters: the trusted comment is not used until the global signature
 * has vouched for it. verify_update_signature does the same for data that is already whole. What
 * passes between the calls lives in State.
 */
#include "updates/signature.h"

#include <sodium.h>

#include <algorithm>
#include <array>
#include <optional>
#include <vector>

#include "base/encoding.h"
#include "base/semver.h"
#include "build_config.h"

namespace veskor::updates {
namespace {

// A decoded key or signature line is two algorithm bytes, this id, then the key or signature: 2 +
// 8 + 32 = 42 bytes for a key and 2 + 8 + 64 = 74 for a signature.
constexpr std::size_t key_id_size = 8;
constexpr std::string_view trusted_comment_prefix = "trusted comment: ";
constexpr std::string_view version_field = "version:";

using KeyId = std::array<std::uint8_t, key_id_size>;

struct PublicKey {
  KeyId key_id;
  std::array<std::uint8_t, crypto_sign_PUBLICKEYBYTES> key;
};

// The first three fields come from the signature file's second line, the trusted comment from the
// third and the global signature from the fourth.
struct Signature {
  std::array<std::uint8_t, 2> algorithm;
  KeyId key_id;
  std::array<std::uint8_t, crypto_sign_BYTES> signature;
  std::string trusted_comment;
  std::array<std::uint8_t, crypto_sign_BYTES> global_signature;
};

// Lines as minisign reads them: ended by a line feed, with a carriage
// return before it not part of the line. Text after the last line feed is
// a last line.
std::vector<std::string_view> split_lines(std::string_view text) {
  // The lines are views into the given text, which must outlive them. "a\r\nb\n" gives "a" and
  // "b", with no empty line after the last line feed.
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    auto end = text.find('\n');
    auto line = text.substr(0, end);
    if (line.ends_with('\r')) line.remove_suffix(1);
    lines.push_back(line);
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return lines;
}

std::string_view as_text(const Bytes& bytes) { return {reinterpret_cast<const char*>(bytes.data()), bytes.size()}; }

// Copies N bytes without a bounds check, so callers compare the length before calling it.
template <std::size_t N>
std::array<std::uint8_t, N> take(const Bytes& bytes, std::size_t offset) {
  std::array<std::uint8_t, N> out;
  std::copy_n(bytes.begin() + static_cast<std::ptrdiff_t>(offset), N, out.begin());
  return out;
}

std::expected<PublicKey, std::string> decode_public_key(std::string_view pubkey) {
  // Base64 is undone twice: the outer layer holds the text of the whole key file, and its second
  // line is Base64 again.
  auto file = base64_decode(pubkey);
  if (!file) return std::unexpected("the public key is not valid Base64");
  auto lines = split_lines(as_text(*file));
  if (lines.size() < 2) return std::unexpected("the public key file has no key line");
  auto key = base64_decode(lines[1]);
  if (!key) return std::unexpected("the public key line is not valid Base64");
  if (key->size() != 2 + key_id_size + crypto_sign_PUBLICKEYBYTES) {
    return std::unexpected("the public key has the wrong length");
  }
  // Both spellings of the second byte are accepted for a key; in a signature the same letter
  // selects the mode.
  if ((*key)[0] != 'E' || ((*key)[1] != 'd' && (*key)[1] != 'D')) {
    return std::unexpected("the public key is not an Ed25519 key");
  }
  return PublicKey{take<key_id_size>(*key, 2), take<crypto_sign_PUBLICKEYBYTES>(*key, 2 + key_id_size)};
}

std::expected<Signature, std::string> decode_signature(std::string_view text) {
  auto file = base64_decode(text);
  if (!file) return std::unexpected("the signature is not valid Base64");
  auto lines = split_lines(as_text(*file));
  // Needs the comment, signature, trusted comment and global signature lines; anything after the
  // fourth is ignored.
  if (lines.size() < 4) return std::unexpected("the signature file is incomplete");
  // lines[0] is the untrusted comment: nothing rests on it.
  auto signature_line = base64_decode(lines[1]);
  if (!signature_line) return std::unexpected("the signature line is not valid Base64");
  if (signature_line->size() != 2 + key_id_size + crypto_sign_BYTES) {
    return std::unexpected("the signature has the wrong length");
  }
  if (!lines[2].starts_with(trusted_comment_prefix)) {
    return std::unexpected("the signature has no trusted comment");
  }
  auto global_line = base64_decode(lines[3]);
  if (!global_line) return std::unexpected("the global signature is not valid Base64");
  if (global_line->size() != crypto_sign_BYTES) {
    return std::unexpected("the global signature has the wrong length");
  }
  Signature out;
  out.algorithm = take<2>(*signature_line, 0);
  out.key_id = take<key_id_size>(*signature_line, 2);
  out.signature = take<crypto_sign_BYTES>(*signature_line, 2 + key_id_size);
  // The prefix is cut off because the global signature covers only the text after it. The text is
  // copied, since the lines point into a local buffer.
  out.trusted_comment = std::string(lines[2].substr(trusted_comment_prefix.size()));
  out.global_signature = take<crypto_sign_BYTES>(*global_line, 0);
  return out;
}

bool verify_ed25519(std::span<const std::uint8_t> signature, std::span<const std::uint8_t> message,
                    const PublicKey& key) {
  // libsodium answers 0 for a valid signature, so the result is compared and not used as a truth
  // value.
  return crypto_sign_verify_detached(signature.data(), message.data(), message.size(), key.key.data()) == 0;
}

// The first tab-separated field that begins with "version:" decides; a
// trusted comment without one binds no version.
std::expected<void, std::string> check_version_binding(std::string_view trusted_comment, std::string_view offered) {
  std::optional<std::string_view> named;
  std::string_view rest = trusted_comment;
  while (true) {
    auto tab = rest.find('\t');
    auto field = rest.substr(0, tab);
    if (field.starts_with(version_field)) {
      // In a comment of "timestamp:1", a tab and "version:1.2.3", the second field matches and
      // names 1.2.3.
      named = field.substr(version_field.size());
      break;
    }
    if (tab == std::string_view::npos) break;
    rest.remove_prefix(tab + 1);
  }
  if (!named) return {};
  auto signed_version = parse_semver(without_leading_v(*named));
  auto offered_version = parse_semver(offered);
  // Compares parsed versions and not their text; a version that does not parse on either side
  // counts as a mismatch.
  if (!signed_version || !offered_version || *signed_version != *offered_version) {
    return std::unexpected("the signature was made for another version");
  }
  return {};
}

}  // namespace

// Lives from start to finish. hash is initialised only when prehashed is true, and kept is filled
// only when it is false.
struct SignatureCheck::State {
  PublicKey key;
  Signature signature;
  std::string version;
  bool prehashed = false;
  crypto_generichash_state hash;
  Bytes kept;  // legacy only: what was given so far
};

SignatureCheck::SignatureCheck(std::unique_ptr<State> state) : state_(std::move(state)) {}
// Defaulted here, after State is defined, because unique_ptr needs the complete type to delete it.
SignatureCheck::SignatureCheck(SignatureCheck&&) noexcept = default;
SignatureCheck& SignatureCheck::operator=(SignatureCheck&&) noexcept = default;
SignatureCheck::~SignatureCheck() = default;

std::expected<SignatureCheck, std::string> SignatureCheck::start(std::string_view signature, std::string_view version,
                                                                 std::string_view pubkey) {
  // sodium_init returns 1 when the library is already initialised, so only a negative value is a
  // failure.
  if (sodium_init() < 0) return std::unexpected("the signature library could not start");
  auto key = decode_public_key(pubkey);
  if (!key) return std::unexpected(key.error());
  auto sig = decode_signature(signature);
  if (!sig) return std::unexpected(sig.error());
  // Matching ids only show which key was meant and give a clearer error; the proof is the
  // verification in finish.
  if (sig->key_id != key->key_id) {
    return std::unexpected("the signature was made with another key");
  }
  if (sig->algorithm[0] != 'E' || (sig->algorithm[1] != 'D' && sig->algorithm[1] != 'd')) {
    return std::unexpected("the signature algorithm is not supported");
  }
  auto state = std::make_unique<State>();
  state->key = *key;
  state->signature = std::move(*sig);
  state->version = std::string(version);
  // "D" means the signature covers a BLAKE2b hash of the data, "d" that it covers the data itself.
  state->prehashed = state->signature.algorithm[1] == 'D';
  // Unkeyed, with a 64-byte result; finish must ask for the same length.
  if (state->prehashed) crypto_generichash_init(&state->hash, nullptr, 0, crypto_generichash_BYTES_MAX);
  return SignatureCheck(std::move(state));
}

bool SignatureCheck::prehashed() const { return state_->prehashed; }

// Prehashed data is hashed and let go, so memory use stays constant. The legacy form must keep all
// of it, because it is verified as one message.
void SignatureCheck::update(std::span<const std::uint8_t> piece) {
  if (state_->prehashed) {
    crypto_generichash_update(&state_->hash, piece.data(), piece.size());
  } else {
    state_->kept.insert(state_->kept.end(), piece.begin(), piece.end());
  }
}

// Callable only on an rvalue, because it uses the check up: the hash cannot continue once it is
// finalised. `last` is the remaining data and may be empty if update had everything.
std::expected<void, std::string> SignatureCheck::finish(std::span<const std::uint8_t> last) && {
  State& state = *state_;
  const auto& sig = state.signature;
  bool valid = false;
  if (state.prehashed) {
    update(last);
    std::array<std::uint8_t, crypto_generichash_BYTES_MAX> digest;
    crypto_generichash_final(&state.hash, digest.data(), digest.size());
    valid = verify_ed25519(sig.signature, digest, state.key);
  } else if (state.kept.empty()) {
    // The data given whole, as before the hand-off: checked where it lies.
    valid = verify_ed25519(sig.signature, last, state.key);
  } else {
    update(last);
    valid = verify_ed25519(sig.signature, state.kept, state.key);
  }
  if (!valid) return std::unexpected("the signature does not match the data");

  // The global signature covers the 64 signature bytes followed by the trusted comment, which ties
  // the comment to this very signature.
  std::vector<std::uint8_t> global_message(sig.signature.begin(), sig.signature.end());
  global_message.insert(global_message.end(), sig.trusted_comment.begin(), sig.trusted_comment.end());
  if (!verify_ed25519(sig.global_signature, global_message, state.key)) {
    return std::unexpected("the global signature does not match the trusted comment");
  }
  return check_version_binding(sig.trusted_comment, state.version);
}

std::expected<void, std::string> verify_update_signature(std::span<const std::uint8_t> data, std::string_view signature,
                                                         std::string_view version, std::string_view pubkey) {
  auto check = SignatureCheck::start(signature, version, pubkey);
  if (!check) return std::unexpected(check.error());
  // The whole data goes in as the last piece, so a legacy signature is checked without copying the
  // data.
  return std::move(*check).finish(data);
}

std::expected<void, std::string> verify_update_signature(std::span<const std::uint8_t> data, std::string_view signature,
                                                         std::string_view version) {
  // Uses the public key from the build configuration.
  return verify_update_signature(data, signature, version, config::updater_pubkey);
}

}  // namespace veskor::updates
