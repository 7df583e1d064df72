// One copy of the program per user. The first step of every start claims
// the copy's role, before the toolkit or the engine starts: a later copy
// hands its directory and command line to the first and ends, having loaded
// nothing it would not use. The first copy's facility then listens.
#pragma once

#include <expected>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "shell/single_instance_transport.h"
#include "webshell/facility.h"

namespace veskor::shell {

enum class CopyRole { First, Second };

// Claims the per-user name. A second copy hands `args` (its command line,
// its path first) and its current directory over before it returns.
std::expected<CopyRole, std::string> claim_or_hand_over(SingleInstanceTransport& transport,
                                                        const std::vector<std::string>& args);

// Runs in the first copy, on its main thread.
using SecondLaunchCallback =
    std::function<void(const webshell::AppHandle&, const std::vector<std::string>& args, const std::string& directory)>;

class SingleInstanceFacility final : public webshell::Facility {
 public:
  static constexpr std::string_view facility_name = "single-instance";

  // `transport` has been claimed by the first copy.
  SingleInstanceFacility(std::unique_ptr<SingleInstanceTransport> transport, SecondLaunchCallback on_second_launch);

  std::string_view name() const override { return facility_name; }
  webshell::Status init(const webshell::AppHandle& app) override;

 private:
  std::unique_ptr<SingleInstanceTransport> transport_;
  SecondLaunchCallback on_second_launch_;
};

}  // namespace veskor::shell
