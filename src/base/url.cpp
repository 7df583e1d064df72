/*
 * Parses URL text into its parts, resolves it against an optional base, and writes the parts back
 * as text. parse_url builds a Parser, which cleans the input if needed and feeds it to step; the
 * states fill the Url, choose the next state and collect unfinished pieces in a shared buffer.
 * Parts are stored in their final, encoded form, so the getters and href only join them. The end
 * of input reaches step as eof, so that a state can finish its piece there.
 */
#include "base/url.h"

#include <algorithm>
#include <array>
#include <cstddef>

#include "base/ascii.h"
#include "base/percent_encoding.h"
#include "base/url_host.h"
#include "base/utf8.h"

namespace veskor {
namespace {

// A scheme with rules of its own: '\' counts as '/', the host may not be empty (except for file),
// and a default port is dropped.
struct SpecialScheme {
  std::string_view name;
  std::optional<std::uint16_t> default_port;
};

constexpr std::array<SpecialScheme, 6> special_schemes = {{
    {"ftp", 21},
    {"file", std::nullopt},
    {"http", 80},
    {"https", 443},
    {"ws", 80},
    {"wss", 443},
}};

// Null for a scheme without special rules; otherwise a pointer into the static table, which stays
// valid. The match is exact, so the scheme must be in lower case already.
const SpecialScheme* find_special(std::string_view scheme) {
  for (const auto& special : special_schemes) {
    if (special.name == scheme) return &special;
  }
  return nullptr;
}

bool is_windows_drive_letter(std::string_view s) {
  return s.size() == 2 && is_ascii_alpha(s[0]) && (s[1] == ':' || s[1] == '|');
}

bool is_normalized_windows_drive_letter(std::string_view s) { return is_windows_drive_letter(s) && s[1] == ':'; }

// The letter must be a whole segment: "C:/x" and "C|" count, "C:x" does not.
bool starts_with_windows_drive_letter(std::string_view s) {
  if (s.size() < 2 || !is_windows_drive_letter(s.substr(0, 2))) return false;
  if (s.size() == 2) return true;
  const char c = s[2];
  return c == '/' || c == '\\' || c == '?' || c == '#';
}

// The first segment of a serialised path; nothing when it has none.
std::optional<std::string_view> first_segment(std::string_view path) {
  if (path.empty()) return std::nullopt;
  // With no second slash find gives npos, and npos - 1 still reaches the end: "/a/b" and "/a" both
  // give "a", and "/" gives an empty segment.
  return path.substr(1, path.find('/', 1) - 1);
}

// The escaped dot is compared as text because the Path set does not hold '%', so "%2e" reaches the
// buffer unchanged.
bool is_single_dot_segment(std::string_view s) { return s == "." || equals_ignoring_ascii_case(s, "%2e"); }

bool is_double_dot_segment(std::string_view s) {
  return s == ".." || equals_ignoring_ascii_case(s, ".%2e") || equals_ignoring_ascii_case(s, "%2e.") ||
         equals_ignoring_ascii_case(s, "%2e%2e");
}

// Whether raw needs preprocess(): most URLs are ASCII with nothing to strip.
bool needs_preprocessing(std::string_view raw) {
  if (raw.empty()) return false;
  if (static_cast<unsigned char>(raw.front()) <= 0x20 || static_cast<unsigned char>(raw.back()) <= 0x20) return true;
  return std::any_of(raw.begin(), raw.end(), [](char c) {
    return static_cast<unsigned char>(c) >= 0x80 || c == '\t' || c == '\n' || c == '\r';
  });
}

// Well-formed UTF-8 without leading or trailing C0 controls and spaces and
// without any tab or newline.
std::string preprocess(std::string_view raw) {
  const std::string text = utf8_sanitize(raw);
  auto is_c0_or_space = [](char c) { return static_cast<unsigned char>(c) <= 0x20; };
  std::size_t begin = 0;
  std::size_t end = text.size();
  while (begin < end && is_c0_or_space(text[begin])) ++begin;
  while (end > begin && is_c0_or_space(text[end - 1])) --end;
  std::string out;
  out.reserve(end - begin);
  // Tabs and newlines go from the middle too: "ht", a newline and "tp:" read as "http:".
  for (std::size_t i = begin; i < end; ++i) {
    const char c = text[i];
    if (c != '\t' && c != '\n' && c != '\r') out.push_back(c);
  }
  return out;
}

}  // namespace

// The basic URL parser's state machine, without state override. The pointer
// moves through the input once, stepping back only where the standard says
// so. Where a state would take byte after byte alike (a path segment, the
// query, the authority), it takes the whole run in one step.
struct Url::Parser {
  enum class State {
    SchemeStart,
    Scheme,
    NoScheme,
    SpecialRelativeOrAuthority,
    PathOrAuthority,
    Relative,
    RelativeSlash,
    SpecialAuthoritySlashes,
    SpecialAuthorityIgnoreSlashes,
    Authority,
    Host,
    Port,
    File,
    FileSlash,
    FileHost,
    PathStart,
    Path,
    OpaquePath,
    Query,
    Fragment,
  };

  static constexpr int eof = -1;

  Parser(std::string_view raw, const Url* base_url) : base(base_url) {
    if (needs_preprocessing(raw)) {
      cleaned_input = preprocess(raw);
      input = cleaned_input;
    } else {
      input = raw;
    }
  }
  // input may view this object's own cleaned_input; a copy's input would still point into the old
  // object.
  Parser(const Parser&) = delete;
  Parser& operator=(const Parser&) = delete;

  // The caller's text, or cleaned_input when it needed cleaning.
  std::string_view input;
  std::string cleaned_input;
  const Url* base;
  Url url;
  // The URL's scheme looked up once, not at every byte.
  const SpecialScheme* special_scheme = nullptr;
  bool file_scheme = false;
  State state = State::SchemeStart;
  // Text collected for the part being read. States clear it when they are done with it, except
  // FileHost, which can hand a drive letter on to Path.
  std::string buffer;
  bool at_sign_seen = false;
  // Set between '[' and ']', where a ':' belongs to an IPv6 address and does not start the port.
  bool inside_brackets = false;
  // Set at the first ':' of the credentials; what follows, further ':' included, goes to the
  // password.
  bool password_token_seen = false;
  std::ptrdiff_t pointer = 0;

  int at(std::ptrdiff_t i) const {
    if (i < 0 || i >= static_cast<std::ptrdiff_t>(input.size())) return eof;
    return static_cast<unsigned char>(input[static_cast<std::size_t>(i)]);
  }

  std::string_view remaining_from(std::ptrdiff_t i) const {
    return input.substr(std::min(static_cast<std::size_t>(i), input.size()));
  }

  // The one place that sets the scheme, because the two cached fields must change with it.
  void set_scheme(std::string scheme) {
    url.scheme_ = std::move(scheme);
    special_scheme = find_special(url.scheme_);
    file_scheme = url.scheme_ == "file";
  }

  bool special() const { return special_scheme != nullptr; }

  // Drops the last segment, for ".." and for the base's last name: "/a/b" becomes "/a", and "/a"
  // becomes empty. An empty path stays empty, and a lone drive letter of a file URL is kept, so
  // ".." cannot leave the drive.
  void shorten_path() {
    auto& path = url.path_;
    // "/C:" is the one segment "C:": a segment never holds a slash.
    if (file_scheme && path.size() == 3 && is_normalized_windows_drive_letter(first_segment(path).value())) {
      return;
    }
    if (!path.empty()) path.erase(path.rfind('/'));
  }

  void copy_authority_from_base() {
    url.username_ = base->username_;
    url.password_ = base->password_;
    url.host_ = base->host_;
    url.port_ = base->port_;
  }

  // Where the run of bytes from the pointer that `ordinary` accepts ends.
  template <typename Ordinary>
  std::size_t run_end(Ordinary ordinary) const {
    // Each byte is tested once and in order, which the Host state's predicate relies on to keep
    // track of brackets.
    auto end = static_cast<std::size_t>(pointer);
    while (end < input.size() && ordinary(static_cast<unsigned char>(input[end]))) ++end;
    return end;
  }

  // The bytes from the pointer to end, taken in one step as the state
  // would take them one by one; the pointer stays on the last of them.
  std::string_view take_run(std::size_t end) {
    const auto start = static_cast<std::size_t>(pointer);
    // run adds 1 afterwards, so the next byte seen is input[end]. The run must not be empty, or
    // the same byte would come up for ever; callers have already tested that the byte at the
    // pointer belongs to it.
    pointer = static_cast<std::ptrdiff_t>(end) - 1;
    return input.substr(start, end - start);
  }

  // The standard's "decrease pointer by 1": c is seen again, in the next state.
  void reconsume_in(State next) {
    state = next;
    --pointer;
  }

  // The buffer becomes the URL's host; false when it is not a valid one.
  bool take_host_from_buffer() {
    auto host = parse_host(buffer, !special());
    if (!host) return false;
    if (file_scheme && *host == "localhost") host->clear();
    url.host_ = std::move(host);
    buffer.clear();
    return true;
  }

  void start_query() {
    url.query_ = "";
    state = State::Query;
  }

  void start_fragment() {
    url.fragment_ = "";
    state = State::Fragment;
  }

  // "?" and "#" open the query or the fragment; gives whether c did.
  bool opens_query_or_fragment(int c) {
    if (c == '?') {
      start_query();
      return true;
    }
    if (c == '#') {
      start_fragment();
      return true;
    }
    return false;
  }

  bool ends_authority(int c) const { return c == eof || c == '/' || c == '?' || c == '#' || (special() && c == '\\'); }

  std::optional<Url> run() {
    // The loop ends only when step leaves the pointer at the end of the input. A state that steps
    // back on eof therefore passes it on to the next state, which can finish its own part.
    while (true) {
      if (!step(at(pointer))) return std::nullopt;
      if (pointer >= static_cast<std::ptrdiff_t>(input.size())) break;
      ++pointer;
    }
    // The URL is moved out, so a parser can run only once.
    return std::move(url);
  }

  // One run of the state machine for code point (here: byte) c; false on
  // failure.
  bool step(int c) {
    switch (state) {
      case State::SchemeStart:
        if (is_ascii_alpha(c)) {
          buffer.push_back(ascii_lower(static_cast<char>(c)));
          state = State::Scheme;
        } else {
          reconsume_in(State::NoScheme);
        }
        return true;

      case State::Scheme:
        if (is_ascii_alphanumeric(c) || c == '+' || c == '-' || c == '.') {
          buffer.push_back(ascii_lower(static_cast<char>(c)));
        } else if (c == ':') {
          set_scheme(std::move(buffer));
          // A moved-from string has no certain content, so it is cleared for the next state.
          buffer.clear();
          if (file_scheme) {
            state = State::File;
          } else if (special() && base != nullptr && base->scheme_ == url.scheme_) {
            state = State::SpecialRelativeOrAuthority;
          } else if (special()) {
            state = State::SpecialAuthoritySlashes;
          } else if (at(pointer + 1) == '/') {
            state = State::PathOrAuthority;
            ++pointer;
          } else {
            // No slash follows the colon, as in "mailto:a": the rest is plain text without
            // segments.
            url.has_opaque_path_ = true;
            state = State::OpaquePath;
          }
        } else {
          buffer.clear();
          state = State::NoScheme;
          // There is no scheme after all, so reading starts over: run's increment puts the pointer
          // on 0. "a/b" comes here at its '/'.
          pointer = -1;
        }
        return true;

      case State::NoScheme:
        // Text without a scheme needs a base, and an opaque base takes only a fragment: on
        // "mailto:a", "#x" gives "mailto:a#x" and "b" fails.
        if (base == nullptr || (base->has_opaque_path_ && c != '#')) return false;
        if (base->has_opaque_path_) {
          set_scheme(base->scheme_);
          url.has_opaque_path_ = true;
          url.opaque_path_ = base->opaque_path_;
          url.query_ = base->query_;
          start_fragment();
        } else {
          reconsume_in(base->scheme_ == "file" ? State::File : State::Relative);
        }
        return true;

      case State::SpecialRelativeOrAuthority:
        if (c == '/' && at(pointer + 1) == '/') {
          state = State::SpecialAuthorityIgnoreSlashes;
          ++pointer;
        } else {
          reconsume_in(State::Relative);
        }
        return true;

      case State::PathOrAuthority:
        if (c == '/') {
          state = State::Authority;
        } else {
          reconsume_in(State::Path);
        }
        return true;

      case State::Relative:
        set_scheme(base->scheme_);
        if (c == '/' || (special() && c == '\\')) {
          state = State::RelativeSlash;
        } else {
          copy_authority_from_base();
          url.path_ = base->path_;
          url.query_ = base->query_;
          // Empty input and "#" keep the base's query, and "?" replaces it. Other text drops the
          // query and the last segment: "c" on "/a/b?q" gives "/a/c".
          if (!opens_query_or_fragment(c) && c != eof) {
            url.query_.reset();
            shorten_path();
            reconsume_in(State::Path);
          }
        }
        return true;

      case State::RelativeSlash:
        if (special() && (c == '/' || c == '\\')) {
          state = State::SpecialAuthorityIgnoreSlashes;
        } else if (c == '/') {
          state = State::Authority;
        } else {
          copy_authority_from_base();
          reconsume_in(State::Path);
        }
        return true;

      case State::SpecialAuthoritySlashes:
        state = State::SpecialAuthorityIgnoreSlashes;
        if (c == '/' && at(pointer + 1) == '/') {
          ++pointer;
        } else {
          // c is seen again. Without a base of the same scheme, "https:h" and "https:/h" both give
          // the host h, as the next state skips any number of slashes.
          --pointer;
        }
        return true;

      case State::SpecialAuthorityIgnoreSlashes:
        if (c != '/' && c != '\\') {
          reconsume_in(State::Authority);
        }
        return true;

      case State::Authority:
        if (c == '@') {
          // An earlier "@" belongs to the credentials.
          std::string* target = password_token_seen ? &url.password_ : &url.username_;
          // The '@' found before this one was data, so it is written now: "a@b@h" gives the user
          // name "a%40b".
          if (at_sign_seen) target->append("%40");
          at_sign_seen = true;
          for (char b : buffer) {
            if (b == ':' && !password_token_seen) {
              password_token_seen = true;
              target = &url.password_;
              continue;
            }
            percent_encode_append(*target, b, PercentEncodeSet::Userinfo);
          }
          buffer.clear();
        } else if (ends_authority(c)) {
          if (at_sign_seen && buffer.empty()) return false;
          // Goes back to the first byte after the last '@', or after the slashes, for Host to
          // read: only now is it known that the buffer held no credentials. The buffer holds raw
          // input, so its size is the distance.
          pointer -= static_cast<std::ptrdiff_t>(buffer.size()) + 1;
          buffer.clear();
          state = State::Host;
        } else {
          buffer += take_run(run_end([&](int b) { return b != '@' && !ends_authority(b); }));
        }
        return true;

      case State::Host:
        if (c == ':' && !inside_brackets) {
          if (buffer.empty() || !take_host_from_buffer()) return false;
          state = State::Port;
        } else if (ends_authority(c)) {
          --pointer;
          if (special() && buffer.empty()) return false;
          if (!take_host_from_buffer()) return false;
          state = State::PathStart;
        } else {
          buffer += take_run(run_end([&](int b) {
            if ((b == ':' && !inside_brackets) || ends_authority(b)) return false;
            if (b == '[') inside_brackets = true;
            if (b == ']') inside_brackets = false;
            return true;
          }));
        }
        return true;

      case State::Port:
        if (is_ascii_digit(c)) {
          // Leading zeros are allowed; anything above 65535 fails below.
          if (!(buffer == "0" && c == '0')) {
            if (buffer == "0") buffer.clear();
            buffer.push_back(static_cast<char>(c));
          }
          if (buffer.size() > 5) return false;
        } else if (ends_authority(c)) {
          if (!buffer.empty()) {
            const unsigned long value = std::stoul(buffer);
            if (value > 65535) return false;
            if (special_scheme != nullptr && special_scheme->default_port == value) {
              url.port_.reset();
            } else {
              url.port_ = static_cast<std::uint16_t>(value);
            }
            buffer.clear();
          }
          reconsume_in(State::PathStart);
        } else {
          return false;
        }
        return true;

      case State::File:
        if (!file_scheme) set_scheme("file");
        url.host_ = "";
        if (c == '/' || c == '\\') {
          state = State::FileSlash;
        } else if (base != nullptr && base->scheme_ == "file") {
          url.host_ = base->host_;
          url.path_ = base->path_;
          url.query_ = base->query_;
          if (!opens_query_or_fragment(c) && c != eof) {
            url.query_.reset();
            // A drive letter is a root of its own and replaces the base's whole path; other text
            // replaces only the last segment.
            if (!starts_with_windows_drive_letter(remaining_from(pointer))) {
              shorten_path();
            } else {
              url.path_.clear();
            }
            reconsume_in(State::Path);
          }
        } else {
          reconsume_in(State::Path);
        }
        return true;

      case State::FileSlash:
        if (c == '/' || c == '\\') {
          state = State::FileHost;
        } else {
          if (base != nullptr && base->scheme_ == "file") {
            url.host_ = base->host_;
            const auto base_drive = first_segment(base->path_);
            if (!starts_with_windows_drive_letter(remaining_from(pointer)) && base_drive &&
                is_normalized_windows_drive_letter(*base_drive)) {
              url.path_ += '/';
              url.path_ += *base_drive;
            }
          }
          reconsume_in(State::Path);
        }
        return true;

      case State::FileHost:
        if (c == eof || c == '/' || c == '\\' || c == '?' || c == '#') {
          --pointer;
          if (is_windows_drive_letter(buffer)) {
            // The buffer stays: the path state takes it as the drive letter.
            state = State::Path;
          } else if (buffer.empty()) {
            url.host_ = "";
            state = State::PathStart;
          } else {
            if (!take_host_from_buffer()) return false;
            state = State::PathStart;
          }
        } else {
          buffer.push_back(static_cast<char>(c));
        }
        return true;

      case State::PathStart:
        if (special()) {
          state = State::Path;
          if (c != '/' && c != '\\') --pointer;
        } else if (!opens_query_or_fragment(c) && c != eof) {
          state = State::Path;
          if (c != '/') --pointer;
        }
        return true;

      case State::Path: {
        const bool slash = c == '/' || (special() && c == '\\');
        if (c == eof || slash || c == '?' || c == '#') {
          if (is_double_dot_segment(buffer)) {
            shorten_path();
            // With no slash after it, a dot segment leaves an empty last segment, so the path ends
            // in a slash: "/a/b/.." gives "/a/".
            if (!slash) url.path_ += '/';
          } else if (is_single_dot_segment(buffer)) {
            if (!slash) url.path_ += '/';
          } else {
            if (file_scheme && url.path_.empty() && is_windows_drive_letter(buffer)) {
              // "C|" is stored as "C:", the one form that shorten_path protects.
              buffer[1] = ':';
            }
            url.path_ += '/';
            url.path_ += buffer;
          }
          buffer.clear();
          opens_query_or_fragment(c);
        } else {
          const auto end =
              run_end([&](int b) { return b != '/' && b != '?' && b != '#' && !(special() && b == '\\'); });
          percent_encode_append(buffer, take_run(end), PercentEncodeSet::Path);
        }
        return true;
      }

      case State::OpaquePath:
        if (opens_query_or_fragment(c)) return true;
        if (c == ' ') {
          // A space before a query or fragment is kept encoded, so that
          // dropping them later cannot leave a trailing space.
          const int next = at(pointer + 1);
          url.opaque_path_ += (next == '?' || next == '#') ? "%20" : " ";
        } else if (c != eof) {
          percent_encode_append(url.opaque_path_, static_cast<char>(c), PercentEncodeSet::C0Control);
        }
        return true;

      case State::Query:
        if (c == '#') {
          start_fragment();
        } else if (c != eof) {
          percent_encode_append(*url.query_, take_run(run_end([](int b) { return b != '#'; })),
                                special() ? PercentEncodeSet::SpecialQuery : PercentEncodeSet::Query);
        }
        return true;

      case State::Fragment:
        if (c != eof) {
          percent_encode_append(*url.fragment_, take_run(input.size()), PercentEncodeSet::Fragment);
        }
        return true;
    }
    return false;
  }
};

// base may be null; it is read only during the call, and the result holds copies of what it takes
// over.
std::optional<Url> parse_url(std::string_view input, const Url* base) {
  Url::Parser parser(input, base);
  return parser.run();
}

bool Url::is_special() const { return find_special(scheme_) != nullptr; }

std::string Url::href() const {
  std::size_t size = scheme_.size() + 1 + path_text().size();
  if (host_) size += 2 + username_.size() + password_.size() + 2 + host_->size() + (port_ ? 6 : 0);
  if (query_) size += 1 + query_->size();
  if (fragment_) size += 1 + fragment_->size();
  std::string out;
  out.reserve(size + 2);
  out += scheme_;
  out += ':';
  if (host_) {
    out += "//";
    if (has_credentials()) {
      out += username_;
      if (!password_.empty()) {
        out += ':';
        out += password_;
      }
      out += '@';
    }
    out += *host_;
    if (port_) {
      out += ':';
      out += std::to_string(*port_);
    }
  } else if (!has_opaque_path_ && path_.starts_with("//")) {
    // Without it the path's empty first segment would read as a host.
    out += "/.";
  }
  out += path_text();
  if (query_) {
    out += '?';
    out += *query_;
  }
  if (fragment_) {
    out += '#';
    out += *fragment_;
  }
  return out;
}

std::string Url::origin() const {
  if (scheme_ == "blob") {
    // The origin of the URL the blob URL was made for, when it has a tuple
    // origin of its own.
    const auto inner = parse_url(pathname());
    // An inner blob URL is not followed, so this recurses at most once.
    if (inner && (inner->scheme_ == "http" || inner->scheme_ == "https")) return inner->origin();
    return "null";
  }
  // file is left out although it is special: its origin is "null", as for the schemes without
  // special rules.
  if (scheme_ == "ftp" || scheme_ == "http" || scheme_ == "https" || scheme_ == "ws" || scheme_ == "wss") {
    return protocol() + "//" + host();
  }
  return "null";
}

std::string Url::protocol() const { return scheme_ + ":"; }

std::string Url::host() const {
  if (!host_) return "";
  if (!port_) return *host_;
  return *host_ + ":" + std::to_string(*port_);
}

std::string Url::port() const { return port_ ? std::to_string(*port_) : ""; }

std::string Url::pathname() const { return path_text(); }

std::string Url::search() const {
  // A lone '?' gives an empty search, though href keeps it.
  if (!query_ || query_->empty()) return "";
  return "?" + *query_;
}

std::string Url::hash() const {
  if (!fragment_ || fragment_->empty()) return "";
  return "#" + *fragment_;
}

// Nothing removes the query along with its '?', while empty text keeps a bare '?'. Pass the text
// without the '?', as one given becomes part of the query. A '#' is encoded and cannot start a
// fragment, but '%' and '&' stay, so values that hold them must be encoded beforehand.
void Url::set_query(std::optional<std::string_view> query) {
  if (!query) {
    query_.reset();
    return;
  }
  std::string encoded;
  percent_encode_append(encoded, utf8_sanitize(*query),
                        is_special() ? PercentEncodeSet::SpecialQuery : PercentEncodeSet::Query);
  query_ = std::move(encoded);
}

// Treats nothing and empty text as set_query does. A '#' in the text stays as it is, since the
// Fragment set does not hold it.
void Url::set_fragment(std::optional<std::string_view> fragment) {
  if (!fragment) {
    fragment_.reset();
    return;
  }
  std::string encoded;
  percent_encode_append(encoded, utf8_sanitize(*fragment), PercentEncodeSet::Fragment);
  fragment_ = std::move(encoded);
}

}  // namespace veskor
