/*
 * Plays a key storage in memory whose answers a test scripts through public fields. Calls that
 * give out a handle enter it in a table of live objects with its provider's name, and later calls
 * look the handle up there to find the script that applies. Calls and frees are logged as text in
 * two separate lists. Finalizing a key changes the script itself, so later openings find the key.
 * One mutex guards the tables, logs and counters, and a rendezvous can hold callers until enough
 * of them have arrived; the scripted fields should be set before threads start.
 */
#include "fake_key_storage.h"

#include <algorithm>
#include <chrono>
#include <sstream>

#include "identity/device_key_handles.h"

namespace veskor::identity::testing {
namespace {

struct Hex {
  std::uint32_t value;
};

// Switches the stream back to decimal, or a number printed after the flags would come out in hex.
std::ostream& operator<<(std::ostream& out, Hex hex) { return out << "0x" << std::hex << hex.value << std::dec; }

template <class... Parts>
std::string text(const Parts&... parts) {
  std::ostringstream out;
  (out << ... << parts);
  return out.str();
}

}  // namespace

// Eight header bytes and the point bytes 0 to 63, 72 in all.
Bytes sample_blob() {
  Bytes blob = {0x45, 0x43, 0x53, 0x31, 0x20, 0x00, 0x00, 0x00};
  for (int i = 0; i < 64; ++i) blob.push_back(static_cast<std::uint8_t>(i));
  return blob;
}

Bytes sample_signature() {
  Bytes signature;
  // The cast wraps at 256: the bytes run from 200 to 255 and then, from i = 56, from 0 to 7.
  for (int i = 0; i < 64; ++i) signature.push_back(static_cast<std::uint8_t>(200 + i));
  return signature;
}

// By default the platform provider does not open and the software provider works, so an unscripted
// test runs through the fallback.
FakeKeyStorage::FakeKeyStorage() {
  providers[std::string(key_providers[0])].open = 0x80090035;
  // Indexing alone creates the entry with its default values; without an entry, opening this
  // provider would fail as an unknown name.
  providers[std::string(key_providers[1])];
}

// The caller must hold mutex_. Numbers are not reused after a free, so a stale handle is not
// mistaken for a newer object.
KeyStorageHandle FakeKeyStorage::add(bool is_key, const std::string& provider_name) {
  KeyStorageHandle handle = next_handle_++;
  live_.emplace(handle, Object{is_key, provider_name});
  ++opened_;
  return handle;
}

void FakeKeyStorage::record(std::string call) { calls_.push_back(std::move(call)); }

// Called with the lock held; the wait lets go of it so that others can get in. The count in inside
// never goes down, so once enough callers have come, later ones pass straight through.
void FakeKeyStorage::meet(std::unique_lock<std::mutex>& lock, int& inside, int expected) {
  ++inside;
  met_.notify_all();
  // The time limit turns a partner that never comes into a false all_met() instead of a test that
  // hangs.
  bool met = met_.wait_for(lock, std::chrono::seconds(20), [&] { return inside >= expected; });
  all_met_ = all_met_ && met;
}

KeyStorageStatus FakeKeyStorage::open_storage_provider(KeyStorageHandle& provider, std::string_view provider_name,
                                                       std::uint32_t flags) {
  std::lock_guard lock(mutex_);
  record(text("open_storage_provider name=", provider_name, " flags=", Hex{flags}));
  // Counts failed attempts as well, so open_overrides is keyed by the position of the attempt,
  // whichever provider it names.
  int opening = provider_openings_++;
  auto found = providers.find(provider_name);
  KeyStorageStatus status = found == providers.end() ? 0x80090035 : found->second.open;
  // An override replaces the provider's own status in both directions, success included.
  if (auto overridden = open_overrides.find(opening); overridden != open_overrides.end()) status = overridden->second;
  if (status != status_success) return status;
  provider = add(false, std::string(provider_name));
  return status_success;
}

KeyStorageStatus FakeKeyStorage::open_key(KeyStorageHandle provider, KeyStorageHandle& key, std::string_view key_name,
                                          std::uint32_t legacy_key_spec, std::uint32_t flags) {
  // A unique_lock, because meet() has to release the mutex while it waits.
  std::unique_lock lock(mutex_);
  record(text("open_key provider=", provider, " name=", key_name, " spec=", legacy_key_spec, " flags=", Hex{flags}));
  auto owner = live_.find(provider);
  if (owner == live_.end() || owner->second.is_key) return nte_invalid_handle;
  // A copy, since another thread may free the provider and erase its entry while meet() waits.
  const std::string name = owner->second.provider_name;
  // Read before the wait, so a caller that found the key missing still reports that even if
  // another has finalized it meanwhile.
  KeyStorageStatus status = providers.at(name).open_key;
  // With a rendezvous of 2 the first two misses meet here; a later one, such as a second look
  // before creating, does not wait.
  if (status == nte_bad_keyset && missing_now_ < missing_key_rendezvous) {
    meet(lock, missing_now_, missing_key_rendezvous);
  }
  if (status != status_success) return status;
  key = add(true, name);
  return status_success;
}

KeyStorageStatus FakeKeyStorage::create_persisted_key(KeyStorageHandle provider, KeyStorageHandle& key,
                                                      std::string_view algorithm, std::string_view key_name,
                                                      std::uint32_t legacy_key_spec, std::uint32_t flags) {
  std::lock_guard lock(mutex_);
  record(text("create_persisted_key provider=", provider, " algorithm=", algorithm, " name=", key_name,
              " spec=", legacy_key_spec, " flags=", Hex{flags}));
  auto owner = live_.find(provider);
  if (owner == live_.end() || owner->second.is_key) return nte_invalid_handle;
  const std::string name = owner->second.provider_name;
  // A key counts as existing once it is finalized, so two callers can both create one and are told
  // apart in finalize_key.
  if (providers.at(name).open_key == status_success) return nte_exists;
  KeyStorageStatus status = providers.at(name).create;
  if (status != status_success) return status;
  key = add(true, name);
  return status_success;
}

KeyStorageStatus FakeKeyStorage::finalize_key(KeyStorageHandle key, std::uint32_t flags) {
  std::lock_guard lock(mutex_);
  record(text("finalize_key key=", key, " flags=", Hex{flags}));
  auto found = live_.find(key);
  if (found == live_.end() || !found->second.is_key) return nte_invalid_handle;
  FakeProvider& provider = providers.at(found->second.provider_name);
  if (provider.finalize != status_success) return provider.finalize;
  // The first to finalize wins; a second key created in the meantime is refused here.
  if (provider.open_key == status_success) return nte_exists;
  // Changes the provider's script, so every store over this fake can open the key from now on.
  provider.open_key = status_success;
  return status_success;
}

KeyStorageStatus FakeKeyStorage::export_key(KeyStorageHandle key, std::string_view blob_type,
                                            std::span<std::uint8_t> output, std::uint32_t& size, std::uint32_t flags) {
  std::lock_guard lock(mutex_);
  record(text("export_key key=", key, " type=", blob_type, " buffer=", output.size(), " flags=", Hex{flags}));
  auto found = live_.find(key);
  if (found == live_.end() || !found->second.is_key) return nte_invalid_handle;
  // An empty buffer is the size query. It has its own status, so a test can fail either step
  // alone.
  if (output.empty()) {
    size = export_size;
    return export_size_status;
  }
  if (export_status != status_success) return export_status;
  std::size_t count = std::min(output.size(), blob.size());
  std::copy_n(blob.begin(), count, output.begin());
  // export_written changes the reported length alone, not the bytes copied.
  size = export_written.value_or(static_cast<std::uint32_t>(count));
  return status_success;
}

KeyStorageStatus FakeKeyStorage::sign_hash(KeyStorageHandle key, std::span<const std::uint8_t> digest,
                                           std::span<std::uint8_t> output, std::uint32_t& size, std::uint32_t flags) {
  std::unique_lock lock(mutex_);
  record(text("sign_hash key=", key, " digest=", digest.size(), " buffer=", output.size(), " flags=", Hex{flags}));
  auto found = live_.find(key);
  if (found == live_.end() || !found->second.is_key) return nte_invalid_handle;
  if (output.empty()) {
    size = sign_size;
    return sign_size_status;
  }
  // Stored before the scripted failure is checked, so a failed signing leaves its digest too.
  digests_.emplace_back(digest.begin(), digest.end());
  // Size queries have returned by now, so only real signings count towards the rendezvous.
  if (sign_rendezvous > 0) meet(lock, signing_now_, sign_rendezvous);
  if (sign_status != status_success) return sign_status;
  std::size_t count = std::min(output.size(), signature.size());
  std::copy_n(signature.begin(), count, output.begin());
  size = sign_written.value_or(static_cast<std::uint32_t>(count));
  return status_success;
}

KeyStorageStatus FakeKeyStorage::free_object(KeyStorageHandle object) {
  std::lock_guard lock(mutex_);
  auto found = live_.find(object);
  // An erased handle lands here, so a double free is logged as unknown and leaves the freed count
  // alone.
  if (found == live_.end()) {
    frees_.push_back(text("free unknown ", object));
    return nte_invalid_handle;
  }
  frees_.push_back(text("free ", found->second.is_key ? "key" : "provider", " ", object));
  live_.erase(found);
  ++freed_;
  return status_success;
}

// This and the accessors below return copies made under the lock, so a test can keep the result
// while other threads go on.
std::vector<std::string> FakeKeyStorage::calls() const {
  std::lock_guard lock(mutex_);
  return calls_;
}
std::vector<std::string> FakeKeyStorage::frees() const {
  std::lock_guard lock(mutex_);
  return frees_;
}
int FakeKeyStorage::opened() const {
  std::lock_guard lock(mutex_);
  return opened_;
}
int FakeKeyStorage::freed() const {
  std::lock_guard lock(mutex_);
  return freed_;
}
std::set<KeyStorageHandle> FakeKeyStorage::live() const {
  std::lock_guard lock(mutex_);
  std::set<KeyStorageHandle> handles;
  for (const auto& [handle, object] : live_) handles.insert(handle);
  return handles;
}
std::vector<Bytes> FakeKeyStorage::digests() const {
  std::lock_guard lock(mutex_);
  return digests_;
}
bool FakeKeyStorage::all_met() const {
  std::lock_guard lock(mutex_);
  return all_met_;
}

}  // namespace veskor::identity::testing
