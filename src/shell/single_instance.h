// The single-instance facility: the first copy of the program per user runs;
// a later copy hands its directory and command line to it and ends.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "shell/single_instance_transport.h"
#include "webshell/facility.h"

namespace veskor::shell {

// Runs in the first copy, on its main thread.
using SecondLaunchCallback =
    std::function<void(const webshell::AppHandle&, const std::vector<std::string>& args, const std::string& directory)>;

class SingleInstanceFacility final : public webshell::Facility {
 public:
  // `end_process` ends a second copy (after the shell's clean-up) with status 0.
  SingleInstanceFacility(std::unique_ptr<SingleInstanceTransport> transport, SecondLaunchCallback on_second_launch,
                         std::function<void(int)> end_process);

  std::string_view name() const override { return "single-instance"; }
  webshell::Status init(const webshell::AppHandle& app) override;

 private:
  void hand_over(const webshell::AppHandle& app);

  std::unique_ptr<SingleInstanceTransport> transport_;
  SecondLaunchCallback on_second_launch_;
  std::function<void(int)> end_process_;
};

}  // namespace veskor::shell
