/*
 * Runs prepare_updater at start-up for its verdict alone: the prepared Updater is dropped, and a
 * refusal becomes init's error.
 */
#include "updates/updater_facility.h"

#include "updates/updater.h"
#include "webshell/app_handle.h"

namespace veskor::updates {

webshell::Status UpdaterFacility::init(const webshell::AppHandle& app) {
  if (auto prepared = prepare_updater(settings_, app.config().version, {}); !prepared) {
    return std::unexpected(prepared.error());
  }
  return {};
}

}  // namespace veskor::updates
