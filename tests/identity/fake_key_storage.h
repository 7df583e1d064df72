// A scripted key storage: each of the seven calls answers as the test says,
// every call is recorded with its arguments, and every handle is accounted
// for (opened, freed, in which order).
#pragma once

#include <condition_variable>
#include <cstdint>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "base/encoding.h"
#include "identity/device_key_handles.h"
#include "identity/key_storage.h"

namespace veskor::identity::testing {

// The software provider's name, as the cases expect the store to ask for it.
inline const std::string software(key_providers[1]);

struct FakeProvider {
  KeyStorageStatus open = status_success;
  KeyStorageStatus open_key = status_success;  // nte_bad_keyset: no key yet
  KeyStorageStatus create = status_success;
  KeyStorageStatus finalize = status_success;
};

// 8-byte header, then the point: bytes 0, 1, ..., 63.
Bytes sample_blob();
// 64 bytes: 200, 201, ...
Bytes sample_signature();

class FakeKeyStorage final : public KeyStorage {
 public:
  // By provider name; a name not listed fails to open with 0x80090035.
  std::map<std::string, FakeProvider, std::less<>> providers;
  // Answers for the n-th opening of a provider (0-based), over the above.
  std::map<int, KeyStorageStatus> open_overrides;

  KeyStorageStatus export_size_status = status_success;
  std::uint32_t export_size = 72;  // reported by the size query
  KeyStorageStatus export_status = status_success;
  Bytes blob = sample_blob();                   // written, as far as the buffer holds
  std::optional<std::uint32_t> export_written;  // reported; default: bytes written

  KeyStorageStatus sign_size_status = status_success;
  std::uint32_t sign_size = 64;
  KeyStorageStatus sign_status = status_success;
  Bytes signature = sample_signature();
  std::optional<std::uint32_t> sign_written;
  // Holds each signature until this many signing calls are inside at once
  // (bounded wait); `all_met` tells whether they met.
  int sign_rendezvous = 0;
  // Holds each of the first this many openings that find no key until all of
  // them have (bounded wait): first uses that all see the key missing before
  // any of them makes it.
  int missing_key_rendezvous = 0;

  // Starts as most machines without a TPM: the platform provider cannot be
  // opened, the software provider holds the key. A finalized key is then
  // found by later openings of its provider, and making another one of that
  // name there gives nte_exists, as the name is taken.
  FakeKeyStorage();

  KeyStorageStatus open_storage_provider(KeyStorageHandle& provider, std::string_view provider_name,
                                         std::uint32_t flags) override;
  KeyStorageStatus open_key(KeyStorageHandle provider, KeyStorageHandle& key, std::string_view key_name,
                            std::uint32_t legacy_key_spec, std::uint32_t flags) override;
  KeyStorageStatus create_persisted_key(KeyStorageHandle provider, KeyStorageHandle& key, std::string_view algorithm,
                                        std::string_view key_name, std::uint32_t legacy_key_spec,
                                        std::uint32_t flags) override;
  KeyStorageStatus finalize_key(KeyStorageHandle key, std::uint32_t flags) override;
  KeyStorageStatus export_key(KeyStorageHandle key, std::string_view blob_type, std::span<std::uint8_t> output,
                              std::uint32_t& size, std::uint32_t flags) override;
  KeyStorageStatus sign_hash(KeyStorageHandle key, std::span<const std::uint8_t> digest, std::span<std::uint8_t> output,
                             std::uint32_t& size, std::uint32_t flags) override;
  KeyStorageStatus free_object(KeyStorageHandle object) override;

  // Recorded calls, e.g. "open_key provider=1 name=VESKOR device key spec=0 flags=0x40".
  std::vector<std::string> calls() const;
  // "free key 2" / "free provider 1", in order.
  std::vector<std::string> frees() const;
  int opened() const;
  int freed() const;
  std::set<KeyStorageHandle> live() const;
  std::vector<Bytes> digests() const;
  bool all_met() const;

 private:
  KeyStorageHandle add(bool is_key, const std::string& provider_name);
  void record(std::string call);
  void meet(std::unique_lock<std::mutex>& lock, int& inside, int expected);

  mutable std::mutex mutex_;
  std::condition_variable met_;
  int signing_now_ = 0;
  int missing_now_ = 0;
  bool all_met_ = true;
  std::vector<std::string> calls_;
  std::vector<std::string> frees_;
  std::vector<Bytes> digests_;
  int opened_ = 0;
  int freed_ = 0;
  int provider_openings_ = 0;
  KeyStorageHandle next_handle_ = 1;
  struct Object {
    bool is_key;
    std::string provider_name;
  };
  std::map<KeyStorageHandle, Object> live_;
};

}  // namespace veskor::identity::testing
