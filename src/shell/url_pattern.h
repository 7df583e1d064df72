// Address patterns of the command permissions, such as "https://example.com/*".
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "base/url.h"

namespace veskor::shell {

// Matches on the parsed address: the same scheme, port and host, and a path
// equal to the pattern's, or beginning with it when the pattern's ends in "*".
// User name, password, query and fragment are not looked at.
class UrlPattern {
 public:
  static std::optional<UrlPattern> parse(std::string_view text);

  bool matches(const Url& url) const;
  const std::string& text() const { return text_; }

 private:
  UrlPattern(std::string text, Url url) : text_(std::move(text)), url_(std::move(url)) {}

  std::string text_;
  Url url_;
};

}  // namespace veskor::shell
