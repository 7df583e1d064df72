/*
 * Checks a key storage that is made by a callback only when the first call needs it, and that then
 * hands calls on to what the callback returned. A counter in each callback shows how often it ran.
 * Two cases work through a DeviceKeyStore on top of a recording fake; the last gets no storage
 * from its callback and makes the calls directly before it puts a store on top.
 */
#include "identity/first_use_key_storage.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "fake_key_storage.h"
#include "identity/device_key_store.h"
#include "identity/read_public_key.h"
#include "identity/sign_digest.h"

namespace veskor::identity {
namespace {

using testing::FakeKeyStorage;

TEST(FirstUseKeyStorage, MakesTheStorageAtTheFirstCallAndHandsEveryCallOn) {
  std::atomic<int> made = 0;
  auto fake = std::make_shared<FakeKeyStorage>();
  FirstUseKeyStorage storage([&] {
    ++made;
    return fake;
  });
  // Constructing the wrapper must not run the callback yet.
  EXPECT_EQ(made, 0);

  DeviceKeyStore store(storage);
  auto key = read_public_key(store);
  ASSERT_TRUE(key) << key.error();
  auto signature = sign_digest(store, Sha256Digest{});
  ASSERT_TRUE(signature) << signature.error();
  EXPECT_EQ(*signature, testing::sample_signature());
  EXPECT_EQ(made, 1);
  // All seven calls went through, each handle back to the storage that made it.
  EXPECT_FALSE(fake->calls().empty());
  EXPECT_TRUE(fake->live().empty());
  EXPECT_EQ(fake->opened(), fake->freed());
}

TEST(FirstUseKeyStorage, CallsFromManyThreadsShareOneStorage) {
  // Atomic because the callback may run on whichever of the eight threads calls first.
  std::atomic<int> made = 0;
  auto fake = std::make_shared<FakeKeyStorage>();
  FirstUseKeyStorage storage([&] {
    ++made;
    return fake;
  });
  DeviceKeyStore store(storage);
  std::atomic<int> read = 0;
  {
    // The inner scope ends the vector, and each jthread joins as it is destroyed, so both counts
    // are final when they are checked below.
    std::vector<std::jthread> threads;
    threads.reserve(8);
    for (int i = 0; i < 8; ++i) {
      threads.emplace_back([&] {
        if (read_public_key(store)) ++read;
      });
    }
  }
  EXPECT_EQ(read, 8);
  EXPECT_EQ(made, 1);
}

// As a key storage provider whose library cannot be loaded: each call, every
// time, and the outputs stay as they were.
TEST(FirstUseKeyStorage, WithoutAStorageEveryCallSaysTheProviderCannotBeLoaded) {
  int made = 0;
  FirstUseKeyStorage storage([&]() -> std::shared_ptr<KeyStorage> {
    ++made;
    return nullptr;
  });
  // Nonzero starting values, so an output that is cleared or overwritten shows in the checks after
  // the loop.
  KeyStorageHandle handle = 7;
  std::uint32_t size = 9;
  std::uint8_t byte = 5;
  std::span<std::uint8_t> buffer(&byte, 1);
  for (int round = 0; round < 2; ++round) {
    EXPECT_EQ(storage.open_storage_provider(handle, "provider", 0), nte_prov_dll_not_found);
    EXPECT_EQ(storage.open_key(1, handle, "key", 0, 0), nte_prov_dll_not_found);
    EXPECT_EQ(storage.create_persisted_key(1, handle, "ECDSA_P256", "key", 0, 0), nte_prov_dll_not_found);
    EXPECT_EQ(storage.finalize_key(1, 0), nte_prov_dll_not_found);
    EXPECT_EQ(storage.export_key(1, "ECCPUBLICBLOB", buffer, size, 0), nte_prov_dll_not_found);
    EXPECT_EQ(storage.sign_hash(1, buffer, buffer, size, 0), nte_prov_dll_not_found);
    EXPECT_EQ(storage.free_object(1), nte_prov_dll_not_found);
  }
  EXPECT_EQ(handle, 7U);
  EXPECT_EQ(size, 9U);
  EXPECT_EQ(byte, 5);
  // Fourteen calls, one run of the callback: a null result is kept and not asked for again.
  EXPECT_EQ(made, 1);

  DeviceKeyStore store(storage);
  auto key = read_public_key(store);
  ASSERT_FALSE(key);
  // The wrapper's status reaches the store's caller as hex inside the error text.
  EXPECT_NE(key.error().find("(0x8009001e)"), std::string::npos) << key.error();
}

}  // namespace
}  // namespace veskor::identity
