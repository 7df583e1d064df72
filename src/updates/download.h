// Fetching the installer of an available update into memory.
#pragma once

#include <cstdint>
#include <expected>
#include <string>

#include "base/encoding.h"
#include "updates/available_update.h"
#include "updates/http_client.h"
#include "updates/updater.h"

namespace veskor::updates {

// Installers are tens of megabytes; a body beyond this is refused before
// it can fill the memory.
inline constexpr std::uint64_t max_installer_bytes = 512ull * 1024 * 1024;

// The whole installer, fetched over https only and verified against the
// update's signature with the updater's key; unverified bytes never leave
// this function.
std::expected<Bytes, std::string> download_update(const Updater& updater, const AvailableUpdate& update,
                                                  HttpClient& http);

}  // namespace veskor::updates
