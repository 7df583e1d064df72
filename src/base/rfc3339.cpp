/*
 * Parses a timestamp from left to right with Reader, whose methods consume input only when they
 * match, and returns nothing at the first mismatch. The offset is range-checked as soon as it is
 * read, the date and time only after the whole text is consumed. The local time minus its offset
 * then gives the UTC instant, and the offset is kept beside it.
 */
#include "base/rfc3339.h"

namespace veskor {
namespace {

class Reader {
 public:
  explicit Reader(std::string_view text) : text_(text) {}

  // Takes exactly count digits or consumes nothing; signs and spaces fail. Callers ask for at most
  // four, so int cannot overflow.
  std::optional<int> digits(std::size_t count) {
    if (text_.size() < count) return std::nullopt;
    int value = 0;
    for (std::size_t i = 0; i < count; ++i) {
      char c = text_[i];
      if (c < '0' || c > '9') return std::nullopt;
      value = value * 10 + (c - '0');
    }
    text_.remove_prefix(count);
    return value;
  }

  bool accept(std::string_view choices) {
    if (text_.empty() || choices.find(text_.front()) == std::string_view::npos) return false;
    text_.remove_prefix(1);
    return true;
  }

  char peek() const { return text_.empty() ? '\0' : text_.front(); }
  bool done() const { return text_.empty(); }

 private:
  std::string_view text_;
};

}  // namespace

std::optional<Timestamp> parse_rfc3339(std::string_view text) {
  using namespace std::chrono;
  Reader in(text);
  auto year = in.digits(4);
  if (!year || !in.accept("-")) return std::nullopt;
  auto month = in.digits(2);
  if (!month || !in.accept("-")) return std::nullopt;
  auto day = in.digits(2);
  if (!day || !in.accept("Tt")) return std::nullopt;
  auto hour = in.digits(2);
  if (!hour || !in.accept(":")) return std::nullopt;
  auto minute = in.digits(2);
  if (!minute || !in.accept(":")) return std::nullopt;
  auto second = in.digits(2);
  if (!second) return std::nullopt;

  nanoseconds fraction{0};
  if (in.accept(".")) {
    std::int64_t scale = 100'000'000;
    bool any = false;
    while (true) {
      auto digit = in.digits(1);
      if (!digit) break;
      fraction += nanoseconds(*digit * scale);
      // After nine digits scale is 0, so further digits are read but add nothing; ".5" adds
      // 500'000'000 ns.
      scale /= 10;
      any = true;
    }
    if (!any) return std::nullopt;
  }

  minutes offset{0};
  if (!in.accept("Zz")) {
    // Read before accept, which removes the sign.
    char sign = in.peek();
    if (!in.accept("+-")) return std::nullopt;
    auto offset_hour = in.digits(2);
    if (!offset_hour || !in.accept(":")) return std::nullopt;
    auto offset_minute = in.digits(2);
    if (!offset_minute || *offset_hour > 23 || *offset_minute > 59) return std::nullopt;
    offset = hours(*offset_hour) + minutes(*offset_minute);
    if (sign == '-') offset = -offset;
  }
  if (!in.done()) return std::nullopt;

  // year_month_day can hold an impossible date such as 30 February; ok() rejects it below.
  year_month_day date{std::chrono::year(*year), std::chrono::month(static_cast<unsigned>(*month)),
                      std::chrono::day(static_cast<unsigned>(*day))};
  // Second 60 is the grammar's leap second.
  if (!date.ok() || *hour > 23 || *minute > 59 || *second > 60) return std::nullopt;
  // The instant is kept in nanoseconds since 1970, which reach from 1677 to
  // 2262: the whole seconds are checked first, so that nothing overflows.
  const sys_seconds instant = sys_days(date) + hours(*hour) + minutes(*minute) + seconds(*second) - offset;
  constexpr sys_seconds earliest = ceil<seconds>(sys_time<nanoseconds>::min());
  // One second less than the floor leaves room for the fraction, which can reach 999'999'999 ns.
  constexpr sys_seconds latest = floor<seconds>(sys_time<nanoseconds>::max()) - seconds(1);
  if (instant < earliest || instant > latest) return std::nullopt;
  return Timestamp{instant + fraction, offset};
}

}  // namespace veskor
