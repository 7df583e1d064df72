/*
 * Joins a folder and a command line into one string and takes it apart again. The first part is
 * the directory and each further part one argument, so no count is sent.
 */
#include "shell/handoff_payload.h"

#include "base/utf8.h"

namespace veskor::shell {
namespace {

// Gives one part more than there are separators, so empty text yields one empty part and
// parts.front() below is valid. Empty arguments survive too.
std::vector<std::string> split(std::string_view text, char separator) {
  std::vector<std::string> parts;
  for (;;) {
    std::size_t end = text.find(separator);
    parts.emplace_back(text.substr(0, end));
    if (end == std::string_view::npos) return parts;
    text.remove_prefix(end + 1);
  }
}

}  // namespace

std::string encode_handoff(std::string_view directory, std::span<const std::string> args) {
  std::string payload = utf8_sanitize(directory);
  for (const std::string& arg : args) {
    payload += '\0';
    payload += utf8_sanitize(arg);
  }
  return payload;
}

std::optional<Handoff> decode_handoff(std::uint64_t kind, std::string_view payload) {
  char separator = '\0';
  if (kind == legacy_handoff_kind) {
    // The older form ends at its first NUL; without one, find gives npos and the whole payload
    // stays.
    payload = payload.substr(0, payload.find('\0'));
    separator = '|';
  } else if (kind != handoff_kind) {
    return std::nullopt;
  }
  // Both separators are ASCII, so they never sit inside a replaced sequence.
  std::vector<std::string> parts = split(utf8_sanitize(payload), separator);
  Handoff handoff;
  handoff.directory = std::move(parts.front());
  handoff.args.assign(std::make_move_iterator(parts.begin() + 1), std::make_move_iterator(parts.end()));
  return handoff;
}

}  // namespace veskor::shell
