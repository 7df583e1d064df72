/*
 * Compares the complete user agent string, so a change in any fixed part shows up too. The engine
 * version appears after both Chrome/ and Edg/, and the application version once near the end.
 */
#include "shell/user_agent.h"

#include <gtest/gtest.h>

namespace veskor::shell {
namespace {

TEST(UserAgent, CarriesTheEngineVersionTwiceAndTheProductToken) {
  struct Case {
    std::expected<std::string, std::string> engine;
    const char* app_version;
    const char* agent;
  };
  const Case cases[] = {
      {"120.0.2210.91", "0.3.0",
       "Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/120.0.2210.91 "
       "Safari/537.36 Edg/120.0.2210.91 VESKOR-Desktop/0.3.0 (Windows)"},
      {std::unexpected(std::string("the engine is not installed")), "0.3.0",
       "Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/0.0.0.0 "
       "Safari/537.36 Edg/0.0.0.0 VESKOR-Desktop/0.3.0 (Windows)"},
      {"2.50.1", "1.12.4",
       "Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/2.50.1 "
       "Safari/537.36 Edg/2.50.1 VESKOR-Desktop/1.12.4 (Windows)"},
  };
  // The version is copied as given; "2.50.1" with three parts is not padded to four.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.agent);
    EXPECT_EQ(user_agent(c.engine, c.app_version), c.agent);
  }
}

}  // namespace
}  // namespace veskor::shell
