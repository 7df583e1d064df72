// One manifest request and its evaluation.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>

#include "updates/available_update.h"
#include "updates/http_client.h"
#include "updates/updater.h"

namespace veskor::updates {

// A manifest is a few hundred bytes; this leaves room for long notes and
// keeps a broken or hostile answer from filling the memory.
inline constexpr std::uint64_t max_manifest_bytes = std::uint64_t{1024} * 1024;

// An update when the manifest offers a version strictly above the running
// one; nothing when it does not, or when the endpoint answers 204. Keeps no
// state between calls.
std::expected<std::optional<AvailableUpdate>, std::string> check_for_update(const Updater& updater, HttpClient& http);

}  // namespace veskor::updates
