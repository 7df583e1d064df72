/*
 * Turns the manifest's JSON text into an UpdateManifest and picks this program's entry from it.
 * Parsing stops at the first bad field and returns its error text, so a caller never sees a
 * half-filled manifest. A successful parse fills either the platform table or the top-level entry,
 * and platform_entry relies on that.
 */
#include "updates/manifest.h"

#include "base/json.h"
#include "base/semver.h"

namespace veskor::updates {
namespace {

using Error = std::unexpected<std::string>;

bool present(const Json& object, const char* key) {
  auto it = object.find(key);
  return it != object.end() && !it->is_null();
}

// There are three outcomes: an error for a value of another type, no value for an absent or null
// key, and otherwise the text, which may be empty.
std::expected<std::optional<std::string>, std::string> optional_string(const Json& object, const char* key) {
  if (!present(object, key)) return std::nullopt;
  const auto& value = object.at(key);
  if (!value.is_string()) return Error(std::string("the manifest's ") + key + " is not a string");
  return value.get<std::string>();
}

// `where` only names the place in error texts. The url must parse, while the signature only has to
// be present; its content is not decoded here.
std::expected<PlatformEntry, std::string> parse_entry(const Json& object, const std::string& where) {
  if (!object.is_object()) return Error("the manifest's " + where + " is not an object");
  auto url = optional_string(object, "url");
  if (!url) return Error(url.error());
  if (!*url) return Error("the manifest's " + where + " has no url");
  auto signature = optional_string(object, "signature");
  if (!signature) return Error(signature.error());
  if (!*signature) return Error("the manifest's " + where + " has no signature");
  auto parsed = parse_url(**url);
  if (!parsed) return Error("the manifest's " + where + " url is not a valid URL");
  return PlatformEntry{std::move(*parsed), std::move(**signature)};
}

}  // namespace

std::expected<UpdateManifest, std::string> parse_update_manifest(std::string_view body) {
  // The last argument turns exceptions off, so bad JSON comes back as a discarded value that the
  // next line tests.
  Json json = Json::parse(body, nullptr, false);
  if (json.is_discarded()) return Error("the manifest is not valid JSON");
  if (!json.is_object()) return Error("the manifest is not a JSON object");

  UpdateManifest manifest;
  // `name` stands in for `version` when there is no `version`.
  auto version_text = optional_string(json, present(json, "version") ? "version" : "name");
  if (!version_text) return Error(version_text.error());
  // A null version falls back to name, but a version of the wrong type has already ended in an
  // error.
  if (!*version_text) return Error("the manifest has no version");
  auto version = parse_semver(without_leading_v(**version_text));
  if (!version) return Error("the manifest's version is not a semantic version");
  manifest.version = std::move(*version);

  auto notes = optional_string(json, "notes");
  if (!notes) return Error(notes.error());
  manifest.notes = std::move(*notes);

  auto pub_date = optional_string(json, "pub_date");
  if (!pub_date) return Error(pub_date.error());
  // A missing date is fine, but one that is present and malformed rejects the whole manifest.
  if (*pub_date) {
    manifest.pub_date = parse_rfc3339(**pub_date);
    if (!manifest.pub_date) return Error("the manifest's pub_date is not an RFC 3339 date-time");
  }

  if (present(json, "platforms")) {
    const auto& platforms = json.at("platforms");
    if (!platforms.is_object()) return Error("the manifest's platforms is not an object");
    // Created before the loop so that an empty table still counts as a table; platform_entry then
    // reports a missing entry and does not look at the top level.
    manifest.platforms.emplace();
    for (const auto& [key, value] : platforms.items()) {
      // Entries for other platforms are parsed too, so one broken entry rejects the manifest for
      // this platform as well.
      auto entry = parse_entry(value, "platform " + key);
      if (!entry) return Error(entry.error());
      manifest.platforms->emplace(key, std::move(*entry));
    }
  } else {
    auto entry = parse_entry(json, "top level");
    if (!entry) return Error(entry.error());
    manifest.top_level = std::move(*entry);
  }
  return manifest;
}

std::expected<PlatformEntry, std::string> platform_entry(const UpdateManifest& manifest) {
  // Dereferenced without a test: a manifest built by hand must set top_level whenever it has no
  // table.
  if (!manifest.platforms) return *manifest.top_level;
  auto it = manifest.platforms->find(std::string(platform_key));
  if (it == manifest.platforms->end()) {
    return Error("the manifest has no entry for " + std::string(platform_key));
  }
  return it->second;
}

}  // namespace veskor::updates
