// Single instance on Linux: the first copy holds an exclusive lock on a file
// in the user's runtime folder (the kernel drops it when the copy dies) and
// listens on a Unix-domain socket beside it. A message is framed as
// shell/handoff_frame.h says; the first copy answers one byte once it has
// taken the message.
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <memory>
#include <system_error>
#include <thread>
#include <utility>

#include "base/environment.h"
#include "platform/linux/unique_fd.h"
#include "shell/handoff_frame.h"
#include "shell/single_instance_transport.h"

namespace veskor::shell {
namespace {

// strerror_r: strerror may keep its text in a buffer that a call on any
// other thread overwrites. The GNU form returns the text, in the buffer or
// a static string.
std::string error_text(int code) {
  std::array<char, 256> buffer{};
  return ::strerror_r(code, buffer.data(), buffer.size());
}

// Connections of this user; a stalled one is given up after this long, the
// time a second copy waits at most.
constexpr std::chrono::seconds connection_limit{10};
// Connections served at once, each on a thread of its own; one over this is
// closed unread. A second copy is done in a moment, so a flood of stalled
// connections costs these few threads and their buffers, not one each.
constexpr int max_connections = 8;

// Whoever can write to the folder receives the hand-offs (links, with any
// token in them, and the current folder): it must be a folder, not a link,
// owned by us with mode 0700, or we do not start.
std::expected<std::filesystem::path, std::string> private_runtime_folder() {
  std::filesystem::path folder;
  if (auto runtime = env_var("XDG_RUNTIME_DIR"); runtime && !runtime->empty()) {
    folder = *runtime;
  } else {
    folder = std::filesystem::path(temp_folder()) / ("veskor-" + std::to_string(::getuid()));
    // Ours when we made it: the umask may have taken bits we need.
    if (::mkdir(folder.c_str(), 0700) == 0) {
      ::chmod(folder.c_str(), 0700);
    } else if (errno != EEXIST) {
      return std::unexpected("cannot make " + folder.string() + ": " + error_text(errno));
    }
  }
  struct stat info {};
  if (::lstat(folder.c_str(), &info) != 0) {
    return std::unexpected("cannot look at " + folder.string() + ": " + error_text(errno));
  }
  if (!S_ISDIR(info.st_mode) || info.st_uid != ::getuid() || (info.st_mode & 0777) != 0700) {
    return std::unexpected(folder.string() + " is not a folder of this user's alone (owner and mode 0700)");
  }
  return folder;
}

bool write_all(int fd, const void* data, std::size_t size) {
  auto* bytes = static_cast<const char*>(data);
  while (size > 0) {
    ssize_t written = ::send(fd, bytes, size, MSG_NOSIGNAL);
    if (written <= 0) return false;
    bytes += written;
    size -= static_cast<std::size_t>(written);
  }
  return true;
}

bool read_all(int fd, void* data, std::size_t size) {
  auto* bytes = static_cast<char*>(data);
  while (size > 0) {
    ssize_t got = ::recv(fd, bytes, size, 0);
    if (got <= 0) return false;
    bytes += got;
    size -= static_cast<std::size_t>(got);
  }
  return true;
}

// Reads what has come, at most `size` bytes, waiting for some until
// `deadline`; 0 when none came by then or the peer is gone.
std::size_t read_some_by(int fd, char* data, std::size_t size, std::chrono::steady_clock::time_point deadline) {
  for (;;) {
    auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return 0;
    pollfd readable{fd, POLLIN, 0};
    int ready = ::poll(&readable, 1, static_cast<int>(left.count()));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) return 0;
    ssize_t got = ::recv(fd, data, size, MSG_DONTWAIT);
    if (got < 0 && (errno == EAGAIN || errno == EINTR)) continue;
    return got > 0 ? static_cast<std::size_t>(got) : 0;
  }
}

// Reads `size` bytes, all of them by `deadline`, however slowly they come.
bool read_all_by(int fd, void* data, std::size_t size, std::chrono::steady_clock::time_point deadline) {
  auto* bytes = static_cast<char*>(data);
  while (size > 0) {
    std::size_t got = read_some_by(fd, bytes, size, deadline);
    if (got == 0) return false;
    bytes += got;
    size -= got;
  }
  return true;
}

sockaddr_un address_of(const std::filesystem::path& path) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strncpy(address.sun_path, path.c_str(), sizeof(address.sun_path) - 1);
  return address;
}

class UnixSocketTransport final : public SingleInstanceTransport {
 public:
  explicit UnixSocketTransport(const SingleInstanceNames& names) : names_(names) {}

  std::expected<bool, std::string> claim() override {
    auto folder = private_runtime_folder();
    if (!folder) return std::unexpected(folder.error());
    lock_path_ = *folder / (names_.claim + ".lock");
    socket_path_ = *folder / (names_.listener + ".sock");
    lock_ = platform::UniqueFd(::open(lock_path_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600));
    if (!lock_) return std::unexpected("cannot open " + lock_path_.string() + ": " + error_text(errno));
    if (::flock(lock_.get(), LOCK_EX | LOCK_NB) == 0) return true;
    if (errno == EWOULDBLOCK) return false;
    return std::unexpected("cannot lock " + lock_path_.string() + ": " + error_text(errno));
  }

  std::expected<void, std::string> listen(HandoffReceiver receive) override {
    // A socket left by a crashed first copy is ours to replace: we hold the lock.
    ::unlink(socket_path_.c_str());
    platform::UniqueFd server(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    sockaddr_un address = address_of(socket_path_);
    if (!server || ::bind(server.get(), reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::chmod(socket_path_.c_str(), 0600) != 0 || ::listen(server.get(), 16) != 0) {
      return std::unexpected("cannot listen on " + socket_path_.string() + ": " + error_text(errno));
    }
    // Detached: the listener lives as long as the process. Only it takes a
    // slot; a connection's thread gives its slot back.
    auto busy = std::make_shared<std::atomic<int>>(0);
    std::thread([server = std::move(server), receive = std::make_shared<HandoffReceiver>(std::move(receive)), busy] {
      for (;;) {
        platform::UniqueFd peer(::accept4(server.get(), nullptr, nullptr, SOCK_CLOEXEC));
        if (!peer) {
          if (errno == EINTR || errno == ECONNABORTED) continue;
          // Out of descriptors or memory: connections being served free some.
          if (errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM) {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            continue;
          }
          return;
        }
        if (busy->load() >= max_connections) continue;  // closed unread
        // A thread per connection: one that stalls must not hold back the
        // next copy's hand-off.
        busy->fetch_add(1);
        try {
          std::thread([peer = std::move(peer), receive, busy]() mutable {
            take_one(peer.get(), *receive);
            peer.reset();
            busy->fetch_sub(1);
          }).detach();
        } catch (const std::system_error&) {
          // No thread to be had: this connection is closed unanswered.
          busy->fetch_sub(1);
        }
      }
    }).detach();
    return {};
  }

  bool find_first() override { return static_cast<bool>(connect_first()); }

  void send(std::uint64_t kind, std::string_view payload, std::chrono::milliseconds limit) override {
    auto header = encode_handoff_header(kind, payload.size());
    if (!header) return;
    platform::UniqueFd peer = connect_first();
    if (!peer) return;
    timeval timeout{static_cast<time_t>(limit.count() / 1000), static_cast<suseconds_t>(limit.count() % 1000 * 1000)};
    ::setsockopt(peer.get(), SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof timeout);
    ::setsockopt(peer.get(), SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    if (!write_all(peer.get(), header->data(), header->size()) ||
        !write_all(peer.get(), payload.data(), payload.size())) {
      return;
    }
    char taken = 0;
    read_all(peer.get(), &taken, 1);
  }

 private:
  platform::UniqueFd connect_first() {
    platform::UniqueFd peer(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    sockaddr_un address = address_of(socket_path_);
    if (!peer || ::connect(peer.get(), reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
      return platform::UniqueFd();
    return peer;
  }

  static void take_one(int fd, const HandoffReceiver& receive) {
    // Only the same user may hand over a command line.
    ucred peer{};
    socklen_t length = sizeof peer;
    if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &length) != 0 || peer.uid != ::getuid()) return;
    auto deadline = std::chrono::steady_clock::now() + connection_limit;
    HandoffHeaderBytes bytes{};
    if (!read_all_by(fd, bytes.data(), bytes.size(), deadline)) return;
    auto header = decode_handoff_header(bytes);
    if (!header) return;
    // Grown as the bytes come: a header alone reserves nothing.
    std::string payload;
    std::array<char, 16384> chunk;
    while (payload.size() < header->size) {
      std::size_t got = read_some_by(fd, chunk.data(), std::min(chunk.size(), header->size - payload.size()), deadline);
      if (got == 0) return;
      payload.append(chunk.data(), got);
    }
    receive(header->kind, std::move(payload));
    char taken = 1;
    write_all(fd, &taken, 1);
  }

  SingleInstanceNames names_;
  // In the private runtime folder, known once claim() has found it.
  std::filesystem::path lock_path_;
  std::filesystem::path socket_path_;
  platform::UniqueFd lock_;
};

}  // namespace

std::unique_ptr<SingleInstanceTransport> make_system_single_instance_transport(const SingleInstanceNames& names) {
  return std::make_unique<UnixSocketTransport>(names);
}

}  // namespace veskor::shell
