/*
 * Checks which start arguments survive a relaunch: one veskor link on its own, in the form the URL
 * parser writes it. Anything else, or a link with company, is dropped as a whole and reported in
 * one log line per argument.
 */
#include "updates/relaunch_args.h"

#include <gtest/gtest.h>

namespace veskor::updates {
namespace {

TEST(RelaunchArgs, PassesOnOnlyALoneLinkReserialised) {
  struct Case {
    std::vector<std::string> args;
    std::vector<std::string> passed;
    std::size_t dropped;
  };
  // The prefix comes on top of a full limit of characters, so this link is too long by the
  // prefix's 17.
  const std::string long_link = "veskor://account/" + std::string(relaunch_link_limit, 'x');
  const std::string longest_link = "veskor://a/" + std::string(relaunch_link_limit - 11, 'x');
  const Case cases[] = {
      {{}, {}, 0},
      {{"veskor://account/settings?tab=security#keys"}, {"veskor://account/settings?tab=security#keys"}, 0},
      {{"VESKOR://account"}, {"veskor://account"}, 0},
      {{"veskor:account"}, {"veskor:account"}, 0},
      {{"veskor://"}, {"veskor://"}, 0},
      {{"veskor://acc\tount/x"}, {"veskor://account/x"}, 0},
      {{"veskor://account/a b"}, {"veskor://account/a%20b"}, 0},
      {{R"(veskor://account/x?q="hi there")"}, {"veskor://account/x?q=%22hi%20there%22"}, 0},
      {{R"(veskor://account/x#"f" /S)"}, {"veskor://account/x#%22f%22%20/S"}, 0},
      {{R"(veskor://account/a\"b)"}, {R"(veskor://account/a\%22b)"}, 0},
      {{R"(veskor://account/x\)"}, {R"(veskor://account/x\)"}, 0},
      {{"veskor://account/\xc3\xbc"}, {"veskor://account/%C3%BC"}, 0},
      {{longest_link}, {longest_link}, 0},
      // A quote the parser keeps (opaque host or path) cannot be passed.
      {{R"(veskor://account" /D=C:\victim)"}, {}, 1},
      {{R"(veskor://a"b/x)"}, {}, 1},
      {{R"(veskor:x" /D=C:\victim)"}, {}, 1},
      {{"veskor:a b"}, {}, 1},
      {{long_link}, {}, 1},
      // The program takes nothing else.
      {{R"(x" /S y)"}, {}, 1},
      {{"/S"}, {}, 1},
      {{"/NCRC"}, {}, 1},
      {{R"(/D=C:\victim)"}, {}, 1},
      {{""}, {}, 1},
      {{"plain"}, {}, 1},
      {{"https://localhost/account"}, {}, 1},
      {{"veskor://account", "/S"}, {}, 2},
      {{"--minimized", "veskor://account"}, {}, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.args));
    auto relaunch = relaunch_args(c.args);
    EXPECT_EQ(relaunch.args, c.passed);
    EXPECT_EQ(relaunch.dropped.size(), c.dropped);
    for (const auto& line : relaunch.dropped) {
      // A line for the log: it never repeats the argument itself.
      for (const auto& arg : c.args) {
        // Short arguments are exempt, since they could occur in a log line by chance; an empty one
        // is found in any text.
        if (arg.size() > 3) {
          EXPECT_EQ(line.find(arg), std::string::npos) << line;
        }
      }
    }
  }
}

}  // namespace
}  // namespace veskor::updates
