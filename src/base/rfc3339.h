// RFC 3339 date-time text ("2024-05-01T12:00:00Z", "2024-05-01t12:00:00.5+02:00").
#pragma once

#include <chrono>
#include <optional>
#include <string_view>

namespace veskor {

struct Timestamp {
  std::chrono::sys_time<std::chrono::nanoseconds> utc;
  std::chrono::minutes offset{0};  // the local offset the text was written in

  friend bool operator==(const Timestamp&, const Timestamp&) = default;
};

// Only the full date-time form with a time offset ("Z" or +hh:mm / -hh:mm);
// a date alone, a time alone, a missing offset or an impossible date fail.
// Fractions beyond nanoseconds are cut off. An instant that nanoseconds
// since 1970 cannot hold (whole seconds from 1677-09-21T00:12:44Z to
// 2262-04-11T23:47:15Z fit) fails too.
std::optional<Timestamp> parse_rfc3339(std::string_view text);

}  // namespace veskor
