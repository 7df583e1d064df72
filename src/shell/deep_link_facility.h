// The deep-link facility: takes links of the program's own schemes from its
// command line and from second launches, keeps the latest, and announces each
// as the event "deep-link://new-url" with a JSON array of URL strings.
#pragma once

#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "webshell/facility.h"

namespace veskor::shell {

inline constexpr std::string_view new_link_event = "deep-link://new-url";

class DeepLinkFacility final : public webshell::Facility {
 public:
  std::string_view name() const override { return "deep-link"; }
  webshell::Status init(const webshell::AppHandle& app) override;

  // Applies the link rule to an argument list (the program's path first);
  // a taken link is recorded and announced. True when one was taken.
  bool take_from_args(const webshell::AppHandle& app, const std::vector<std::string>& args);
  // The links taken so far, the latest only.
  std::optional<std::vector<std::string>> current() const;

 private:
  mutable std::mutex lock_;
  std::optional<std::string> latest_;
};

}  // namespace veskor::shell
