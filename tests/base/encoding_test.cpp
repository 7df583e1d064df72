/*
 * Checks Base64 in its standard and URL forms, lower-case hex and SHA-256 against known results.
 * One table drives both alphabets in both directions, and a second test hands each decoder text it
 * must refuse, including text that is well formed in the other alphabet.
 */
#include "base/encoding.h"

#include <gtest/gtest.h>

namespace veskor {
namespace {

TEST(Encoding, Base64FollowsRfc4648Vectors) {
  struct Case {
    std::string_view plain, standard, url;
  };
  // RFC 4648 section 10, plus bytes that differ between the two alphabets.
  const Case cases[] = {
      {"", "", ""},
      {"f", "Zg==", "Zg"},
      {"fo", "Zm8=", "Zm8"},
      {"foo", "Zm9v", "Zm9v"},
      {"foob", "Zm9vYg==", "Zm9vYg"},
      {"fooba", "Zm9vYmE=", "Zm9vYmE"},
      {"foobar", "Zm9vYmFy", "Zm9vYmFy"},
      {"\xfb\xff\xbf", "+/+/", "-_-_"},
  };
  // The last row's bytes fb ff bf split into the six-bit values 62, 63, 62, 63, the two for which
  // the alphabets differ.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.standard);
    EXPECT_EQ(base64_encode(as_bytes(c.plain)), c.standard);
    EXPECT_EQ(base64url_encode(as_bytes(c.plain)), c.url);
    auto standard = base64_decode(c.standard);
    // Must be an ASSERT, since the next line dereferences the optional.
    ASSERT_TRUE(standard);
    EXPECT_EQ(std::string(standard->begin(), standard->end()), c.plain);
    auto url = base64url_decode(c.url);
    ASSERT_TRUE(url);
    EXPECT_EQ(std::string(url->begin(), url->end()), c.plain);
  }
}

TEST(Encoding, Base64DecodingIsStrict) {
  for (std::string_view bad : {"Zg", "Zg=", "Z===", "Zm9v\n", " Zm9v", "Zm9v!", "-_-_"}) {
    SCOPED_TRACE(bad);
    EXPECT_FALSE(base64_decode(bad));
  }
  // A lone "Z" carries six bits, too few for one byte, so missing padding is not what rules it
  // out.
  for (std::string_view bad : {"Zg==", "+/+/", "Z"}) {
    SCOPED_TRACE(bad);
    EXPECT_FALSE(base64url_decode(bad));
  }
}

TEST(Encoding, HexAndSha256) {
  const std::uint8_t bytes[] = {0x00, 0x0f, 0xa0, 0xff};
  EXPECT_EQ(hex_lower(bytes), "000fa0ff");
  // FIPS 180-2 example "abc".
  EXPECT_EQ(hex_lower(sha256(as_bytes("abc"))), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
  EXPECT_EQ(hex_lower(sha256({})), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
}

}  // namespace
}  // namespace veskor
