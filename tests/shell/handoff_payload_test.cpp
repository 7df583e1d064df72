#include "shell/handoff_payload.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "shell/single_instance_names.h"

namespace veskor::shell {
namespace {

using namespace std::string_literals;

TEST(HandoffPayload, EncodesDirectoryThenNulBeforeEachArgument) {
  struct Case {
    std::string directory;
    std::vector<std::string> args;
    std::string payload;
  };
  const Case cases[] = {
      {"C:\\Users\\ana",
       {"C:\\VESKOR\\veskor.exe", "veskor://account"},
       "C:\\Users\\ana\0C:\\VESKOR\\veskor.exe\0veskor://account"s},
      {"C:\\", {"veskor.exe"}, "C:\\\0veskor.exe"s},
      {"", {"veskor.exe"}, "\0veskor.exe"s},
      {"/home/ana", {}, "/home/ana"},
      {"", {}, ""},
      {"d", {"", ""}, "d\0\0"s},
      {"d", {"a b", "\"q\"", "caf\xC3\xA9"}, "d\0a b\0\"q\"\0caf\xC3\xA9"s},
      {"bad\xFF", {"x\xC3"}, "bad\xEF\xBF\xBD\0x\xEF\xBF\xBD"s},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.payload));
    EXPECT_EQ(encode_handoff(c.directory, c.args), c.payload);
  }
}

TEST(HandoffPayload, DecodesBothKindsAndIgnoresOthers) {
  struct Case {
    std::uint64_t kind;
    std::string payload;
    std::optional<Handoff> decoded;
  };
  const Case cases[] = {
      {1543, "C:\\Users\\ana\0veskor.exe\0veskor://account"s,
       Handoff{"C:\\Users\\ana", {"veskor.exe", "veskor://account"}}},
      {1543, "dir"s, Handoff{"dir", {}}},
      {1543, ""s, Handoff{"", {}}},
      {1543, "\0"s, Handoff{"", {""}}},
      {1543, "dir\0a|b\0"s, Handoff{"dir", {"a|b", ""}}},
      {1542, "C:\\Users\\ana|veskor.exe|veskor://account"s,
       Handoff{"C:\\Users\\ana", {"veskor.exe", "veskor://account"}}},
      {1542, "dir|a b|\0ignored|after"s, Handoff{"dir", {"a b", ""}}},
      {1542, "\0dir|x"s, Handoff{"", {}}},
      {1542, "dir"s, Handoff{"dir", {}}},
      {1542, "||"s, Handoff{"", {"", ""}}},
      // Invalid UTF-8 comes out with U+FFFD, one per ill-formed sequence.
      {1543, "\xFF\0\xC3\0a\xE2\x82"s, Handoff{"\xEF\xBF\xBD", {"\xEF\xBF\xBD", "a\xEF\xBF\xBD"}}},
      {1543, "\xED\xA0\x80\0\xF0\x9F\x98\x80"s, Handoff{"\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD", {"\xF0\x9F\x98\x80"}}},
      {1542, "\xC0\xAF|ok"s, Handoff{"\xEF\xBF\xBD\xEF\xBF\xBD", {"ok"}}},
      {0, "dir\0a"s, std::nullopt},
      {1544, "dir\0a"s, std::nullopt},
      {1543ULL + (1ULL << 32), "dir\0a"s, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.kind) + " " + ::testing::PrintToString(c.payload));
    EXPECT_EQ(decode_handoff(c.kind, c.payload), c.decoded);
  }
}

// Arguments as a system could hand them: anything but NUL, valid UTF-8.
std::string random_text(std::mt19937& random) {
  static const std::string pieces[] = {"a",
                                       "Z",
                                       " ",
                                       "\"",
                                       "'",
                                       "\\",
                                       "/",
                                       "|",
                                       ":",
                                       "%20",
                                       "\t",
                                       "\n",
                                       "\xC3\xA9",
                                       "\xE2\x82\xAC",
                                       "\xF0\x9F\x98\x80",
                                       "\xE4\xB8\xAD",
                                       "-"};
  std::string text;
  std::uniform_int_distribution<std::size_t> length(0, 12);
  std::uniform_int_distribution<std::size_t> pick(0, std::size(pieces) - 1);
  for (std::size_t n = length(random); n > 0; --n) text += pieces[pick(random)];
  return text;
}

TEST(HandoffPayload, RoundTripsArbitraryArgumentLists) {
  std::mt19937 random(1543);  // NOLINT(cert-msc32-c,cert-msc51-cpp): the same cases on every run
  std::uniform_int_distribution<std::size_t> count(0, 6);
  for (int round = 0; round < 2000; ++round) {
    Handoff sent{random_text(random), {}};
    for (std::size_t n = count(random); n > 0; --n) sent.args.push_back(random_text(random));
    SCOPED_TRACE(::testing::PrintToString(sent.args));
    EXPECT_EQ(decode_handoff(handoff_kind, encode_handoff(sent.directory, sent.args)), sent);
  }
}

TEST(HandoffPayload, DecodingNeverFailsOnArbitraryBytes) {
  std::mt19937 random(1542);  // NOLINT(cert-msc32-c,cert-msc51-cpp): the same cases on every run
  std::uniform_int_distribution<int> byte(0, 255);
  for (int round = 0; round < 2000; ++round) {
    std::string payload(static_cast<std::size_t>(round % 40), '\0');
    for (char& c : payload) c = static_cast<char>(byte(random));
    for (std::uint64_t kind : {handoff_kind, legacy_handoff_kind}) {
      std::optional<Handoff> decoded = decode_handoff(kind, payload);
      ASSERT_TRUE(decoded.has_value());
      // What comes out is valid text: encoding it again changes nothing.
      EXPECT_EQ(decode_handoff(handoff_kind, encode_handoff(decoded->directory, decoded->args)), decoded);
    }
  }
}

TEST(SingleInstanceNames, FollowTheIdentifier) {
  SingleInstanceNames names = single_instance_names("example.veskor.app.app");
  EXPECT_EQ(names.claim, "example.veskor.app.app-sim");
  EXPECT_EQ(names.listener, "example.veskor.app.app-siw");
  EXPECT_EQ(names.window_class, "example.veskor.app.app-sic");
}

}  // namespace
}  // namespace veskor::shell
