/*
 * Turns a corpus file into a list of inputs with optional bases, one case for each line, blank
 * lines included. Each half is unescaped on its own, and the first bad escape or read error gives
 * up the whole list.
 */
#include "url_corpus.h"

#include <fstream>

#include "base/ascii.h"

namespace veskor::bench {
namespace {

std::expected<std::string, std::string> unescape(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\\') {
      out.push_back(text[i]);
      continue;
    }
    if (++i == text.size()) return std::unexpected("a line ends in a backslash");
    switch (text[i]) {
      case '\\':
        out.push_back('\\');
        break;
      case 't':
        out.push_back('\t');
        break;
      case 'n':
        out.push_back('\n');
        break;
      case 'r':
        out.push_back('\r');
        break;
      case 'x': {
        // Here i is at the x, so both digits need i + 2 inside the text: \x4 has size 3 and i = 1,
        // and 3 >= 3 refuses it.
        if (i + 2 >= text.size()) return std::unexpected("a short \\x escape");
        const int high = hex_value(text[i + 1]);
        const int low = hex_value(text[i + 2]);
        if (high < 0 || low < 0) return std::unexpected("a \\x escape without two hex digits");
        out.push_back(static_cast<char>(high * 16 + low));
        i += 2;
        break;
      }
      default:
        return std::unexpected("an unknown escape");
    }
  }
  return out;
}

}  // namespace

std::expected<std::vector<UrlCase>, std::string> read_url_corpus(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return std::unexpected("cannot open " + file.string());
  std::vector<UrlCase> cases;
  std::string line;
  while (std::getline(in, line)) {
    // Split before unescaping, so that an escaped \t stays part of its half. Without a tab, npos
    // makes the whole line the input.
    const auto tab = line.find('\t');
    auto input = unescape(std::string_view(line).substr(0, tab));
    if (!input) return std::unexpected(input.error() + " in line " + std::to_string(cases.size() + 1));
    UrlCase url_case{std::move(*input), std::nullopt};
    if (tab != std::string::npos) {
      auto base = unescape(std::string_view(line).substr(tab + 1));
      if (!base) return std::unexpected(base.error() + " in line " + std::to_string(cases.size() + 1));
      url_case.base = std::move(*base);
    }
    cases.push_back(std::move(url_case));
  }
  if (in.bad()) return std::unexpected("cannot read " + file.string());
  return cases;
}

}  // namespace veskor::bench
