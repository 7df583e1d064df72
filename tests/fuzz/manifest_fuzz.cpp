// libFuzzer target for the update manifest: arbitrary bytes as the body of
// /desktop/latest.json. A manifest that parses, written out again with its
// canonical version, parses to the same manifest.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "base/json.h"
#include "base/semver.h"
#include "fuzz_check.h"
#include "updates/manifest.h"

namespace {

using veskor::fuzz::require;
using veskor::updates::PlatformEntry;
using veskor::updates::UpdateManifest;

// The inner pairs, each a string and a value, make one object with two keys. The URL goes out as
// its href, so the parser gets the normalised address back, not the text it first read.
veskor::Json entry_json(const PlatformEntry& entry) {
  return {{"url", entry.url.href()}, {"signature", entry.signature}};
}

// Without pub_date, which has no writer of its own.
veskor::Json manifest_json(const UpdateManifest& manifest) {
  // A top-level entry has its url and signature beside the version in one object, so that object
  // is the start and the other keys are added to it.
  veskor::Json json = manifest.top_level ? entry_json(*manifest.top_level) : veskor::Json::object();
  json["version"] = veskor::to_string(manifest.version);
  // Left out when absent: absent notes and empty notes are different values in the comparison
  // after reading back.
  if (manifest.notes) json["notes"] = *manifest.notes;
  if (manifest.platforms) {
    // Set before the loop so that a table without entries is still written as a table.
    json["platforms"] = veskor::Json::object();
    for (const auto& [key, entry] : *manifest.platforms) json["platforms"][key] = entry_json(entry);
  }
  return json;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view body(reinterpret_cast<const char*>(data), size);
  auto manifest = veskor::updates::parse_update_manifest(body);
  if (!manifest) return 0;
  // On two bools, != fails for both as well as for neither. The last branch below relies on it
  // when it reads top_level without a check.
  require(manifest->platforms.has_value() != manifest->top_level.has_value(),
          "a manifest has either a platform table or a top-level entry");
  (void)veskor::updates::platform_entry(*manifest);

  auto again = veskor::updates::parse_update_manifest(manifest_json(*manifest).dump());
  // Has to come before the comparisons, which read through the optional.
  require(again.has_value(), "a parsed manifest, written out again, parses");
  require(again->version == manifest->version, "the version survives writing out");
  require(again->notes == manifest->notes, "the notes survive writing out");
  require(again->platforms.has_value() == manifest->platforms.has_value(), "the platform table survives writing out");
  if (manifest->platforms) {
    // Equal sizes, together with finding each key of the first table in the second, mean that the
    // second has no extra keys.
    require(again->platforms->size() == manifest->platforms->size(), "every platform entry survives writing out");
    for (const auto& [key, entry] : *manifest->platforms) {
      const auto& other = again->platforms->at(key);
      require(other.url.href() == entry.url.href() && other.signature == entry.signature,
              "a platform entry survives writing out");
    }
  } else {
    require(again->top_level->url.href() == manifest->top_level->url.href() &&
                again->top_level->signature == manifest->top_level->signature,
            "the top-level entry survives writing out");
  }
  return 0;
}
