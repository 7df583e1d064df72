// The Linux single-instance transport over a real lock file and Unix socket,
// in a scratch folder: whose folder it trusts, and how it serves hand-offs.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "environment_variable.h"
#include "platform/linux/unique_fd.h"
#include "scratch_folder.h"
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

}  // namespace
}  // namespace veskor::shell
