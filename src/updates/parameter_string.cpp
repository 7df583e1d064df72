/*
 * Splits the text in one pass. Between characters quotes is 1 inside a quoted stretch and 0
 * outside, and in_argument lets "" yield an empty argument where plain spaces yield none.
 */
#include "updates/parameter_string.h"

namespace veskor::updates {

std::vector<std::string> split_parameter_string(std::string_view parameters) {
  std::vector<std::string> arguments;
  std::string current;
  bool in_argument = false;
  std::size_t backslashes = 0;
  int quotes = 0;
  std::size_t i = 0;
  while (i < parameters.size()) {
    char c = parameters[i];
    if ((c == ' ' || c == '\t') && quotes == 0) {
      if (in_argument) arguments.push_back(std::move(current));
      current.clear();
      in_argument = false;
      backslashes = 0;
      ++i;
      continue;
    }
    in_argument = true;
    if (c == '\\') {
      current += c;
      ++backslashes;
      ++i;
    } else if (c == '"') {
      if (backslashes % 2 == 0) {
        // The backslashes are already copied, so half are cut off again; with three before a
        // quote, the other branch cuts two and leaves one and the quote.
        current.resize(current.size() - backslashes / 2);
        ++quotes;
      } else {
        current.resize(current.size() - backslashes / 2 - 1);
        current += '"';
      }
      backslashes = 0;
      ++i;
      while (i < parameters.size() && parameters[i] == '"') {
        // In "a""b" the second and third quotes bring the count to 3, giving a"b.
        if (++quotes == 3) {
          current += '"';
          quotes = 0;
        }
        ++i;
      }
      if (quotes == 2) quotes = 0;
    } else {
      current += c;
      backslashes = 0;
      ++i;
    }
  }
  if (in_argument) arguments.push_back(std::move(current));
  return arguments;
}

}  // namespace veskor::updates
