// Fetching the installer of an available update into memory.
#pragma once

#include <expected>
#include <string>

#include "base/encoding.h"
#include "updates/available_update.h"
#include "updates/http_client.h"
#include "updates/updater.h"

namespace veskor::updates {

// The whole installer, verified against the update's signature with the
// updater's key; unverified bytes never leave this function.
std::expected<Bytes, std::string> download_update(const Updater& updater, const AvailableUpdate& update,
                                                  HttpClient& http);

}  // namespace veskor::updates
