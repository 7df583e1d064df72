// The minisign signature check that every installer must pass, after the
// download and again just before the hand-off.
#pragma once

#include <cstdint>
#include <expected>
#include <memory>
#include <span>
#include <string>
#include <string_view>

namespace veskor::updates {

// The check over data that arrives in pieces, so that a download is
// hashed while it arrives and only the verdict is left when it ends.
// Each failed check has its own error, checked in the format's order;
// nothing passes after one.
class SignatureCheck {
 public:
  // `signature` is the manifest's text: the Base64 of a minisign signature
  // file. `pubkey` is the Base64 of a minisign public-key file (152
  // characters). `version` is the offered version that a "version:" field
  // of the trusted comment, when there is one, must name. Fails with the
  // errors of the checks that need no data: decoding, key id, algorithm.
  static std::expected<SignatureCheck, std::string> start(std::string_view signature, std::string_view version,
                                                          std::string_view pubkey);

  SignatureCheck(SignatureCheck&&) noexcept;
  SignatureCheck& operator=(SignatureCheck&&) noexcept;
  ~SignatureCheck();

  // Whether the signature is over a hash of the data ("ED"), taken piece
  // by piece, or over the data itself (legacy "Ed"). A caller that keeps
  // the data anyway gives a legacy check the data whole to finish(), so
  // that no second copy is made.
  bool prehashed() const;

  // The next piece of the data. A prehashed ("ED") signature only hashes
  // it; a legacy ("Ed") one signs the data itself, so its check keeps a
  // copy of every piece until finish().
  void update(std::span<const std::uint8_t> piece);

  // The verdict over everything given, `last` included: the data
  // signature, then the global signature, then the version binding. The
  // same as verify_update_signature over the same bytes; a legacy check
  // given its data whole here makes no copy of it.
  std::expected<void, std::string> finish(std::span<const std::uint8_t> last = {}) &&;

 private:
  struct State;
  explicit SignatureCheck(std::unique_ptr<State> state);
  std::unique_ptr<State> state_;
};

// The check over data held whole.
std::expected<void, std::string> verify_update_signature(std::span<const std::uint8_t> data, std::string_view signature,
                                                         std::string_view version, std::string_view pubkey);

// The same, with the updater key fixed into the program.
std::expected<void, std::string> verify_update_signature(std::span<const std::uint8_t> data, std::string_view signature,
                                                         std::string_view version);

}  // namespace veskor::updates
