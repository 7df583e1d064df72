// The device key store over a scripted key storage: provider order and
// fallback, error texts, blob reading, and that every handle is released,
// key before provider, on every path.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <thread>

#include "fake_key_storage.h"
#include "identity/device_key_handles.h"
#include "identity/device_key_store.h"
#include "identity/read_public_key.h"
#include "identity/sign_digest.h"

namespace veskor::identity {
namespace {

using testing::FakeKeyStorage;
using testing::FakeProvider;
using Strings = std::vector<std::string>;

// The first name in key_providers, which the expected call lists below show being tried first. It
// is a std::string because it both indexes the fake's providers map and is joined into the
// expected texts.
const std::string platform(key_providers[0]);
using testing::software;

// These helpers spell out the lines that the fake records, character for character, so a changed
// flag, name or blank in either place fails the comparison.
std::string open_store(const std::string& name) { return "open_storage_provider name=" + name + " flags=0x0"; }
std::string open_key(int provider) {
  return "open_key provider=" + std::to_string(provider) + " name=VESKOR device key spec=0 flags=0x40";
}
// Creation expects flags=0x0, while opening and finalizing the key expect 0x40. The difference is
// part of what the call lists check.
std::string create_key(int provider) {
  return "create_persisted_key provider=" + std::to_string(provider) +
         " algorithm=ECDSA_P256 name=VESKOR device key spec=0 flags=0x0";
}
std::string finalize(int key) { return "finalize_key key=" + std::to_string(key) + " flags=0x40"; }
std::string free_key(int key) { return "free key " + std::to_string(key); }
std::string free_provider(int provider) { return "free provider " + std::to_string(provider); }

// Every handle opened is freed, each exactly once.
void expect_all_released(const FakeKeyStorage& storage) {
  EXPECT_TRUE(storage.live().empty());
  EXPECT_EQ(storage.opened(), storage.freed());
  // A second free of the same handle is logged as unknown and does not raise the freed count, so
  // the two checks above would miss it.
  for (const auto& line : storage.frees()) EXPECT_EQ(line.find("unknown"), std::string::npos) << line;
}

// The fake's constructor gives the platform provider this same status. Tests that leave that
// provider unscripted therefore start with a fallback to the software provider.
constexpr KeyStorageStatus no_device = 0x80090035;
constexpr KeyStorageStatus not_supported = 0x80090029;
constexpr KeyStorageStatus device_not_ready = 0x80090030;

// One scripted run. The two FakeProvider members replace the fake's own entries whole, so {} here
// means a provider that opens and already holds the key, even for the platform.
struct FallbackCase {
  const char* name;
  FakeProvider platform;
  FakeProvider software;
  // Success: the provider that holds the key and the two handles.
  std::optional<std::string> provider;
  // Providers and keys draw their numbers from one counter, and a failed call takes none. If the
  // platform provider opens as 1 but its key does not open, the software provider is 2 and its key
  // 3.
  int provider_handle = 0;
  int key_handle = 0;
  // Failure: the whole text.
  std::string error;
  // The complete list in order, failed calls included, so an extra attempt fails the case as
  // surely as a missing one.
  Strings calls;
  // Frees are logged apart from the calls, so this list fixes their order among themselves but not
  // their place between the calls.
  Strings frees;
};

// When both providers fail, the text comes from the last one tried: a platform store failing with
// 0x80090030 and then a software key failing with 0x8009000b give the text for 0x8009000b. Codes
// are padded to eight digits, so 5 reads 0x00000005. A missing key is looked up twice before it is
// created, hence the repeated open_key. A key that was created but not finalized is still a handle
// to free, as in the cases that free key 2 before provider 1 and only then key 4 and provider 3.
TEST(OpenDeviceKey, TriesThePlatformProviderThenTheSoftwareProvider) {
  // clang-format off
  const FallbackCase cases[] = {
      {"platform provider holds the key",
       {}, {}, platform, 1, 2, "",
       {open_store(platform), open_key(1)},
       {free_key(2), free_provider(1)}},
      {"platform provider cannot be opened",
       {.open = no_device}, {}, software, 1, 2, "",
       {open_store(platform), open_store(software), open_key(1)},
       {free_key(2), free_provider(1)}},
      {"platform provider cannot open the key",
       {.open_key = not_supported}, {}, software, 2, 3, "",
       {open_store(platform), open_key(1), open_store(software), open_key(2)},
       {free_provider(1), free_key(3), free_provider(2)}},
      {"no key yet: the platform provider makes it",
       {.open_key = nte_bad_keyset}, {}, platform, 1, 2, "",
       {open_store(platform), open_key(1), open_key(1), create_key(1), finalize(2)},
       {free_key(2), free_provider(1)}},
      {"platform provider cannot create the key",
       {.open_key = nte_bad_keyset, .create = 0x80090009}, {}, software, 2, 3, "",
       {open_store(platform), open_key(1), open_key(1), create_key(1), open_store(software), open_key(2)},
       {free_provider(1), free_key(3), free_provider(2)}},
      {"platform provider cannot finalize the key",
       {.open_key = nte_bad_keyset, .finalize = device_not_ready}, {}, software, 3, 4, "",
       {open_store(platform), open_key(1), open_key(1), create_key(1), finalize(2), open_store(software), open_key(3)},
       {free_key(2), free_provider(1), free_key(4), free_provider(3)}},
      {"no key yet: the software provider makes it",
       {.open = no_device}, {.open_key = nte_bad_keyset}, software, 1, 2, "",
       {open_store(platform), open_store(software), open_key(1), open_key(1), create_key(1), finalize(2)},
       {free_key(2), free_provider(1)}},
      {"neither key store opens",
       {.open = device_not_ready}, {.open = 0x8009001e}, std::nullopt, 0, 0,
       "Opening the key store failed (0x8009001e)",
       {open_store(platform), open_store(software)},
       {}},
      {"neither provider supports the key (Wine)",
       {.open_key = not_supported}, {.open_key = not_supported}, std::nullopt, 0, 0,
       "Opening the device key failed (0x80090029)",
       {open_store(platform), open_key(1), open_store(software), open_key(2)},
       {free_provider(1), free_provider(2)}},
      {"platform store fails, software key fails",
       {.open = device_not_ready}, {.open_key = 0x8009000b}, std::nullopt, 0, 0,
       "Opening the device key failed (0x8009000b)",
       {open_store(platform), open_store(software), open_key(1)},
       {free_provider(1)}},
      {"platform key fails, software store fails",
       {.open_key = not_supported}, {.open = 5}, std::nullopt, 0, 0,
       "Opening the key store failed (0x00000005)",
       {open_store(platform), open_key(1), open_store(software)},
       {free_provider(1)}},
      {"software provider cannot create the key",
       {.open = no_device}, {.open_key = nte_bad_keyset, .create = 0x80090009}, std::nullopt, 0, 0,
       "Making the device key failed (0x80090009)",
       {open_store(platform), open_store(software), open_key(1), open_key(1), create_key(1)},
       {free_provider(1)}},
      {"software provider cannot finalize the key",
       {.open_key = nte_bad_keyset, .finalize = device_not_ready}, {.open_key = nte_bad_keyset, .finalize = 0x10},
       std::nullopt, 0, 0,
       "Making the device key failed (0x00000010)",
       {open_store(platform), open_key(1), open_key(1), create_key(1), finalize(2), open_store(software), open_key(3),
        open_key(3), create_key(3), finalize(4)},
       {free_key(2), free_provider(1), free_key(4), free_provider(3)}},
  };
  // clang-format on
  for (const FallbackCase& c : cases) {
    SCOPED_TRACE(c.name);
    FakeKeyStorage storage;
    // Assigned after construction, so this overrides the failing platform provider that the fake
    // sets up by default.
    storage.providers[platform] = c.platform;
    storage.providers[software] = c.software;
    {
      // The store is a temporary that is gone after this statement, so the handles have to stay
      // valid without it. The inner block then ends their life before the frees are compared.
      auto handles = DeviceKeyStore(storage).open_device_key();
      if (c.provider) {
        ASSERT_TRUE(handles.has_value()) << handles.error();
        EXPECT_EQ(handles->provider(), static_cast<KeyStorageHandle>(c.provider_handle));
        EXPECT_EQ(handles->key(), static_cast<KeyStorageHandle>(c.key_handle));
      } else {
        ASSERT_FALSE(handles.has_value());
        EXPECT_EQ(handles.error(), c.error);
      }
    }
    // The lists are read once the handles are gone; inside the block the last frees would not have
    // happened yet.
    EXPECT_EQ(storage.calls(), c.calls);
    EXPECT_EQ(storage.frees(), c.frees);
    expect_all_released(storage);
  }
}

// The code of a failed creation equals one that opening can give, so only the wording tells the
// two apart. With status_success the platform provider makes the key and there is no error to
// compare; with not_supported both providers fail to create it.
TEST(OpenDeviceKey, NoKeyNeverGivesAnOpeningError) {
  // Whatever the making gives, a missing key is never reported as an error
  // of opening it.
  for (KeyStorageStatus create : {status_success, not_supported}) {
    SCOPED_TRACE(create);
    FakeKeyStorage storage;
    storage.providers[platform] = {.open_key = nte_bad_keyset, .create = create};
    storage.providers[software] = {.open_key = nte_bad_keyset, .create = create};
    auto handles = DeviceKeyStore(storage).open_device_key();
    if (!handles) {
      EXPECT_EQ(handles.error(), "Making the device key failed (0x80090029)");
    }
  }
}

// One scripted read. The script changes a freshly built fake before the store uses it, and an
// empty key means that the error text is expected instead.
struct ReadCase {
  const char* name;
  std::function<void(FakeKeyStorage&)> script;
  std::optional<DevicePublicKey> key;
  std::string error;
};

// The point of sample_blob(): bytes 0 to 63.
const DevicePublicKey sample_key = {
    "AAECAwQFBgcICQoLDA0ODxAREhMUFRYXGBkaGxwdHh8gISIjJCUmJygpKissLS4vMDEyMzQ1Njc4OTo7PD0-Pw", "fdeab9acf3710362"};

// The fake holds back the first caller that finds the key missing until a second one has found the
// same, so both go on to make it. In one process one creation is expected. With two stores both
// may create, and then finalize_key gives nte_exists to the later one, which must still end up
// with the key of the same provider.
TEST(OpenDeviceKey, FirstUsesAtOnceShareOneKeyInTheFirstProviderThatWorks) {
  // Both callers find the key missing before either makes it. One store is
  // one process; two stores over one key storage are two processes.
  struct Case {
    const char* name;
    bool platform_works;
    bool one_process;
  };
  const Case cases[] = {
      {"software provider, one process", false, true},
      {"platform provider, one process", true, true},
      {"software provider, two processes", false, false},
      {"platform provider, two processes", true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeKeyStorage storage;
    // Without this line the platform provider keeps the failing open status from the fake's
    // constructor, and both callers fall back to the software provider.
    if (c.platform_works) storage.providers[platform] = {.open_key = nte_bad_keyset};
    storage.providers[software].open_key = nte_bad_keyset;
    // Has to be set before the threads start, as the fake compares its count of waiting callers
    // with this number.
    storage.missing_key_rendezvous = 2;
    DeviceKeyStore first_store(storage);
    DeviceKeyStore second_store(storage);
    // Sharing first_store stands for two threads of one process. Separate stores have nothing in
    // common but the key storage.
    DeviceKeyStore* stores[2] = {&first_store, c.one_process ? &first_store : &second_store};
    std::expected<DevicePublicKey, std::string> keys[2];
    {
      // Each thread writes its own element of keys, and the jthread destructors join at the end of
      // the block, so the results are complete before they are read.
      std::jthread first([&] { keys[0] = read_public_key(*stores[0]); });
      std::jthread second([&] { keys[1] = read_public_key(*stores[1]); });
    }
    // If the wait in the fake ran out, the callers came one after the other and the checks below
    // would say nothing about first uses at the same time.
    EXPECT_TRUE(storage.all_met()) << "the two callers never found the key missing at once";
    for (const auto& key : keys) {
      ASSERT_TRUE(key.has_value()) << key.error();
      EXPECT_EQ(key->device_id, sample_key.device_id);
    }
    // The fake exports the same blob for either provider, so equal device ids cannot reveal a
    // second key. A finalized software key would have changed this status to success.
    if (c.platform_works) {
      EXPECT_EQ(storage.providers[software].open_key, nte_bad_keyset) << "a second key in the software provider";
    }
    // Creations are counted for one process only. Two stores may both create before either
    // finalizes, which is a valid outcome.
    if (c.one_process) {
      int made = 0;
      for (const auto& line : storage.calls()) made += line.starts_with("create_persisted_key") ? 1 : 0;
      EXPECT_EQ(made, 1);
    }
    expect_all_released(storage);
  }
}

// A usable blob has at least 72 bytes, 8 of header and 64 of point. Its length is the one the size
// query gave: with export_written at 10 the key is still read in full, since all 72 bytes are in
// the buffer.
TEST(ReadPublicKey, TakesThePointFromBytes8To71OfTheBlob) {
  const ReadCase cases[] = {
      {"a 72-byte blob", [](FakeKeyStorage&) {}, sample_key, ""},
      {"a longer blob: only bytes 8 to 71 count",
       [](FakeKeyStorage& s) {
         // Bytes 72 to 99 become 0xFF, so a point taken from the end of the blob instead of from
         // offset 8 would differ.
         s.blob.resize(100, 0xFF);
         // The size query has to announce the longer blob too, or the buffer would stay at 72
         // bytes and the extra ones would never be copied.
         s.export_size = 100;
       },
       sample_key, ""},
      {"the header is not examined", [](FakeKeyStorage& s) { std::fill_n(s.blob.begin(), 8, 0xEE); }, sample_key, ""},
      {"the buffer keeps the length of the size query", [](FakeKeyStorage& s) { s.export_written = 10; }, sample_key,
       ""},
      {"another point",
       [](FakeKeyStorage& s) {
         // Gives the point bytes 100 to 163, which all fit in a byte.
         for (int i = 0; i < 64; ++i) s.blob[8 + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(100 + i);
       },
       DevicePublicKey{"ZGVmZ2hpamtsbW5vcHFyc3R1dnd4eXp7fH1-f4CBgoOEhYaHiImKi4yNjo-QkZKTlJWWl5iZmpucnZ6foKGiow",
                       "79e345848693e89d"},
       ""},
      {"a 71-byte blob",
       [](FakeKeyStorage& s) {
         // One byte short of the 72 needed, the largest size that must be refused.
         s.blob.resize(71);
         s.export_size = 71;
       },
       std::nullopt, "The public key has an unexpected size."},
      {"an empty blob", [](FakeKeyStorage& s) { s.export_size = 0; }, std::nullopt,
       "The public key has an unexpected size."},
      {"the size query fails", [](FakeKeyStorage& s) { s.export_size_status = not_supported; }, std::nullopt,
       "Reading the public key failed (0x80090029)"},
      {"the export fails", [](FakeKeyStorage& s) { s.export_status = 0x8009000b; }, std::nullopt,
       "Reading the public key failed (0x8009000b)"},
      {"the key cannot be opened", [](FakeKeyStorage& s) { s.providers[software].open_key = 0x80090010; }, std::nullopt,
       "Opening the device key failed (0x80090010)"},
      {"the key store cannot be opened", [](FakeKeyStorage& s) { s.providers[software].open = 0x80090030; },
       std::nullopt, "Opening the key store failed (0x80090030)"},
  };
  for (const ReadCase& c : cases) {
    SCOPED_TRACE(c.name);
    FakeKeyStorage storage;
    // Runs on the fake's defaults, where the platform provider does not open. The scripts that
    // break opening therefore act on the software provider, and its error is the one reported.
    c.script(storage);
    DeviceKeyStore store(storage);
    auto key = read_public_key(store);
    if (c.key) {
      ASSERT_TRUE(key.has_value()) << key.error();
      // The 64 point bytes make 86 base64url characters without padding: 63 bytes give 84, and the
      // last byte gives two more.
      EXPECT_EQ(key->public_key, c.key->public_key);
      EXPECT_EQ(key->device_id, c.key->device_id);
    } else {
      ASSERT_FALSE(key.has_value());
      EXPECT_EQ(key.error(), c.error);
    }
    expect_all_released(storage);
  }
}

TEST(ReadPublicKey, AsksForTheSizeThenExportsAndReleasesKeyThenProvider) {
  FakeKeyStorage storage;
  DeviceKeyStore store(storage);
  ASSERT_TRUE(read_public_key(store).has_value());
  // The failed platform attempt is listed but takes no handle number, so the software provider is
  // 1 and its key 2. The first export has an empty buffer and asks for the size; the second passes
  // 72 bytes.
  EXPECT_EQ(storage.calls(), (Strings{open_store(platform), open_store(software), open_key(1),
                                      "export_key key=2 type=ECCPUBLICBLOB buffer=0 flags=0x0",
                                      "export_key key=2 type=ECCPUBLICBLOB buffer=72 flags=0x0"}));
  EXPECT_EQ(storage.frees(), (Strings{free_key(2), free_provider(1)}));
}

// The first read creates and finalizes the key, which switches the fake's open_key status to
// success, so the second read finds it. A store that kept its handles would open two instead of
// four.
TEST(ReadPublicKey, OpensTheKeyStorageAnewForEveryCall) {
  FakeKeyStorage storage;
  storage.providers[software].open_key = nte_bad_keyset;
  DeviceKeyStore store(storage);
  auto first = read_public_key(store);
  auto second = read_public_key(store);
  ASSERT_TRUE(first && second);
  EXPECT_EQ(first->device_id, second->device_id);
  // Made once, then opened; four handles opened and freed in all.
  EXPECT_EQ(storage.opened(), 4);
  // Key 2 and provider 1 go before key 4 and provider 3, so the first call has released its pair
  // without waiting for the store to end.
  EXPECT_EQ(storage.frees(), (Strings{free_key(2), free_provider(1), free_key(4), free_provider(3)}));
  expect_all_released(storage);
}

// One scripted signing, built like ReadCase: an empty signature means that the error text is
// expected.
struct SignCase {
  const char* name;
  std::function<void(FakeKeyStorage&)> script;
  std::optional<Bytes> signature;
  std::string error;
};

// The result is as long as the smaller of the buffer and the reported length: a buffer of 72 with
// 64 reported gives 64 bytes, 64 with 80 reported gives 64, and 64 with 10 reported gives the
// first 10.
TEST(SignDigest, GivesTheSignatureCutToTheReportedLength) {
  const Bytes sample = testing::sample_signature();
  const SignCase cases[] = {
      {"64 bytes", [](FakeKeyStorage&) {}, sample, ""},
      {"a larger buffer, 64 bytes written",
       [](FakeKeyStorage& s) {
         // The fake fills 64 of the 72 bytes, so a result that was not cut would carry eight bytes
         // too many.
         s.sign_size = 72;
         s.sign_written = 64;
       },
       sample, ""},
      {"a report beyond the buffer keeps the buffer", [](FakeKeyStorage& s) { s.sign_written = 80; }, sample, ""},
      {"a shorter report", [](FakeKeyStorage& s) { s.sign_written = 10; }, Bytes(sample.begin(), sample.begin() + 10),
       ""},
      {"the size query fails", [](FakeKeyStorage& s) { s.sign_size_status = 0x80090027; }, std::nullopt,
       "Signing failed (0x80090027)"},
      {"the signing fails", [](FakeKeyStorage& s) { s.sign_status = 0x8009000b; }, std::nullopt,
       "Signing failed (0x8009000b)"},
      {"the key cannot be made",
       [](FakeKeyStorage& s) {
         // The key is missing and its creation works, but finalizing fails. That leaves a key
         // handle that must be freed although no signature is made.
         s.providers[software].open_key = nte_bad_keyset;
         s.providers[software].finalize = 0x80090009;
       },
       std::nullopt, "Making the device key failed (0x80090009)"},
  };
  Sha256Digest digest{};
  // The values run from 0 to 217 without wrapping or repeating, so a shortened or reordered digest
  // would show.
  for (std::size_t i = 0; i < digest.size(); ++i) digest[i] = static_cast<std::uint8_t>(i * 7);
  for (const SignCase& c : cases) {
    SCOPED_TRACE(c.name);
    FakeKeyStorage storage;
    c.script(storage);
    DeviceKeyStore store(storage);
    auto signature = sign_digest(store, digest);
    if (c.signature) {
      ASSERT_TRUE(signature.has_value()) << signature.error();
      EXPECT_EQ(*signature, *c.signature);
      // The size query returns before the fake stores the digest, so one signature leaves one
      // entry even though sign_hash is called twice.
      ASSERT_EQ(storage.digests().size(), 1u);
      EXPECT_EQ(storage.digests()[0], Bytes(digest.begin(), digest.end()));
    } else {
      ASSERT_FALSE(signature.has_value());
      EXPECT_EQ(signature.error(), c.error);
    }
    expect_all_released(storage);
  }
}

TEST(SignDigest, SignsSilentlyAndReleasesKeyThenProvider) {
  FakeKeyStorage storage;
  Sha256Digest digest{};
  DeviceKeyStore store(storage);
  ASSERT_TRUE(sign_digest(store, digest).has_value());
  // Both calls carry the 32-byte digest and the flag 0x40, the size query included, so neither may
  // drop the flag.
  EXPECT_EQ(storage.calls(), (Strings{open_store(platform), open_store(software), open_key(1),
                                      "sign_hash key=2 digest=32 buffer=0 flags=0x40",
                                      "sign_hash key=2 digest=32 buffer=64 flags=0x40"}));
  EXPECT_EQ(storage.frees(), (Strings{free_key(2), free_provider(1)}));
}

}  // namespace
}  // namespace veskor::identity
