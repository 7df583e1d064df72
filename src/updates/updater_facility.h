// The self-updater facility: its settings are checked when the application
// is built, so a build with a non-https endpoint does not start.
#pragma once

#include "updates/updater_settings.h"
#include "webshell/facility.h"

namespace veskor::updates {

class UpdaterFacility final : public webshell::Facility {
 public:
  explicit UpdaterFacility(UpdaterSettings settings) : settings_(std::move(settings)) {}
  std::string_view name() const override { return "updater"; }
  webshell::Status init(const webshell::AppHandle& app) override;

 private:
  UpdaterSettings settings_;
};

}  // namespace veskor::updates
