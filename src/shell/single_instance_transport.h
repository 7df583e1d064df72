// How copies of the program find each other on one platform: the first copy
// claims a per-user name and listens; a later copy finds the listener and
// hands its message over. Windows: named mutex, hidden window, WM_COPYDATA.
// Linux: a lock file and a Unix-domain socket in the user's runtime folder.
#pragma once

#include <chrono>
#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "shell/single_instance_names.h"

namespace veskor::shell {

using HandoffReceiver = std::function<void(std::uint64_t kind, std::string payload)>;

class SingleInstanceTransport {
 public:
  virtual ~SingleInstanceTransport() = default;
  // True when this copy is the first; held until the process ends.
  virtual std::expected<bool, std::string> claim() = 0;
  // First copy: hand-off messages from now on go to `receive`, on threads of
  // the transport's own, several at once where the platform serves
  // connections side by side.
  virtual std::expected<void, std::string> listen(HandoffReceiver receive) = 0;
  // Second copy: one look for the first copy's listener.
  virtual bool find_first() = 0;
  // Second copy: sends one message and waits at most `limit` for the first
  // copy to take it; the outcome is not reported.
  virtual void send(std::uint64_t kind, std::string_view payload, std::chrono::milliseconds limit) = 0;
};

std::unique_ptr<SingleInstanceTransport> make_system_single_instance_transport(const SingleInstanceNames& names);

}  // namespace veskor::shell
