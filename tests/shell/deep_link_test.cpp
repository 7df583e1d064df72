#include "shell/deep_link.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "addresses.h"

namespace veskor::shell {
namespace {

using testing::address;

struct MapCase {
  const char* link;
  const char* target;  // nullptr: the link is not taken
};

const MapCase map_cases[] = {
    {"veskor://account/settings?tab=security#keys", "https://{host}/account/settings?tab=security#keys"},
    {"VESKOR://account", "https://{host}/account"},
    {"Veskor://account/", "https://{host}/account/"},
    {"veskor:///account", "https://{host}/account"},
    {"veskor:account", "https://{host}/account"},
    {"veskor:/account", "https://{host}/account"},
    {"veskor:////account", "https://{host}/account"},
    {"veskor://", "https://{host}/"},
    {"veskor:", "https://{host}/"},
    {"veskor:///", "https://{host}/"},
    {"veskor://Account", "https://{host}/Account"},
    {"veskor://account?", "https://{host}/account?"},
    {"veskor://account#", "https://{host}/account#"},
    {"veskor://account?a=1&b=%20c d#x y", "https://{host}/account?a=1&b=%20c%20d#x%20y"},
    {"veskor://account/caf\xC3\xA9", "https://{host}/account/caf%C3%A9"},
    {"veskor://www.other.example/x", "https://{host}/www.other.example/x"},
    // Credentials and ports.
    {"veskor://user@account", nullptr},
    {"veskor://:secret@account", nullptr},
    {"veskor://user:secret@account", nullptr},
    {"veskor://account:8080", nullptr},
    {"veskor://account:0/x", nullptr},
    {"veskor://account:/x", "https://{host}/account/x"},
    // Refused sequences, tested on the parser's text.
    {"veskor://account//x", nullptr},
    {"veskor://account/a..b", nullptr},
    {"veskor://account/../x", "https://{host}/account/x"},  // the parser already removed ".."
    {"veskor://account/a\\b", nullptr},
    {"veskor:a\\b", nullptr},
    {"veskor:https://other.example/", nullptr},
    {"veskor://account/%2e%2e/x", "https://{host}/account/x"},  // the parser already removed it
    {"veskor:account/%2e%2e/x", "https://{host}/x"},
    {"veskor://account/a%5Cb", "https://{host}/account/a%5Cb"},
    {"veskor:///%2F%2Fother.example", "https://{host}/%2F%2Fother.example"},
    // Text that resolves outside the site.
    {"veskor:javascript:alert(1)", nullptr},
    {"veskor:mailto:someone@example.com", nullptr},
    // Other schemes.
    {"https://{host}/account", nullptr},
    {"veskorx://account", nullptr},
    {"vesko://account", nullptr},
    {"mailto:someone@example.com", nullptr},
};

TEST(DeepLink, MapDeepLink) {
  for (const MapCase& c : map_cases) {
    SCOPED_TRACE(c.link);
    std::optional<Url> link = parse_url(c.link);
    ASSERT_TRUE(link.has_value());
    std::optional<Url> target = map_deep_link(*link);
    if (c.target == nullptr) {
      EXPECT_FALSE(target.has_value()) << target->href();
    } else {
      ASSERT_TRUE(target.has_value());
      EXPECT_EQ(target->href(), address(c.target));
    }
  }
}

struct ArgsCase {
  std::vector<std::string> args;
  const char* link;  // nullptr: no link taken
};

const ArgsCase args_cases[] = {
    {{"C:\\Program Files\\VESKOR\\veskor.exe", "veskor://account/settings"}, "veskor://account/settings"},
    {{"veskor", "VESKOR://Account"}, "veskor://Account"},
    {{"veskor", "veskor:"}, "veskor:"},
    {{"veskor", "veskor://user@account"}, "veskor://user@account"},
    {{}, nullptr},
    {{"veskor"}, nullptr},
    {{"veskor", "--minimized", "veskor://account"}, nullptr},
    {{"veskor", "veskor://account", "veskor://other"}, nullptr},
    {{"veskor", "not a link"}, nullptr},
    {{"veskor", ""}, nullptr},
    {{"veskor", "https://{host}/account"}, nullptr},
    {{"veskor", "veskorx://account"}, nullptr},
    {{"veskor", "account"}, nullptr},
};

TEST(DeepLink, LinkFromArgsTakesOnlyALoneLinkInAListedScheme) {
  for (const ArgsCase& c : args_cases) {
    std::vector<std::string> args;
    args.reserve(c.args.size());
    for (const std::string& arg : c.args) args.push_back(address(arg));
    SCOPED_TRACE(::testing::PrintToString(args));
    std::optional<Url> link = link_from_args(args);
    if (c.link == nullptr) {
      EXPECT_FALSE(link.has_value()) << link->href();
    } else {
      ASSERT_TRUE(link.has_value());
      EXPECT_EQ(link->href(), c.link);
    }
  }
}

TEST(DeepLink, LinkFromArgsComparesSchemesExactly) {
  std::vector<std::string> args{"veskor", "other://x"};
  const std::string_view listed[] = {"other"};
  const std::string_view listed_upper[] = {"OTHER"};
  EXPECT_TRUE(link_from_args(args, listed).has_value());
  EXPECT_FALSE(link_from_args(args, listed_upper).has_value());
  EXPECT_FALSE(link_from_args(args, {}).has_value());
}

}  // namespace
}  // namespace veskor::shell
