// The URL corpora that bench/url-corpora writes: one input a line, with a
// tab and a base when the input is to be resolved against one.
#pragma once

#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace veskor::bench {

struct UrlCase {
  std::string input;
  std::optional<std::string> base;
};

// Undoes the corpus escapes (\\, \t, \n, \r, \xNN).
std::expected<std::vector<UrlCase>, std::string> read_url_corpus(const std::filesystem::path& file);

}  // namespace veskor::bench
