// URLs as the WHATWG URL Standard parses and serialises them. Every URL
// decision of the program rests on this one parser.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace veskor {

class Url {
 public:
  // The standard's URL API: each getter gives exactly the standard's value.
  std::string href() const;
  std::string origin() const;
  std::string protocol() const;
  std::string username() const { return username_; }
  std::string password() const { return password_; }
  std::string host() const;
  std::string hostname() const { return host_.value_or(""); }
  std::string port() const;
  std::string pathname() const;
  std::string search() const;
  std::string hash() const;

  // The scheme, lower case, without its colon.
  const std::string& scheme() const { return scheme_; }
  bool is_special() const;
  // A URL with a host may have an empty one ("file:///x").
  bool has_host() const { return host_.has_value(); }
  // A port equal to the scheme's default is dropped by parsing.
  bool has_port() const { return port_.has_value(); }
  std::optional<std::uint16_t> port_number() const { return port_; }
  bool has_credentials() const { return !username_.empty() || !password_.empty(); }
  bool has_opaque_path() const { return has_opaque_path_; }
  // The path serialised (the same text as pathname()).
  std::string path() const { return pathname(); }
  // Query and fragment without their "?" and "#"; absent and empty differ.
  const std::optional<std::string>& query() const { return query_; }
  const std::optional<std::string>& fragment() const { return fragment_; }

  // Sets the query or fragment to the given text (nothing: none at all),
  // percent-encoding what the parser's query or fragment state would encode,
  // so text taken from another parsed URL is kept as it stands.
  void set_query(std::optional<std::string_view> query);
  void set_fragment(std::optional<std::string_view> fragment);

  friend bool operator==(const Url&, const Url&) = default;

 private:
  // Every URL comes from the parser.
  Url() = default;

  const std::string& path_text() const { return has_opaque_path_ ? opaque_path_ : path_; }

  struct Parser;
  friend std::optional<Url> parse_url(std::string_view input, const Url* base);

  std::string scheme_;
  std::string username_;
  std::string password_;
  std::optional<std::string> host_;  // serialised
  std::optional<std::uint16_t> port_;
  bool has_opaque_path_ = false;
  std::string opaque_path_;
  // When the path is not opaque: its segments, each after a "/" (a segment
  // never holds one), as the URL serialises them.
  std::string path_;
  std::optional<std::string> query_;
  std::optional<std::string> fragment_;
};

// The standard's basic URL parser, resolving input against base when it is
// relative. Input is UTF-8; ill-formed sequences count as U+FFFD. Nothing
// when the input is not a valid URL.
std::optional<Url> parse_url(std::string_view input, const Url* base = nullptr);

}  // namespace veskor
