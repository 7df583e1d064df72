/*
 * Unpacks an archive held in memory in two passes. The first checks the name and type of every
 * entry and collects what is to be written; the second creates the folders and writes the files in
 * archive order. A bad name or a link therefore fails before the disk is touched, while damaged
 * data or a failed write ends the second pass midway and leaves the earlier files in place.
 */
#include "updates/zip_extract.h"

#include <zip.h>

#include <algorithm>
#include <array>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "base/binary_file.h"
#include "base/file_system.h"
#include "base/plain_file_name.h"

namespace veskor::updates {
namespace {

using Error = std::unexpected<std::string>;

// zip_discard closes the archive without writing changes back, which is all a read-only archive
// needs.
struct ArchiveCloser {
  void operator()(zip_t* archive) const { zip_discard(archive); }
};
struct EntryCloser {
  void operator()(zip_file_t* file) const { zip_fclose(file); }
};
using Archive = std::unique_ptr<zip_t, ArchiveCloser>;
using EntryFile = std::unique_ptr<zip_file_t, EntryCloser>;

// Unix mode bits as ZIP keeps them in the upper half of the external
// attributes.
constexpr std::uint32_t unix_type_mask = 0170000;
constexpr std::uint32_t unix_symlink = 0120000;

enum class EntryType { Directory, File, Link };

struct Entry {
  zip_uint64_t index;
  EntryType type;
  std::vector<std::string> segments;  // below the destination
};

// Both kinds count on every system, so "a\..\b" is split and refused just like "a/../b".
bool is_separator(char c) { return c == '/' || c == '\\'; }

// The segments of a relative path; nothing when it is absolute, names a
// drive or stream, or climbs with "..". "." and empty segments drop out.
std::optional<std::vector<std::string>> relative_segments(std::string_view name) {
  // The empty test comes first because front() needs at least one character.
  if (name.empty() || is_separator(name.front())) return std::nullopt;
  std::vector<std::string> segments;
  std::string segment;
  // Ends one segment. "a/./b//c" gives a, b, c; "a/../b" is refused although it would stay inside,
  // and so is "C:x" for its colon.
  auto finish = [&]() -> bool {
    if (segment == "..") return false;
    if (segment.find(':') != std::string::npos) return false;
    if (!segment.empty() && segment != ".") segments.push_back(segment);
    segment.clear();
    return true;
  };
  for (char c : name) {
    if (is_separator(c)) {
      if (!finish()) return std::nullopt;
    } else {
      segment += c;
    }
  }
  // The last segment has no separator after it, so it is checked here; after a trailing separator
  // it is empty and drops out.
  if (!finish()) return std::nullopt;
  return segments;
}

NativePath join(const NativePath& root, const std::vector<std::string>& segments) {
  auto path = root;
  for (const auto& segment : segments) path = join_path(path, native_path(segment));
  return path;
}

// Hands the entry's data to `sink` chunk by chunk; libzip checks the CRC
// at the end.
template <typename Sink>
std::expected<void, std::string> read_entry(zip_t* archive, zip_uint64_t index, Sink sink) {
  EntryFile file(zip_fopen_index(archive, index, 0));
  if (!file) return Error(std::string("a ZIP entry cannot be read: ") + zip_strerror(archive));
  std::array<char, 65536> buffer;
  while (true) {
    zip_int64_t read = zip_fread(file.get(), buffer.data(), buffer.size());
    if (read < 0) return Error(std::string("a ZIP entry is damaged: ") + zip_file_strerror(file.get()));
    // Zero marks the end of the data; an empty entry stops here without the sink being called.
    if (read == 0) return {};
    if (!sink(std::string_view(buffer.data(), static_cast<std::size_t>(read)))) return Error("");
  }
}

std::expected<void, std::string> write_file(zip_t* archive, zip_uint64_t index, const NativePath& path) {
  FileWriter out(path);
  auto read = read_entry(archive, index, [&out](std::string_view chunk) { return out.write(chunk); });
  // The file is closed whether or not the read succeeded, and a failed close is reported ahead of
  // a read error.
  if (!out.close()) return Error("a file cannot be written: " + native_path_utf8(path));
  return read;
}

std::expected<Archive, std::string> open_archive(std::span<const std::uint8_t> bytes) {
  zip_error_t error;
  zip_error_init(&error);
  // The 0 tells libzip not to free the buffer. It is not copied either, so `bytes` must outlive
  // the returned Archive.
  zip_source_t* source = zip_source_buffer_create(bytes.data(), bytes.size(), 0, &error);
  if (!source) {
    zip_error_fini(&error);
    return Error("the ZIP archive cannot be opened");
  }
  zip_t* archive = zip_open_from_source(source, ZIP_RDONLY, &error);
  if (!archive) {
    // Only a successful open hands the source over to the archive; after a failure it is still
    // ours to free.
    zip_source_free(source);
    // The text belongs to `error`, so it is copied into a string before zip_error_fini releases
    // it.
    std::string message = std::string("the ZIP archive cannot be read: ") + zip_error_strerror(&error);
    zip_error_fini(&error);
    return Error(message);
  }
  zip_error_fini(&error);
  return Archive(archive);
}

std::expected<std::vector<Entry>, std::string> list_entries(zip_t* archive) {
  zip_int64_t count = zip_get_num_entries(archive, 0);
  if (count < 0) return Error("the ZIP archive cannot be read");
  std::vector<Entry> entries;
  for (zip_uint64_t index = 0; index < static_cast<zip_uint64_t>(count); ++index) {
    const char* raw_name = zip_get_name(archive, index, ZIP_FL_ENC_GUESS);
    if (!raw_name) return Error("a ZIP entry has no name");
    std::string_view name = raw_name;
    auto segments = relative_segments(name);
    if (!segments) return Error("a ZIP entry would be written outside the staging directory: " + std::string(name));
    // The installer runs on Windows, where such a name opens a device, lands
    // on a shorter name or reaches another file: refused on every system.
    if (!std::ranges::all_of(*segments, is_plain_file_name)) {
      return Error("a ZIP entry has a name that Windows reads as something else: " + std::string(name));
    }

    zip_uint8_t system = 0;
    zip_uint32_t attributes = 0;
    if (zip_file_get_external_attributes(archive, index, 0, &system, &attributes) != 0) {
      return Error("a ZIP entry cannot be read: " + std::string(name));
    }
    // A trailing separator is what marks a directory. back() has a character to read because
    // relative_segments has refused empty names.
    EntryType type = is_separator(name.back()) ? EntryType::Directory : EntryType::File;
    // The upper half holds a Unix mode only when the entry says it was made on Unix. For example,
    // attributes 0xA1FF0000 shift to 0120777, and the mask leaves 0120000, a link, which overrides
    // the type taken from the name.
    if (system == ZIP_OPSYS_UNIX && ((attributes >> 16) & unix_type_mask) == unix_symlink) type = EntryType::Link;

    if (segments->empty()) {
      // "./" leaves no segments and is skipped, while "." has none either but counts as a file and
      // fails below.
      if (type == EntryType::Directory) continue;  // the destination itself
      return Error("a ZIP entry has no file name: " + std::string(name));
    }
    // An installer needs no links, and a link, even one that stays inside,
    // lets a later entry's path lead anywhere.
    if (type == EntryType::Link) return Error("a ZIP entry is a symbolic link: " + std::string(name));
    entries.push_back({index, type, std::move(*segments)});
  }
  return entries;
}

}  // namespace

std::expected<void, std::string> extract_zip(std::span<const std::uint8_t> bytes, const NativePath& destination) {
  auto archive = open_archive(bytes);
  if (!archive) return Error(archive.error());
  auto entries = list_entries(archive->get());
  if (!entries) return Error(entries.error());

  std::error_code error;
  for (const auto& entry : *entries) {
    auto path = join(destination, entry.segments);
    if (entry.type == EntryType::Directory) {
      error = create_folders(path);
    } else if (entry.type == EntryType::File) {
      // An archive may hold "a/setup.exe" without an entry for "a/", so the parent folders are
      // made for each file.
      error = create_folders(parent_path(path));
      if (!error) {
        auto written = write_file(archive->get(), entry.index, path);
        if (!written) return written;
      }
    }
    // Both branches set `error` afresh, so this reports only the current entry's folder failure; a
    // failed write has already returned with its own message.
    if (error) return Error("the ZIP archive cannot be extracted: " + error.message());
  }
  return {};
}

}  // namespace veskor::updates
