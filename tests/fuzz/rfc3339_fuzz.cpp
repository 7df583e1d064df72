// libFuzzer target for RFC 3339 date-times. A parsed time, written out
// again in its own offset, parses to the same instant and offset.
#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

#include "base/rfc3339.h"
#include "fuzz_check.h"

namespace {

using namespace std::chrono;

// "YYYY-MM-DDThh:mm:ss.nnnnnnnnn+hh:mm"; nothing outside four-digit years.
std::optional<std::string> write_rfc3339(const veskor::Timestamp& time) {
  // The fields are written in local time: 23:30 UTC at +01:00 becomes 00:30 of the next day. The
  // year check therefore looks at the local date.
  const auto local = time.utc + time.offset;
  // floor, not a cast that cuts towards zero: one second before 1970 belongs to the day before and
  // leaves 23:59:59, never a negative time of day.
  const auto day = floor<days>(local);
  const year_month_day date{day};
  if (date.year() < year(0) || date.year() > year(9999)) return std::nullopt;
  const hh_mm_ss clock{local - day};
  // The sign is written apart from the digits, since an offset of -30 minutes has 0 hours and
  // would lose it: 30 gives "-00:30".
  const minutes offset = abs(time.offset);
  std::array<char, 64> text{};
  std::snprintf(text.data(), text.size(), "%04d-%02u-%02uT%02ld:%02ld:%02lld.%09lld%c%02ld:%02ld", int{date.year()},
                unsigned{date.month()}, unsigned{date.day()}, static_cast<long>(clock.hours().count()),
                static_cast<long>(clock.minutes().count()), static_cast<long long>(clock.seconds().count()),
                static_cast<long long>(clock.subseconds().count()), time.offset < minutes(0) ? '-' : '+',
                static_cast<long>(offset.count() / 60), static_cast<long>(offset.count() % 60));
  return std::string(text.data());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using veskor::fuzz::require;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  auto time = veskor::parse_rfc3339(text);
  if (!time) return 0;
  // Keeps the hours of the offset to two digits, at most 23, when it is written below.
  require(abs(time->offset) < hours(24), "the offset is less than a day");
  auto written = write_rfc3339(*time);
  if (!written) return 0;
  require(veskor::parse_rfc3339(*written) == time, "a time written out again parses to the same");
  return 0;
}
