// The update manifest served at /desktop/latest.json.
#pragma once

#include <expected>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "base/rfc3339.h"
#include "base/semver.h"
#include "base/url.h"

namespace veskor::updates {

struct PlatformEntry {
  Url url;
  std::string signature;  // Base64 of a minisign signature file
};

struct UpdateManifest {
  SemVer version;
  std::optional<std::string> notes;
  std::optional<Timestamp> pub_date;
  // Either the platform table, or (without one) the top-level entry.
  std::optional<std::map<std::string, PlatformEntry>> platforms;
  std::optional<PlatformEntry> top_level;
};

// Keys other than version, name, notes, pub_date, platforms, url and
// signature are ignored; a JSON null counts as an absent optional key.
std::expected<UpdateManifest, std::string> parse_update_manifest(std::string_view body);

// The entry for this program: "windows-x86_64" from the platform table, or
// the top-level url and signature when there is no table.
std::expected<PlatformEntry, std::string> platform_entry(const UpdateManifest& manifest);

inline constexpr std::string_view platform_key = "windows-x86_64";

}  // namespace veskor::updates
