#include "DateTime.h"

#include <ctime>

namespace kestrowan {

namespace {

struct Fields {
    std::int64_t year = 0;
    int month = 0, day = 0, hour = 0, minute = 0, second = 0;
    std::int64_t microsecond = 0;
    bool hasZone = false;
    int zoneMinutes = 0; // east of UTC
};

bool isDigit(char c) { return c >= '0' && c <= '9'; }

class Cursor {
public:
    Cursor(std::string_view text, std::size_t pos) : _text(text), _pos(pos) {}
    bool atEnd() const { return _pos == _text.size(); }
    bool peek(char c) const { return !atEnd() && _text[_pos] == c; }
    bool skip(char c)
    {
        if (!peek(c))
            return false;
        ++_pos;
        return true;
    }
    bool peekDigits(std::size_t count) const
    {
        if (_text.size() - _pos < count)
            return false;
        for (std::size_t i = 0; i < count; ++i)
            if (!isDigit(_text[_pos + i]))
                return false;
        return true;
    }
    int digit() { return _text[_pos++] - '0'; }
    int twoDigits()
    {
        const int tens = digit();
        return tens * 10 + digit();
    }

private:
    std::string_view _text;
    std::size_t _pos;
};

// The part after the year, once the year's length is fixed; the year's digits
// are the only place where the grammar needs a second try.
bool readRest(Cursor &c, Fields &f)
{
    c.skip('-');
    if (!c.peekDigits(2))
        return false;
    f.month = c.twoDigits();
    c.skip('-');
    if (!c.peekDigits(2))
        return false;
    f.day = c.twoDigits();
    if (c.atEnd())
        return true;
    if (!c.skip('T') && !c.skip(' '))
        return false;
    if (!c.peekDigits(2))
        return false;
    f.hour = c.twoDigits();
    // Minutes, seconds and the fraction each need the one before them; an
    // optional colon may come before minutes and seconds.
    auto optionalColonDigits = [&](int &out) {
        Cursor probe = c;
        probe.skip(':');
        if (!probe.peekDigits(2))
            return false;
        c = probe;
        out = c.twoDigits();
        return true;
    };
    if (optionalColonDigits(f.minute) && optionalColonDigits(f.second)) {
        if (c.peek('.') || c.peek(',')) {
            Cursor probe = c;
            probe.skip(c.peek('.') ? '.' : ',');
            if (probe.peekDigits(1)) {
                c = probe;
                std::int64_t micro = 0;
                int taken = 0;
                while (c.peekDigits(1)) {
                    const int d = c.digit();
                    if (taken < 6) {
                        micro = micro * 10 + d;
                        ++taken;
                    }
                }
                for (; taken < 6; ++taken)
                    micro *= 10;
                f.microsecond = micro;
            }
        }
    }
    if (c.atEnd())
        return true;
    // Zone designator, optionally after one space.
    Cursor zone = c;
    zone.skip(' ');
    if (zone.skip('Z') || zone.skip('z')) {
        f.hasZone = true;
        f.zoneMinutes = 0;
        c = zone;
        return c.atEnd();
    }
    const bool east = zone.peek('+');
    if (!zone.skip('+') && !zone.skip('-'))
        return false;
    if (!zone.peekDigits(2))
        return false;
    int minutes = zone.twoDigits() * 60;
    Cursor probe = zone;
    probe.skip(':');
    if (probe.peekDigits(2)) {
        zone = probe;
        minutes += zone.twoDigits();
    }
    f.hasZone = true;
    f.zoneMinutes = east ? minutes : -minutes;
    c = zone;
    return c.atEnd();
}

std::optional<Fields> readFields(std::string_view text)
{
    std::size_t start = 0;
    bool negative = false;
    if (!text.empty() && (text[0] == '+' || text[0] == '-')) {
        negative = text[0] == '-';
        start = 1;
    }
    std::size_t available = 0;
    while (start + available < text.size() && available < 6 && isDigit(text[start + available]))
        ++available;
    // Without hyphens the year's digits run into the month's: try the longest
    // year first, as a backtracking pattern match would.
    for (std::size_t yearDigits = available; yearDigits >= 4; --yearDigits) {
        Fields f;
        for (std::size_t i = 0; i < yearDigits; ++i)
            f.year = f.year * 10 + (text[start + i] - '0');
        if (negative)
            f.year = -f.year;
        Cursor c(text, start + yearDigits);
        if (readRest(c, f) && c.atEnd())
            return f;
    }
    return std::nullopt;
}

std::int64_t floorDiv(std::int64_t a, std::int64_t b)
{
    return a >= 0 ? a / b : -((-a + b - 1) / b);
}

// Days from 1970-01-01 to the given day of the proleptic Gregorian calendar,
// for any month (carried into the year) and any day number (counted on from the
// first of the month).
std::int64_t daysFromCivil(std::int64_t year, std::int64_t month, std::int64_t day)
{
    const std::int64_t monthIndex = month - 1;
    year += floorDiv(monthIndex, 12);
    const std::int64_t m = monthIndex - floorDiv(monthIndex, 12) * 12 + 1;
    // Howard Hinnant's days_from_civil.
    const std::int64_t y = m <= 2 ? year - 1 : year;
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const std::int64_t yoe = y - era * 400;
    const std::int64_t doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5;
    const std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468 + (day - 1);
}

// Days from 1970-01-01 back to a date of the proleptic Gregorian calendar
// (Howard Hinnant's civil_from_days).
void civilFromDays(std::int64_t days, std::int64_t &year, int &month, int &day)
{
    days += 719468;
    const std::int64_t era = (days >= 0 ? days : days - 146096) / 146097;
    const std::int64_t doe = days - era * 146097;
    const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const std::int64_t mp = (5 * doy + 2) / 153;
    day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    year = yoe + era * 400 + (month <= 2 ? 1 : 0);
}

// Half the span of a 64-bit count of microseconds, so that the difference of
// any two instants that read fits a duration.
constexpr std::int64_t maxSeconds = 50'000'000LL * 86'400;

// The fields as seconds of the calendar arithmetic, without any zone.
std::int64_t fieldSeconds(const Fields &f)
{
    return daysFromCivil(f.year, f.month, f.day) * 86'400 + f.hour * 3'600LL + f.minute * 60LL + f.second;
}

// The C library's reading of local time (mktime); none where it fails.
std::optional<std::int64_t> mktimeSeconds(std::int64_t year, int month, int day, int hour, int minute, int second)
{
    std::tm tm{};
    tm.tm_year = static_cast<int>(year - 1900);
    tm.tm_mon = month - 1;
    tm.tm_mday = day;
    tm.tm_hour = hour;
    tm.tm_min = minute;
    tm.tm_sec = second;
    tm.tm_isdst = -1;
    tm.tm_wday = -1; // mktime sets it on success; -1 is also a valid time
    const std::time_t t = std::mktime(&tm);
    if (tm.tm_wday < 0)
        return std::nullopt;
    return static_cast<std::int64_t>(t);
}

// Local time minus UTC at an instant, in seconds.
std::optional<std::int64_t> offsetAt(std::int64_t seconds)
{
    const std::time_t t = static_cast<std::time_t>(seconds);
    std::tm tm{};
    if (!localtime_r(&t, &tm))
        return std::nullopt;
    const std::int64_t local = daysFromCivil(tm.tm_year + 1900LL, tm.tm_mon + 1, tm.tm_mday) * 86'400
        + tm.tm_hour * 3'600LL + tm.tm_min * 60LL + tm.tm_sec;
    return local - seconds;
}

// The offset of one local hour, or none where an offset change lies within
// three hours before it or four after it (or the C library cannot say).
std::optional<std::int64_t> steadyOffsetOf(std::int64_t hour)
{
    std::int64_t year = 0;
    int month = 0, day = 0;
    civilFromDays(floorDiv(hour, 24), year, month, day);
    const std::optional<std::int64_t> start =
        mktimeSeconds(year, month, day, static_cast<int>(hour - floorDiv(hour, 24) * 24), 0, 0);
    if (!start)
        return std::nullopt;
    const std::int64_t offset = hour * 3'600 - *start;
    for (const std::int64_t probe : {*start, *start - 3 * 3'600, *start + 4 * 3'600})
        if (offsetAt(probe) != offset)
            return std::nullopt;
    return offset;
}

std::optional<Instant> toInstant(std::int64_t seconds, std::int64_t microsecond)
{
    if (seconds > maxSeconds || seconds < -maxSeconds)
        return std::nullopt;
    return Instant(std::chrono::microseconds(seconds * 1'000'000 + microsecond));
}

} // namespace

std::optional<Instant> DateTimeReader::read(std::string_view text)
{
    const std::optional<Fields> f = readFields(text);
    if (!f)
        return std::nullopt;
    // Years of up to six digits stay far inside 64-bit seconds.
    const std::int64_t local = fieldSeconds(*f);
    // No zone is a day or more away from UTC.
    if (local > maxSeconds + 86'400 || local < -maxSeconds - 86'400)
        return std::nullopt;
    if (f->hasZone)
        return toInstant(local - f->zoneMinutes * 60LL, f->microsecond);

    const std::int64_t hour = floorDiv(local, 3'600);
    Hour &cached = _hours[static_cast<std::size_t>(hour & 63)];
    if (!cached.known || cached.hour != hour)
        cached = {hour, true, steadyOffsetOf(hour)};
    if (cached.offset)
        return toInstant(local - *cached.offset, f->microsecond);
    const std::optional<std::int64_t> seconds = mktimeSeconds(f->year, f->month, f->day, f->hour, f->minute, f->second);
    if (!seconds)
        return std::nullopt;
    return toInstant(*seconds, f->microsecond);
}

std::optional<Instant> parseDateTime(std::string_view text)
{
    return DateTimeReader().read(text);
}

} // namespace kestrowan
