/*
 * Feeds one table of date-times to parse_rfc3339 and checks first whether each is accepted, then
 * the UTC instant and the offset kept beside it. The rows cover the syntax, calendar and clock
 * ranges, leap seconds and the limits of the nanosecond count.
 */
#include "base/rfc3339.h"

#include <gtest/gtest.h>

namespace veskor {
namespace {

using namespace std::chrono;

TEST(Rfc3339, AcceptsOnlyFullDateTimesWithOffset) {
  struct Case {
    std::string_view text;
    bool valid;
    // The written time minus its offset: 12:00 at +02:00 is 10:00 UTC with an offset of 120
    // minutes. Refused rows leave both fields at their defaults.
    sys_time<nanoseconds> utc{};
    minutes offset{0};
  };
  const auto day = sys_days(2024y / May / 1);
  // Second 60 rolls over, so 2016-12-31T23:59:60Z equals midnight on 2017-01-01, and fraction
  // digits past the ninth are dropped. The range applies to the instant after the offset is taken
  // off: 2262-04-12T00:00:00+01:00 is 23:00 UTC the day before and fits, while
  // 2262-04-11T23:00:00-01:00 is midnight UTC on the 12th and does not.
  const Case cases[] = {
      {"2024-05-01T12:00:00Z", true, day + 12h},
      {"2024-05-01t12:00:00z", true, day + 12h},
      {"2024-05-01T12:00:00.5Z", true, day + 12h + 500ms},
      {"2024-05-01T12:00:00.123456789123Z", true, day + 12h + 123456789ns},
      {"2024-05-01T12:00:00+02:00", true, day + 10h, 120min},
      {"2024-05-01T12:00:00-01:30", true, day + 13h + 30min, -90min},
      {"2024-05-01T00:00:00+23:59", true, day - 23h - 59min, 23h + 59min},
      {"2024-02-29T00:00:00Z", true, sys_days(2024y / February / 29)},
      {"2016-12-31T23:59:60Z", true, sys_days(2017y / January / 1)},
      {"2024-05-01", false},
      {"2024-05-01T12:00:00", false},
      {"2024-05-01 12:00:00Z", false},
      {"2024-05-01T12:00Z", false},
      {"12:00:00Z", false},
      {"2024-5-01T12:00:00Z", false},
      {"2024-05-01T12:00:00.Z", false},
      {"2024-05-01T12:00:00+0200", false},
      {"2024-05-01T12:00:00+02", false},
      {"2024-05-01T12:00:00+24:00", false},
      {"2024-05-01T12:00:00+02:60", false},
      {"2023-02-29T00:00:00Z", false},
      {"2024-13-01T00:00:00Z", false},
      {"2024-00-01T00:00:00Z", false},
      {"2024-04-31T00:00:00Z", false},
      {"2024-05-01T24:00:00Z", false},
      {"2024-05-01T12:60:00Z", false},
      {"2024-05-01T12:00:61Z", false},
      {"2024-05-01T12:00:00ZZ", false},
      {" 2024-05-01T12:00:00Z", false},
      {"", false},
      // The instant is kept in nanoseconds since 1970: whole seconds from
      // 1677-09-21T00:12:44Z to 2262-04-11T23:47:15Z fit, nothing beyond.
      {"1677-09-21T00:12:44Z", true, sys_days(1677y / September / 21) + 12min + 44s},
      {"2262-04-11T23:47:15.999999999Z", true, sys_days(2262y / April / 11) + 23h + 47min + 15s + 999999999ns},
      {"2262-04-12T00:00:00+01:00", true, sys_days(2262y / April / 11) + 23h, 60min},
      {"1677-09-21T00:12:43Z", false},
      {"2262-04-11T23:47:16Z", false},
      {"2262-04-11T23:00:00-01:00", false},
      {"0000-01-01T00:00:00+23:59", false},
      {"9999-12-31T23:59:60Z", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    auto parsed = parse_rfc3339(c.text);
    // Once this holds, a value is present just when the row is valid, so the defaults of refused
    // rows are not compared.
    ASSERT_EQ(parsed.has_value(), c.valid);
    if (parsed) {
      EXPECT_EQ(parsed->utc, c.utc);
      EXPECT_EQ(parsed->offset, c.offset);
    }
  }
}

}  // namespace
}  // namespace veskor
