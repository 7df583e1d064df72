#include "platform/linux/private_key_file.h"

#include <fcntl.h>
#include <openssl/core_names.h>
#include <openssl/crypto.h>
#include <openssl/err.h>
#include <openssl/obj_mac.h>
#include <openssl/pem.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <string>
#include <utility>

#include "base/ascii.h"
#include "base/scope_guard.h"
#include "platform/linux/unique_fd.h"

namespace veskor::platform {
namespace {

constexpr std::size_t max_key_name_bytes = 128;
// A P-256 private key in PEM is about 240 bytes: a larger file holds no key
// of ours, and is not read.
constexpr std::size_t max_key_file_bytes = 4096;

// A key file is never encrypted: refuse any passphrase prompt.
int no_passphrase(char*, int, int, void*) { return 0; }

bool is_p256(EVP_PKEY* key) {
  if (EVP_PKEY_is_a(key, "EC") != 1) return false;
  char group[80] = {};
  std::size_t length = 0;
  if (EVP_PKEY_get_utf8_string_param(key, OSSL_PKEY_PARAM_GROUP_NAME, group, sizeof group, &length) != 1) {
    return false;
  }
  return std::string_view(group, length) == SN_X9_62_prime256v1;
}

// Makes each missing folder on the way with mode 0700 (less what the umask
// takes; open_private_folder sets the key folder right).
bool make_folders(const std::filesystem::path& folder) {
  std::filesystem::path partial;
  for (const auto& part : folder) {
    partial /= part;
    if (::mkdir(partial.c_str(), 0700) != 0 && errno != EEXIST) return false;
  }
  return true;
}

// Opens the key folder, never through a link, and makes sure that it is ours
// and closed to everyone else: other modes are set to 0700, a folder of
// another user is refused.
std::expected<UniqueFd, KeyFileError> open_private_folder(const std::filesystem::path& folder) {
  UniqueFd fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  if (!fd.valid()) {
    if (errno == ENOENT || errno == ENOTDIR) return std::unexpected(KeyFileError::Missing);
    return std::unexpected(errno == ELOOP ? KeyFileError::NotPrivate : KeyFileError::Failed);
  }
  struct stat info {};
  if (::fstat(fd.get(), &info) != 0) return std::unexpected(KeyFileError::Failed);
  if (info.st_uid != ::geteuid()) return std::unexpected(KeyFileError::NotPrivate);
  if ((info.st_mode & 07777) != 0700 && ::fchmod(fd.get(), 0700) != 0) return std::unexpected(KeyFileError::Failed);
  return fd;
}

// Reads at most `limit` bytes and one more, so that an overlong file shows.
std::optional<std::string> read_at_most(int fd, std::size_t limit) {
  std::string bytes(limit + 1, '\0');
  std::size_t filled = 0;
  while (filled < bytes.size()) {
    ssize_t got = ::read(fd, bytes.data() + filled, bytes.size() - filled);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      OPENSSL_cleanse(bytes.data(), bytes.size());
      return std::nullopt;
    }
    if (got == 0) break;
    filled += static_cast<std::size_t>(got);
  }
  bytes.resize(filled);
  return bytes;
}

bool sync_folder(const std::filesystem::path& folder) {
  UniqueFd fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  return fd.valid() && ::fsync(fd.get()) == 0;
}

}  // namespace

std::optional<std::filesystem::path> key_file_path(const std::filesystem::path& folder, std::string_view key_name) {
  if (key_name.empty() || key_name.size() > max_key_name_bytes) return std::nullopt;
  std::string file_name;
  for (unsigned char c : key_name) {
    bool plain = is_ascii_alphanumeric(c) || c == '-' || c == '_';
    if (plain) {
      file_name += static_cast<char>(c);
    } else {
      file_name += '%';
      file_name += hex_digit_upper(c >> 4);
      file_name += hex_digit_upper(c);
    }
  }
  return folder / (file_name + ".pem");
}

std::expected<EvpPkeyPtr, KeyFileError> read_key_file(const std::filesystem::path& file) {
  auto folder = open_private_folder(file.parent_path());
  if (!folder) return std::unexpected(folder.error());
  // Without following a link, and without waiting for a writer should the
  // name be a FIFO.
  UniqueFd fd(::openat(folder->get(), file.filename().c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
  if (!fd.valid()) {
    if (errno == ENOENT) return std::unexpected(KeyFileError::Missing);
    return std::unexpected(errno == ELOOP ? KeyFileError::Malformed : KeyFileError::Failed);
  }
  struct stat info {};
  if (::fstat(fd.get(), &info) != 0) return std::unexpected(KeyFileError::Failed);
  if (!S_ISREG(info.st_mode) || static_cast<std::uintmax_t>(info.st_size) > max_key_file_bytes) {
    return std::unexpected(KeyFileError::Malformed);
  }
  if (info.st_uid != ::geteuid()) return std::unexpected(KeyFileError::NotPrivate);
  if ((info.st_mode & 077) != 0 && ::fchmod(fd.get(), 0600) != 0) return std::unexpected(KeyFileError::Failed);

  auto text = read_at_most(fd.get(), max_key_file_bytes);
  if (!text) return std::unexpected(KeyFileError::Failed);
  EvpPkeyPtr key;
  if (text->size() <= max_key_file_bytes) {
    BioPtr bio(BIO_new_mem_buf(text->data(), static_cast<int>(text->size())));
    if (bio) key.reset(PEM_read_bio_PrivateKey(bio.get(), nullptr, no_passphrase, nullptr));
    ERR_clear_error();
  }
  OPENSSL_cleanse(text->data(), text->size());
  if (!key || !is_p256(key.get())) return std::unexpected(KeyFileError::Malformed);
  return key;
}

std::expected<void, KeyFileError> write_key_file(const std::filesystem::path& file, EVP_PKEY* key) {
  const std::filesystem::path folder = file.parent_path();
  if (!make_folders(folder)) return std::unexpected(KeyFileError::Failed);
  if (auto checked = open_private_folder(folder); !checked) {
    return std::unexpected(checked.error() == KeyFileError::Missing ? KeyFileError::Failed : checked.error());
  }

  std::string pattern = (folder / ("." + file.filename().string() + ".XXXXXX")).string();
  // mkostemp opens with O_EXCL and mode 0600.
  UniqueFd fd(::mkostemp(pattern.data(), O_CLOEXEC));
  if (!fd.valid()) return std::unexpected(KeyFileError::Failed);
  // Removed on every path; after a successful link the final name holds the
  // key and the temporary name is only clutter.
  ScopeGuard remove_temporary([&pattern] { ::unlink(pattern.c_str()); });

  bool written = ::fchmod(fd.get(), 0600) == 0;
  if (written) {
    BioPtr bio(BIO_new_fd(fd.get(), BIO_NOCLOSE));
    written = bio && PEM_write_bio_PrivateKey(bio.get(), key, nullptr, nullptr, 0, nullptr, nullptr) == 1 &&
              BIO_flush(bio.get()) == 1;
    ERR_clear_error();
  }
  written = written && ::fsync(fd.get()) == 0;
  written = fd.close() && written;
  if (!written) return std::unexpected(KeyFileError::Failed);

  // link, unlike rename, never replaces a key another maker put there first.
  if (::link(pattern.c_str(), file.c_str()) != 0) {
    return std::unexpected(errno == EEXIST ? KeyFileError::Taken : KeyFileError::Failed);
  }
  if (!sync_folder(folder)) return std::unexpected(KeyFileError::Failed);
  return {};
}

}  // namespace veskor::platform
