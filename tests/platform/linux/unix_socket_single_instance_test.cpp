// The Linux single-instance transport over a real lock file and Unix socket,
// in a scratch folder: whose folder it trusts, and how it serves hand-offs.
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "environment_variable.h"
#include "platform/linux/unique_fd.h"
#include "scratch_folder.h"
#include "shell/handoff_frame.h"
#include "shell/handoff_payload.h"
#include "shell/single_instance_transport.h"

namespace veskor::shell {
namespace {

namespace fs = std::filesystem;

const SingleInstanceNames names = single_instance_names("test.veskor.app");

// Someone else's user id: the tests run as root, which may give files away.
constexpr uid_t other_user = 4242;

TEST(UnixSocketSingleInstance, UsesOnlyAFolderOfThisUsersAloneWithMode0700) {
  struct Case {
    const char* name;
    bool runtime_variable;  // the folder is $XDG_RUNTIME_DIR, else $TMPDIR/veskor-<uid>
    std::function<void(const fs::path& folder)> prepare;
    bool accepted;
  };
  auto make = [](mode_t mode, uid_t owner = ::getuid()) {
    return [mode, owner](const fs::path& folder) {
      ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
      ASSERT_EQ(::chmod(folder.c_str(), mode), 0);
      ASSERT_EQ(::lchown(folder.c_str(), owner, static_cast<gid_t>(-1)), 0);
    };
  };
  const Case cases[] = {
      {"made by us", false, [](const fs::path&) {}, true},
      {"ours, 0700", false, make(0700), true},
      {"ours, 0755", false, make(0755), false},
      {"ours, 0770", false, make(0770), false},
      {"ours, 0777", false, make(0777), false},
      {"another user's, 0700", false, make(0700, other_user), false},
      {"another user's, 0777", false, make(0777, other_user), false},
      {"a link to a folder of ours", false,
       [](const fs::path& folder) {
         fs::path target = folder.parent_path() / "target";
         ASSERT_EQ(::mkdir(target.c_str(), 0700), 0);
         ASSERT_EQ(::symlink(target.c_str(), folder.c_str()), 0);
       },
       false},
      {"a file", false, [](const fs::path& folder) { std::ofstream(folder) << "x"; }, false},
      {"runtime folder, ours, 0700", true, make(0700), true},
      {"runtime folder, ours, 0755", true, make(0755), false},
      {"runtime folder, another user's", true, make(0700, other_user), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testing::ScratchFolder scratch;
    ASSERT_FALSE(scratch.path().empty());
    fs::path folder = c.runtime_variable ? scratch / "runtime" : scratch / ("veskor-" + std::to_string(::getuid()));
    c.prepare(folder);
    auto runtime = veskor::testing::override_environment_variable(
        "XDG_RUNTIME_DIR", c.runtime_variable ? std::optional(folder.string()) : std::nullopt);
    auto temp = veskor::testing::override_environment_variable("TMPDIR", scratch.path().string());

    auto claimed = make_system_single_instance_transport(names)->claim();
    EXPECT_EQ(claimed.has_value(), c.accepted) << (claimed ? "claimed" : claimed.error());
    if (claimed) {
      EXPECT_TRUE(*claimed);
      struct stat info {};
      EXPECT_EQ(::lstat(folder.c_str(), &info), 0);
      EXPECT_EQ(info.st_mode & 0777, 0700u);
    } else {
      EXPECT_NE(claimed.error().find(folder.string()), std::string::npos) << claimed.error();
    }
    if (!c.accepted) {
      // Nothing was made in a folder that is not ours alone.
      EXPECT_FALSE(fs::exists(folder / (names.claim + ".lock")));
    }
  }
}

// What the first copy received, shared with its listener's threads.
struct Received {
  std::mutex mutex;
  std::vector<std::string> payloads;
};

TEST(UnixSocketSingleInstance, StalledConnectionsDoNotHoldBackAHandOff) {
  testing::ScratchFolder scratch;
  ASSERT_FALSE(scratch.path().empty());
  fs::path folder = scratch / "runtime";
  ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
  auto runtime = veskor::testing::override_environment_variable("XDG_RUNTIME_DIR", folder.string());

  auto first = make_system_single_instance_transport(names);
  auto claimed = first->claim();
  ASSERT_TRUE(claimed.has_value() && *claimed);
  auto received = std::make_shared<Received>();
  ASSERT_TRUE(first->listen([received](std::uint64_t, std::string payload) {
    std::lock_guard lock(received->mutex);
    received->payloads.push_back(std::move(payload));
  }));

  // Three connections of this user that send part of a header, then nothing.
  std::vector<platform::UniqueFd> stalled;
  for (int i = 0; i < 3; ++i) {
    platform::UniqueFd peer(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, (folder / (names.listener + ".sock")).c_str(), sizeof address.sun_path - 1);
    ASSERT_EQ(::connect(peer.get(), reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(::send(peer.get(), "\x07\x06\0\0\0", 5, MSG_NOSIGNAL), 5);
    stalled.push_back(std::move(peer));
  }

  auto second = make_system_single_instance_transport(names);
  claimed = second->claim();
  ASSERT_TRUE(claimed.has_value() && !*claimed);
  ASSERT_TRUE(second->find_first());
  // send() returns once the first copy has taken the message, or when the
  // second copy gives up: the message must have been taken by then.
  std::string payload = encode_handoff("/home/someone", std::vector<std::string>{"veskor", "veskor://account"});
  second->send(handoff_kind, payload, std::chrono::milliseconds(10000));
  std::lock_guard lock(received->mutex);
  EXPECT_EQ(received->payloads, std::vector<std::string>{payload});
}

std::size_t thread_count() {
  return static_cast<std::size_t>(std::distance(fs::directory_iterator("/proc/self/task"), fs::directory_iterator()));
}

// The most memory this process has held so far (VmHWM), in KiB.
long peak_memory_kib() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);) {
    if (line.starts_with("VmHWM:")) return std::stol(line.substr(6));
  }
  return -1;
}

TEST(UnixSocketSingleInstance, AFloodOfStalledConnectionsCostsFewThreadsAndLittleMemory) {
  testing::ScratchFolder scratch;
  ASSERT_FALSE(scratch.path().empty());
  fs::path folder = scratch / "runtime";
  ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
  auto runtime = veskor::testing::override_environment_variable("XDG_RUNTIME_DIR", folder.string());

  auto first = make_system_single_instance_transport(names);
  auto claimed = first->claim();
  ASSERT_TRUE(claimed.has_value() && *claimed);
  auto received = std::make_shared<Received>();
  ASSERT_TRUE(first->listen([received](std::uint64_t, std::string payload) {
    std::lock_guard lock(received->mutex);
    received->payloads.push_back(std::move(payload));
  }));
  const std::size_t threads_before = thread_count();
  const long memory_before = peak_memory_kib();
  ASSERT_GT(memory_before, 0);

  // Connections of this user that announce the largest payload and send
  // nothing of it.
  constexpr int flood = 1000;
  auto header = encode_handoff_header(handoff_kind, max_handoff_payload);
  ASSERT_TRUE(header);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strncpy(address.sun_path, (folder / (names.listener + ".sock")).c_str(), sizeof address.sun_path - 1);
  std::vector<platform::UniqueFd> stalled;
  std::size_t most_threads = threads_before;
  for (int i = 0; i < flood; ++i) {
    platform::UniqueFd peer(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    ASSERT_EQ(::connect(peer.get(), reinterpret_cast<sockaddr*>(&address), sizeof address), 0) << i;
    // The listener may have closed it already.
    if (::send(peer.get(), header->data(), header->size(), MSG_NOSIGNAL) == std::ssize(*header)) {
      stalled.push_back(std::move(peer));
    } else {
      int error = errno;
      ASSERT_TRUE(error == EPIPE || error == ECONNRESET) << i << ": errno " << error;
    }
    most_threads = std::max(most_threads, thread_count());
  }

  // The listener closes all but a few at once (the listener never answers
  // before a whole message, so anything to read is the end). Waited for
  // with a generous bound: a stalled connection is given up in seconds.
  constexpr std::size_t few = 16;
  auto give_up = std::chrono::steady_clock::now() + std::chrono::minutes(2);
  while (stalled.size() > few && std::chrono::steady_clock::now() < give_up) {
    std::vector<pollfd> watched;
    watched.reserve(stalled.size());
    for (const auto& peer : stalled) watched.push_back({peer.get(), POLLIN, 0});
    ASSERT_GE(::poll(watched.data(), watched.size(), 100), 0);
    std::erase_if(stalled, [&](const platform::UniqueFd& peer) {
      auto at = std::ranges::find(watched, peer.get(), &pollfd::fd);
      return at->revents != 0;
    });
    most_threads = std::max(most_threads, thread_count());
  }
  ASSERT_LE(stalled.size(), few) << "waited two minutes for the listener to close the connections over its bound";
  EXPECT_LE(most_threads - threads_before, few) << "threads while " << flood << " connections stalled";
  // One announced payload each would be a GiB.
  EXPECT_LT(peak_memory_kib() - memory_before, 64 * 1024) << "KiB more at the peak";

  // Once the flood ends and its connections are served, a real hand-off
  // arrives.
  stalled.clear();
  give_up = std::chrono::steady_clock::now() + std::chrono::minutes(1);
  while (thread_count() > threads_before && std::chrono::steady_clock::now() < give_up) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  ASSERT_LE(thread_count(), threads_before) << "waited a minute for the connections' threads to end";
  auto second = make_system_single_instance_transport(names);
  claimed = second->claim();
  ASSERT_TRUE(claimed.has_value() && !*claimed);
  std::string payload = encode_handoff("/home/someone", std::vector<std::string>{"veskor", "veskor://account"});
  second->send(handoff_kind, payload, std::chrono::milliseconds(10000));
  std::lock_guard lock(received->mutex);
  EXPECT_EQ(received->payloads, std::vector<std::string>{payload});
}

}  // namespace
}  // namespace veskor::shell
