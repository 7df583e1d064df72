// Helpers for the web-platform-tests URL data in tests/data.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iostream>
#include <span>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "base/json.h"

namespace veskor::test {

inline Json load_test_data(std::string_view name) {
  const std::string path = std::string(VESKOR_TEST_DATA_DIR) + "/" + std::string(name);
  std::ifstream file(path, std::ios::binary);
  std::ostringstream text;
  text << file.rdbuf();
  Json data = Json::parse(text.str(), nullptr, false);
  EXPECT_TRUE(file && data.is_array()) << "cannot read " << path;
  return data;
}

// Control and non-ASCII bytes as \xNN, so every case prints on one line.
inline std::string printable(std::string_view text) {
  std::string out;
  for (char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte >= 0x7F) {
      char escaped[5];
      std::snprintf(escaped, sizeof escaped, "\\x%02X", byte);
      out += escaped;
    } else {
      out.push_back(c);
    }
  }
  return out;
}

// A corpus case this platform's IDNA library cannot pass, and why.
struct SkippedCase {
  std::string_view input;
  std::string_view reason;
};

inline const SkippedCase* find_skip(std::span<const SkippedCase> skips, std::string_view input) {
  for (const auto& skip : skips) {
    if (skip.input == input) return &skip;
  }
  return nullptr;
}

// Runs check (giving "" or the mismatches) on every case of a corpus file,
// holds the listed cases to failing, and prints the pass count and what was
// skipped.
template <typename Check>
void run_corpus(std::string_view file, std::span<const SkippedCase> skips, Check check) {
  const Json corpus = load_test_data(file);
  int cases = 0;
  int passed = 0;
  std::vector<std::string> skipped;
  for (const auto& entry : corpus) {
    if (!entry.is_object()) continue;  // a comment
    ++cases;
    const auto& input = entry["input"].template get_ref<const std::string&>();
    std::string trace = "input \"" + printable(input) + "\"";
    if (entry.contains("base") && !entry["base"].is_null()) {
      trace += ", base \"" + printable(entry["base"].template get<std::string>()) + "\"";
    }
    SCOPED_TRACE(trace);
    const std::string mismatches = check(entry);
    if (const auto* skip = find_skip(skips, input)) {
      EXPECT_FALSE(mismatches.empty()) << "listed as skipped but passes: " << skip->reason;
      skipped.push_back(printable(input) + ": " + std::string(skip->reason));
      continue;
    }
    EXPECT_EQ(mismatches, "");
    if (mismatches.empty()) ++passed;
  }
  std::cout << file << ": " << passed << " of " << cases << " cases pass, " << skipped.size() << " skipped\n";
  for (const auto& line : skipped) std::cout << "  skipped " << line << "\n";
  ::testing::Test::RecordProperty("cases", cases);
  ::testing::Test::RecordProperty("passed", passed);
  EXPECT_GT(cases, 0);
}

}  // namespace veskor::test
