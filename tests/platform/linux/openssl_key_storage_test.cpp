// The Linux stand-in key storage: the seven calls over OpenSSL, the private
// key file, and the device key store and commands running on top of it,
// judged by the OpenSSL command-line tool.
#include "platform/linux/openssl_key_storage.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <condition_variable>
#include <functional>
#include <future>
#include <mutex>
#include <set>
#include <thread>

#include "base/encoding.h"
#include "base/environment.h"
#include "child_process.h"
#include "environment_variable.h"
#include "headless_app.h"
#include "identity/commands.h"
#include "identity/device_key_handles.h"
#include "identity/device_key_store.h"
#include "identity/read_public_key.h"
#include "identity/sign_digest.h"
#include "openssl_oracle.h"
#include "platform/linux/services_module.h"
#include "platform/linux/unique_fd.h"
#include "scratch_folder.h"

namespace veskor::platform {
namespace {

using identity::KeyStorageHandle;
using identity::KeyStorageStatus;
using veskor::testing::ScratchFolder;

const std::string platform_provider(identity::key_providers[0]);
const std::string software_provider(identity::key_providers[1]);
const std::string identifier = "localhost.app";
const std::string key_file_name = "VESKOR%20device%20key.pem";

mode_t mode_of(const std::filesystem::path& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) return 0;
  return info.st_mode & 07777;
}

std::set<std::string> entries_of(const std::filesystem::path& folder) {
  std::set<std::string> names;
  std::error_code ignored;
  for (const auto& entry : std::filesystem::directory_iterator(folder, ignored)) {
    names.insert(entry.path().filename().string());
  }
  return names;
}

Bytes point_of(const std::string& public_key) {
  auto point = base64url_decode(public_key);
  return point.value_or(Bytes());
}

std::string repeat_line(std::string_view line, std::size_t total_bytes) {
  std::string text;
  text.reserve(total_bytes + line.size());
  while (text.size() < total_bytes) text += line;
  return text;
}

// The device key as one call of a command reads it: through a store of its
// own, as in a process of its own.
std::expected<identity::DevicePublicKey, std::string> read_device_key(identity::KeyStorage& storage) {
  identity::DeviceKeyStore store(storage);
  return identity::read_public_key(store);
}

class OpenSslKeyStorageTest : public ::testing::Test {
 protected:
  std::filesystem::path key_folder() const { return scratch_.path() / "data" / identifier / "keys"; }
  std::filesystem::path key_file() const { return key_folder() / key_file_name; }
  OpenSslKeyStorage make_storage() const { return OpenSslKeyStorage(scratch_.path() / "data", identifier); }

  ScratchFolder scratch_;
};

TEST_F(OpenSslKeyStorageTest, ProvidersAnswerAsWindowsDoesWithoutATpm) {
  struct Case {
    std::string name;
    KeyStorageStatus status;
  };
  const Case cases[] = {
      {platform_provider, 0x80090035},  // NTE_DEVICE_NOT_FOUND
      {software_provider, 0},
      {"Microsoft Smart Card Key Storage Provider", 0x8009001e},  // NTE_PROV_DLL_NOT_FOUND
      {"", 0x8009001e},
  };
  OpenSslKeyStorage storage = make_storage();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    KeyStorageHandle provider = 0;
    EXPECT_EQ(storage.open_storage_provider(provider, c.name, 0), c.status);
    if (c.status == 0) {
      EXPECT_EQ(storage.free_object(provider), 0u);
    }
  }
}

TEST_F(OpenSslKeyStorageTest, AMissingKeyIsBadKeysetAndLeavesNoTrace) {
  OpenSslKeyStorage storage = make_storage();
  KeyStorageHandle provider = 0;
  ASSERT_EQ(storage.open_storage_provider(provider, software_provider, 0), 0u);
  KeyStorageHandle key = 0;
  EXPECT_EQ(storage.open_key(provider, key, identity::device_key_name, 0, identity::ncrypt_silent_flag),
            identity::nte_bad_keyset);
  EXPECT_EQ(storage.free_object(provider), 0u);
  EXPECT_FALSE(std::filesystem::exists(scratch_.path() / "data"));
}

TEST_F(OpenSslKeyStorageTest, MakesTheKeyOnceInAPrivateFolderWhateverTheUmask) {
  for (mode_t umask_value : {mode_t{022}, mode_t{0}, mode_t{077}}) {
    SCOPED_TRACE(umask_value);
    std::filesystem::remove_all(scratch_.path() / "data");
    mode_t previous = ::umask(umask_value);
    OpenSslKeyStorage storage = make_storage();
    auto made = read_device_key(storage);
    ::umask(previous);
    ASSERT_TRUE(made.has_value()) << made.error();

    EXPECT_EQ(mode_of(key_folder()), 0700);
    EXPECT_EQ(mode_of(key_file()), 0600);
    EXPECT_EQ(entries_of(key_folder()), std::set<std::string>{key_file_name});
    EXPECT_TRUE(veskor::testing::read_file(key_file()).starts_with("-----BEGIN PRIVATE KEY-----\n"));
    // The file holds the private half of exactly the exported point.
    EXPECT_EQ(veskor::testing::openssl_public_key_of(scratch_.path(), key_file()),
              veskor::testing::p256_public_key_der(point_of(made->public_key)));

    // Later calls, also of another instance, open the same key.
    auto again = read_device_key(storage);
    auto other = make_storage();
    auto elsewhere = read_device_key(other);
    ASSERT_TRUE(again && elsewhere);
    EXPECT_EQ(again->public_key, made->public_key);
    EXPECT_EQ(elsewhere->device_id, made->device_id);
  }
}

TEST_F(OpenSslKeyStorageTest, ThePublicKeyTextsFollowThePoint) {
  OpenSslKeyStorage storage = make_storage();
  auto key = read_device_key(storage);
  ASSERT_TRUE(key.has_value()) << key.error();
  EXPECT_EQ(key->public_key.size(), 86u);
  EXPECT_EQ(key->public_key.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_"),
            std::string::npos);
  Bytes point = point_of(key->public_key);
  ASSERT_EQ(point.size(), 64u);
  EXPECT_EQ(key->device_id, veskor::testing::openssl_sha256_hex(scratch_.path(), point).substr(0, 16));
}

TEST_F(OpenSslKeyStorageTest, ExportsOnlyTheEccPublicBlob) {
  OpenSslKeyStorage storage = make_storage();
  KeyStorageHandle provider = 0;
  KeyStorageHandle key = 0;
  ASSERT_EQ(storage.open_storage_provider(provider, software_provider, 0), 0u);
  ASSERT_EQ(storage.create_persisted_key(provider, key, "ECDSA_P256", identity::device_key_name, 0, 0), 0u);
  std::uint32_t size = 0;
  Bytes blob(72);
  // Nothing leaves a key that is not made yet.
  EXPECT_EQ(storage.export_key(key, "ECCPUBLICBLOB", blob, size, 0), identity::nte_bad_key_state);
  ASSERT_EQ(storage.finalize_key(key, identity::ncrypt_silent_flag), 0u);
  EXPECT_EQ(storage.finalize_key(key, identity::ncrypt_silent_flag), identity::nte_bad_key_state);

  EXPECT_EQ(storage.export_key(key, "ECCPUBLICBLOB", {}, size, 0), 0u);
  EXPECT_EQ(size, 72u);
  Bytes short_buffer(71);
  EXPECT_EQ(storage.export_key(key, "ECCPUBLICBLOB", short_buffer, size, 0), identity::nte_buffer_too_small);
  ASSERT_EQ(storage.export_key(key, "ECCPUBLICBLOB", blob, size, 0), 0u);
  EXPECT_EQ(size, 72u);
  // "ECS1" and the key length 32, little-endian, then X and Y.
  EXPECT_EQ(Bytes(blob.begin(), blob.begin() + 8), (Bytes{0x45, 0x43, 0x53, 0x31, 0x20, 0, 0, 0}));
  EXPECT_EQ(veskor::testing::openssl_public_key_of(scratch_.path(), key_file()),
            veskor::testing::p256_public_key_der(std::span(blob).subspan(8)));

  // The private key never leaves.
  for (const char* type : {"ECCPRIVATEBLOB", "ECCFULLPRIVATEBLOB", "PKCS8_PRIVATEKEY", "ECCFULLPUBLICBLOB", ""}) {
    SCOPED_TRACE(type);
    Bytes buffer(1024);
    EXPECT_EQ(storage.export_key(key, type, buffer, size, 0), identity::nte_not_supported);
  }

  EXPECT_EQ(storage.free_object(key), 0u);
  EXPECT_EQ(storage.free_object(key), identity::nte_invalid_handle);
  EXPECT_EQ(storage.free_object(provider), 0u);
}

TEST_F(OpenSslKeyStorageTest, SignsDigestsAsRThenS) {
  OpenSslKeyStorage storage = make_storage();
  auto key = read_device_key(storage);
  ASSERT_TRUE(key.has_value()) << key.error();
  const std::string message = "a message";
  identity::DeviceKeyStore store(storage);
  auto signature = identity::sign_digest(store, sha256(as_bytes(message)));
  ASSERT_TRUE(signature.has_value()) << signature.error();
  ASSERT_EQ(signature->size(), 64u);
  auto verdict = veskor::testing::openssl_verify(scratch_.path(), point_of(key->public_key), *signature, message);
  EXPECT_TRUE(verdict.verified) << verdict.output;

  KeyStorageHandle provider = 0;
  KeyStorageHandle handle = 0;
  ASSERT_EQ(storage.open_storage_provider(provider, software_provider, 0), 0u);
  ASSERT_EQ(storage.open_key(provider, handle, identity::device_key_name, 0, identity::ncrypt_silent_flag), 0u);
  Sha256Digest digest{};
  std::uint32_t size = 0;
  EXPECT_EQ(storage.sign_hash(handle, digest, {}, size, identity::ncrypt_silent_flag), 0u);
  EXPECT_EQ(size, 64u);
  Bytes short_buffer(63);
  EXPECT_EQ(storage.sign_hash(handle, digest, short_buffer, size, identity::ncrypt_silent_flag),
            identity::nte_buffer_too_small);
  EXPECT_EQ(storage.free_object(handle), 0u);
  EXPECT_EQ(storage.free_object(provider), 0u);
}

TEST_F(OpenSslKeyStorageTest, AMalformedKeyFileIsReportedAndNeverReplaced) {
  std::filesystem::create_directories(key_folder());
  veskor::testing::write_file(key_file(), "-----BEGIN PRIVATE KEY-----\nnot a key\n");
  OpenSslKeyStorage storage = make_storage();
  auto key = read_device_key(storage);
  ASSERT_FALSE(key.has_value());
  EXPECT_EQ(key.error(), "Opening the device key failed (0x80090005)");
  EXPECT_EQ(veskor::testing::read_file(key_file()), "-----BEGIN PRIVATE KEY-----\nnot a key\n");
}

TEST_F(OpenSslKeyStorageTest, AHalfWrittenTemporaryFileIsNoKey) {
  // What a maker that crashed before its link leaves behind.
  std::filesystem::create_directories(key_folder());
  veskor::testing::write_file(key_folder() / ("." + key_file_name + ".Xy12Ab"), "-----BEGIN PRIVATE KEY-----\nMIGH");
  OpenSslKeyStorage storage = make_storage();
  auto key = read_device_key(storage);
  ASSERT_TRUE(key.has_value()) << key.error();
  EXPECT_EQ(veskor::testing::openssl_public_key_of(scratch_.path(), key_file()),
            veskor::testing::p256_public_key_der(point_of(key->public_key)));
}

TEST_F(OpenSslKeyStorageTest, AnIdentifierMustBeOneFolderName) {
  for (const char* bad : {"", ".", "..", "a/b", "../x"}) {
    SCOPED_TRACE(bad);
    OpenSslKeyStorage storage(scratch_.path(), bad);
    KeyStorageHandle provider = 0;
    EXPECT_EQ(storage.open_storage_provider(provider, software_provider, 0), identity::nte_fail);
  }
  OpenSslKeyStorage no_folder({}, identifier);
  KeyStorageHandle provider = 0;
  EXPECT_EQ(no_folder.open_storage_provider(provider, software_provider, 0), identity::nte_fail);
}

// Opens the key on a thread of its own and waits for it with a bound: a
// reader stuck on a FIFO is then set free by opening the FIFO's other end.
std::expected<identity::DevicePublicKey, std::string> read_key_with_bound(OpenSslKeyStorage& storage,
                                                                          const std::filesystem::path& key_file) {
  auto reading = std::async(std::launch::async, [&storage] { return read_device_key(storage); });
  if (reading.wait_for(std::chrono::seconds(20)) == std::future_status::ready) return reading.get();
  // Opened and closed at once: the reader then sees the end of the file.
  UniqueFd(::open(key_file.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC)).reset();
  reading.wait();
  return std::unexpected(std::string("reading the key file did not end within the bound"));
}

TEST_F(OpenSslKeyStorageTest, OnlyASmallRegularFileIsReadAsTheKey) {
  // A real key elsewhere, to be pointed at or hidden behind other lines.
  const auto elsewhere = scratch_.path() / "elsewhere";
  OpenSslKeyStorage maker(elsewhere, identifier);
  ASSERT_TRUE(read_device_key(maker).has_value());
  const auto real_key = elsewhere / identifier / "keys" / key_file_name;
  const std::string real_key_text = veskor::testing::read_file(real_key);

  struct Case {
    const char* name;
    std::function<void(const std::filesystem::path&)> plant;
    std::filesystem::file_type left;
  };
  const Case cases[] = {
      {"a FIFO", [](const std::filesystem::path& file) { ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0); },
       std::filesystem::file_type::fifo},
      {"a folder", [](const std::filesystem::path& file) { std::filesystem::create_directory(file); },
       std::filesystem::file_type::directory},
      {"a link to a key outside the folder",
       [&](const std::filesystem::path& file) { std::filesystem::create_symlink(real_key, file); },
       std::filesystem::file_type::symlink},
      {"a key after 20 MB of other lines",
       [&](const std::filesystem::path& file) {
         veskor::testing::write_file(file, repeat_line("# not a key\n", 20 << 20) + real_key_text);
       },
       std::filesystem::file_type::regular},
      {"a key followed by more than a key's worth of bytes",
       [&](const std::filesystem::path& file) {
         veskor::testing::write_file(file, real_key_text + std::string(8192, '\n'));
       },
       std::filesystem::file_type::regular},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove_all(scratch_.path() / "data");
    ASSERT_TRUE(std::filesystem::create_directories(key_folder()));
    c.plant(key_file());
    OpenSslKeyStorage storage = make_storage();
    auto key = read_key_with_bound(storage, key_file());
    EXPECT_EQ(key ? "a key" : key.error(), "Opening the device key failed (0x80090005)");
    // Left as it was: never replaced by a new key.
    EXPECT_EQ(std::filesystem::symlink_status(key_file()).type(), c.left);
  }
}

TEST_F(OpenSslKeyStorageTest, LooseModesOfAnExistingKeyAreTightened) {
  struct Case {
    const char* name;
    mode_t folder;
    std::optional<mode_t> file;  // nothing: no key yet
  };
  const Case cases[] = {
      {"an open folder without a key", 0777, std::nullopt},
      {"an open folder with a key", 0777, 0600},
      {"a readable folder with a key", 0755, 0600},
      {"a key readable by all", 0700, 0644},
      {"a key writable by all in an open folder", 0777, 0666},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove_all(scratch_.path() / "data");
    std::optional<std::string> made;
    if (c.file) {
      OpenSslKeyStorage maker = make_storage();
      auto key = read_device_key(maker);
      ASSERT_TRUE(key.has_value()) << key.error();
      made = key->public_key;
      ASSERT_EQ(::chmod(key_file().c_str(), *c.file), 0);
    } else {
      ASSERT_TRUE(std::filesystem::create_directories(key_folder()));
    }
    ASSERT_EQ(::chmod(key_folder().c_str(), c.folder), 0);

    OpenSslKeyStorage storage = make_storage();
    auto key = read_device_key(storage);
    ASSERT_TRUE(key.has_value()) << key.error();
    if (made) {
      EXPECT_EQ(key->public_key, *made);
    }
    EXPECT_EQ(mode_of(key_folder()), 0700);
    EXPECT_EQ(mode_of(key_file()), 0600);
  }
}

TEST_F(OpenSslKeyStorageTest, AKeyOrFolderOfAnotherUserIsRefused) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to give a file to another user";
  constexpr uid_t other_user = 65534;
  struct Case {
    const char* name;
    bool folder;  // else the key file
  };
  for (const Case& c : {Case{"the key folder", true}, Case{"the key file", false}}) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove_all(scratch_.path() / "data");
    OpenSslKeyStorage maker = make_storage();
    ASSERT_TRUE(read_device_key(maker).has_value());
    const auto planted = c.folder ? key_folder() : key_file();
    ASSERT_EQ(::chown(planted.c_str(), other_user, other_user), 0);
    ASSERT_EQ(::chmod(planted.c_str(), c.folder ? 0777 : 0644), 0);

    OpenSslKeyStorage storage = make_storage();
    auto key = read_device_key(storage);
    EXPECT_EQ(key ? "a key" : key.error(), "Opening the device key failed (0x80090010)");
    // Not ours to change.
    EXPECT_EQ(mode_of(planted), c.folder ? 0777 : 0644);
  }
}

// Another key storage, with each of the first `expected` openings that find
// no key held until all of them have: first uses that all see the key
// missing before any of them makes it.
class MissingKeyRendezvous final : public identity::KeyStorage {
 public:
  MissingKeyRendezvous(identity::KeyStorage& inner, int expected) : inner_(inner), expected_(expected) {}

  KeyStorageStatus open_storage_provider(KeyStorageHandle& provider, std::string_view name,
                                         std::uint32_t flags) override {
    return inner_.open_storage_provider(provider, name, flags);
  }
  KeyStorageStatus open_key(KeyStorageHandle provider, KeyStorageHandle& key, std::string_view name, std::uint32_t spec,
                            std::uint32_t flags) override {
    KeyStorageStatus status = inner_.open_key(provider, key, name, spec, flags);
    if (status == identity::nte_bad_keyset) {
      std::unique_lock lock(mutex_);
      if (missing_ < expected_) {
        ++missing_;
        met_.notify_all();
        all_met_ = met_.wait_for(lock, std::chrono::seconds(20), [this] { return missing_ >= expected_; }) && all_met_;
      }
    }
    return status;
  }
  KeyStorageStatus create_persisted_key(KeyStorageHandle provider, KeyStorageHandle& key, std::string_view algorithm,
                                        std::string_view name, std::uint32_t spec, std::uint32_t flags) override {
    return inner_.create_persisted_key(provider, key, algorithm, name, spec, flags);
  }
  KeyStorageStatus finalize_key(KeyStorageHandle key, std::uint32_t flags) override {
    return inner_.finalize_key(key, flags);
  }
  KeyStorageStatus export_key(KeyStorageHandle key, std::string_view type, std::span<std::uint8_t> output,
                              std::uint32_t& size, std::uint32_t flags) override {
    return inner_.export_key(key, type, output, size, flags);
  }
  KeyStorageStatus sign_hash(KeyStorageHandle key, std::span<const std::uint8_t> digest, std::span<std::uint8_t> output,
                             std::uint32_t& size, std::uint32_t flags) override {
    return inner_.sign_hash(key, digest, output, size, flags);
  }
  KeyStorageStatus free_object(KeyStorageHandle object) override { return inner_.free_object(object); }

  bool all_met() {
    std::lock_guard lock(mutex_);
    return all_met_;
  }

 private:
  identity::KeyStorage& inner_;
  const int expected_;
  std::mutex mutex_;
  std::condition_variable met_;
  int missing_ = 0;
  bool all_met_ = true;
};

TEST_F(OpenSslKeyStorageTest, FirstUsesAtOnceAllGetTheOneKey) {
  constexpr int callers = 4;
  for (bool one_process : {true, false}) {
    SCOPED_TRACE(one_process ? "one store for all" : "a store each, as separate processes have");
    std::filesystem::remove_all(scratch_.path() / "data");
    OpenSslKeyStorage openssl = make_storage();
    MissingKeyRendezvous storage(openssl, callers);
    std::vector<std::unique_ptr<identity::DeviceKeyStore>> stores;
    stores.reserve(callers);
    for (int i = 0; i < (one_process ? 1 : callers); ++i) {
      stores.push_back(std::make_unique<identity::DeviceKeyStore>(storage));
    }
    std::vector<std::expected<identity::DevicePublicKey, std::string>> keys(callers);
    {
      std::vector<std::jthread> threads;
      for (int i = 0; i < callers; ++i) {
        identity::DeviceKeyStore& store = *stores[one_process ? 0 : i];
        threads.emplace_back([&store, &key = keys[i]] { key = identity::read_public_key(store); });
      }
    }
    EXPECT_TRUE(storage.all_met()) << "the callers never all found the key missing at once";
    for (const auto& key : keys) {
      ASSERT_TRUE(key.has_value()) << key.error();
      EXPECT_EQ(key->public_key, keys[0]->public_key);
    }
    EXPECT_EQ(entries_of(key_folder()), std::set<std::string>{key_file_name});
    EXPECT_EQ(veskor::testing::openssl_public_key_of(scratch_.path(), key_file()),
              veskor::testing::p256_public_key_der(point_of(keys[0]->public_key)));
  }
}

TEST_F(OpenSslKeyStorageTest, KeysLiveInTheUsersDataFolder) {
  const std::string root = scratch_.path().string();
  struct Case {
    const char* name;
    const char* data_home;
    const char* home;
    std::string expected;
  };
  const Case cases[] = {
      {"XDG_DATA_HOME", "/srv/data", "/home/someone", "/srv/data"},
      {"relative XDG_DATA_HOME is ignored", "data", "/home/someone", "/home/someone/.local/share"},
      {"empty XDG_DATA_HOME is ignored", "", "/home/someone", "/home/someone/.local/share"},
      {"HOME", nullptr, "/home/someone", "/home/someone/.local/share"},
      {"neither", nullptr, nullptr, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto data_home = veskor::testing::override_environment_variable("XDG_DATA_HOME", c.data_home);
    auto home = veskor::testing::override_environment_variable("HOME", c.home);
    EXPECT_EQ(user_data_folder(), std::filesystem::path(c.expected));
  }

  auto data_home = veskor::testing::override_environment_variable("XDG_DATA_HOME", root.c_str());
  // Made by the module the program loads, as the program makes it.
  auto module = load_services_module(VESKOR_SERVICES_MODULE);
  ASSERT_TRUE(module) << module.error();
  auto storage = (*module)->make_key_storage(identifier);
  ASSERT_TRUE(read_device_key(*storage).has_value());
  EXPECT_TRUE(std::filesystem::exists(scratch_.path() / identifier / "keys" / key_file_name));
}

// The second process of the tests below: reports the device key it finds (or
// makes) under VESKOR_KEY_CHILD_DATA, after waiting for its gate to open.
TEST(OpenSslKeyStorageChild, ReportsTheDeviceKey) {
  auto data = env_var("VESKOR_KEY_CHILD_DATA");
  auto report = env_var("VESKOR_KEY_CHILD_REPORT");
  if (!data || !report) GTEST_SKIP() << "runs only as the second process of another test";
  if (auto gate = env_var("VESKOR_KEY_CHILD_GATE")) {
    char byte = 0;
    // Blocks until the parent closes its end: every child starts at once.
    while (::read(std::stoi(*gate), &byte, 1) > 0) {
    }
  }
  OpenSslKeyStorage storage(*data, identifier);
  auto key = read_device_key(storage);
  veskor::testing::write_file(*report, key ? "key " + key->public_key + " " + key->device_id : "error " + key.error());
}

std::vector<std::string> child_command() {
  return {std::filesystem::read_symlink("/proc/self/exe").string(), "--gtest_filter=OpenSslKeyStorageChild.*"};
}

TEST_F(OpenSslKeyStorageTest, TheKeyIsMadeOnceAndReusedAcrossProcesses) {
  const auto data = scratch_.path() / "data";
  std::vector<std::string> reports;
  for (int run = 0; run < 2; ++run) {
    auto report = scratch_.path() / ("report-" + std::to_string(run));
    auto child = veskor::testing::start_child(
        child_command(),
        {.extra_environment = {"VESKOR_KEY_CHILD_DATA=" + data.string(), "VESKOR_KEY_CHILD_REPORT=" + report.string()},
         .output = scratch_.path() / "child-output"});
    ASSERT_TRUE(child.has_value());
    ASSERT_EQ(veskor::testing::wait_child(*child, std::chrono::seconds(60)), 0)
        << veskor::testing::read_file(scratch_.path() / "child-output");
    reports.push_back(veskor::testing::read_file(report));
    if (run == 0) {
      ASSERT_TRUE(reports[0].starts_with("key ")) << reports[0];
    }
  }
  EXPECT_EQ(reports[1], reports[0]);
  OpenSslKeyStorage storage(data, identifier);
  auto here = read_device_key(storage);
  ASSERT_TRUE(here.has_value());
  EXPECT_EQ("key " + here->public_key + " " + here->device_id, reports[0]);
}

TEST_F(OpenSslKeyStorageTest, MakersRacingForTheFirstKeyLeaveOneWholeKey) {
  const auto data = scratch_.path() / "data";
  int gate[2];
  ASSERT_EQ(::pipe2(gate, O_CLOEXEC), 0);
  constexpr int makers = 6;
  std::vector<pid_t> children;
  for (int i = 0; i < makers; ++i) {
    auto child = veskor::testing::start_child(
        child_command(), {.extra_environment = {"VESKOR_KEY_CHILD_DATA=" + data.string(),
                                                "VESKOR_KEY_CHILD_REPORT=" +
                                                    (scratch_.path() / ("report-" + std::to_string(i))).string(),
                                                "VESKOR_KEY_CHILD_GATE=100"},
                          .output = scratch_.path() / ("child-output-" + std::to_string(i)),
                          .gate_fd = gate[0]});
    ASSERT_TRUE(child.has_value());
    children.push_back(*child);
  }
  ::close(gate[0]);
  ::close(gate[1]);
  for (pid_t child : children) EXPECT_EQ(veskor::testing::wait_child(child, std::chrono::seconds(60)), 0);

  OpenSslKeyStorage storage(data, identifier);
  auto kept = read_device_key(storage);
  ASSERT_TRUE(kept.has_value()) << kept.error();
  const std::string kept_report = "key " + kept->public_key + " " + kept->device_id;
  for (int i = 0; i < makers; ++i) {
    std::string report = veskor::testing::read_file(scratch_.path() / ("report-" + std::to_string(i)));
    SCOPED_TRACE(report);
    // A maker that lost the race opens the winner's key.
    EXPECT_EQ(report, kept_report);
  }
  EXPECT_EQ(entries_of(key_folder()), std::set<std::string>{key_file_name});
  EXPECT_EQ(veskor::testing::openssl_public_key_of(scratch_.path(), key_file()),
            veskor::testing::p256_public_key_der(point_of(kept->public_key)));
}

}  // namespace
}  // namespace veskor::platform
