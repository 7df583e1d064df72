/*
 * Checks that a step's name and a status code become one error text of a fixed form, whatever the
 * code's value.
 */
#include "identity/status_error.h"

#include <gtest/gtest.h>

namespace veskor::identity {
namespace {

TEST(StatusError, WritesTheStatusAsEightLowercaseHexDigits) {
  struct Case {
    std::string_view step;
    KeyStorageStatus status;
    std::string_view expected;
  };
  // Small codes show the zero padding, so 5 becomes 0x00000005; 0xABCDEF01 shows that letters come
  // out in lowercase; 0xFFFFFFFF fills all 32 bits.
  const Case cases[] = {
      {"Opening the device key", 0x80090016, "Opening the device key failed (0x80090016)"},
      {"Signing", 5, "Signing failed (0x00000005)"},
      {"Signing", 0x10, "Signing failed (0x00000010)"},
      {"Opening the key store", 0x0FFFFFFF, "Opening the key store failed (0x0fffffff)"},
      {"Reading the public key", 0xABCDEF01, "Reading the public key failed (0xabcdef01)"},
      {"Making the device key", 0xFFFFFFFF, "Making the device key failed (0xffffffff)"},
      // A success or warning code is still written as it stands.
      {"Signing", 0, "Signing failed (0x00000000)"},
      {"Signing", 0x00090312, "Signing failed (0x00090312)"},
  };
  for (const Case& c : cases) {
    // Names the row in a failure, as the rows share one check.
    SCOPED_TRACE(c.expected);
    EXPECT_EQ(status_error(c.step, c.status), c.expected);
  }
}

}  // namespace
}  // namespace veskor::identity
