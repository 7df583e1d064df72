// The opener and the message dialog: facilities that only make the backend's
// system services part of the application's composition.
#pragma once

#include "webshell/facility.h"

namespace veskor::webshell {

class OpenerFacility final : public Facility {
 public:
  std::string_view name() const override { return "opener"; }
  Status init(const AppHandle&) override { return {}; }
};

class DialogFacility final : public Facility {
 public:
  std::string_view name() const override { return "dialog"; }
  Status init(const AppHandle&) override { return {}; }
};

}  // namespace veskor::webshell
