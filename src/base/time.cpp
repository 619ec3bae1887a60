/*
 * Converts between Time's split form (whole Unix seconds, a nanosecond part held in 0 to
 * 999,999,999, and a display offset) and std::chrono, RFC 3339 text and the local zone. Every
 * constructor path ends in FromUnix, which carries and borrows so that the nanosecond range holds.
 * format reverses ParseRFC3339 by adding the offset back before splitting the result into date and
 * clock fields, so a parsed text prints the way it came in.
 */
#include "base/time.h"

#include "base/gofmt.h"

#include <fmt/format.h>

#include <ctime>
#include <mutex>

namespace korvane::base {

using namespace std::chrono;

Time Time::Now() { return FromSys(time_point_cast<nanoseconds>(system_clock::now())); }

Time Time::FromSys(sys_time<nanoseconds> t, int offsetSeconds) {
    // floor rather than truncation, so for instants before 1970 the remainder t - s stays in [0,
    // 1s) and fits int32_t.
    auto s = floor<seconds>(t);
    return FromUnix(s.time_since_epoch().count(), static_cast<int32_t>((t - s).count()), offsetSeconds);
}

// Normalizes any nanos: 1,200,000,000 carries one second and leaves 200,000,000. For -300,000,000,
// C++ % keeps the sign, so one second is borrowed and nsec_ becomes 700,000,000.
Time Time::FromUnix(int64_t seconds, int32_t nanos, int offsetSeconds) {
    Time t;
    t.sec_ = seconds + nanos / 1'000'000'000;
    t.nsec_ = nanos % 1'000'000'000;
    if (t.nsec_ < 0) {
        t.nsec_ += 1'000'000'000;
        --t.sec_;
    }
    t.offset_ = offsetSeconds;
    return t;
}

sys_time<nanoseconds> Time::Sys() const {
    return sys_time<nanoseconds>(seconds(sec_) + nanoseconds(nsec_));
}

nanoseconds Time::Sub(const Time& earlier) const {
    return seconds(sec_ - earlier.sec_) + nanoseconds(nsec_ - earlier.nsec_);
}

Time Time::Add(nanoseconds d) const {
    // duration_cast truncates toward zero, so the remainder lies strictly between -1s and 1s and
    // its sum with nsec_ fits int32_t; FromUnix then normalizes it. Example: 100.5s plus 700ms
    // gives 100 seconds and 1,200,000,000 ns, stored as 101 and 200,000,000.
    auto s = duration_cast<seconds>(d);
    return FromUnix(sec_ + s.count(), nsec_ + static_cast<int32_t>((d - s).count()), offset_);
}

namespace {

bool digits(std::string_view s, size_t pos, size_t n, int& out) {
    if (pos + n > s.size()) return false;
    out = 0;
    for (size_t i = pos; i < pos + n; ++i) {
        if (s[i] < '0' || s[i] > '9') return false;
        out = out * 10 + (s[i] - '0');
    }
    return true;
}

}  // namespace

Result<Time> ParseRFC3339(std::string_view text) {
    auto bad = [&] { return Errorf("parsing time {}: not an RFC 3339 instant", Quote(text)); };
    int Y, M, D, h, m, s;
    // The digits call at 0 proves there are four bytes. The size check of 20 (19 for date and
    // clock, at least one for the zone) then guards the fixed indices that follow.
    if (!digits(text, 0, 4, Y) || text.size() < 20 || text[4] != '-' || !digits(text, 5, 2, M) ||
        text[7] != '-' || !digits(text, 8, 2, D) || (text[10] != 'T' && text[10] != 't') ||
        !digits(text, 11, 2, h) || text[13] != ':' || !digits(text, 14, 2, m) || text[16] != ':' ||
        !digits(text, 17, 2, s))
        return bad();
    year_month_day ymd{year(Y), month(static_cast<unsigned>(M)), day(static_cast<unsigned>(D))};
    if (!ymd.ok() || h > 23 || m > 59 || s > 59) return bad();
    size_t i = 19;
    int32_t nanos = 0;
    if (i < text.size() && text[i] == '.') {
        size_t start = ++i;
        while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i;
        size_t n = i - start;
        if (n == 0 || n > 9) return bad();
        int v = 0;
        digits(text, start, n, v);
        // Scales the fraction to nanoseconds: ".25" reads v = 25 with n = 2, and seven
        // multiplications give 250,000,000. At most nine digits keeps v within int.
        for (size_t k = n; k < 9; ++k) v *= 10;
        nanos = v;
    }
    int offset = 0;
    if (i < text.size() && (text[i] == 'Z' || text[i] == 'z')) {
        ++i;
    } else if (i + 6 == text.size() && (text[i] == '+' || text[i] == '-') && text[i + 3] == ':') {
        int oh, om;
        if (!digits(text, i + 1, 2, oh) || !digits(text, i + 4, 2, om) || oh > 23 || om > 59) return bad();
        offset = (oh * 3600 + om * 60) * (text[i] == '-' ? -1 : 1);
        i += 6;
    } else {
        return bad();
    }
    if (i != text.size()) return bad();
    int64_t days = sys_days(ymd).time_since_epoch().count();
    // The fields are local time, so the offset is subtracted: 11:00+01:00 gives the same Unix
    // second as 10:00Z.
    int64_t unix = days * 86400 + h * 3600 + m * 60 + s - offset;
    return Time::FromUnix(unix, nanos, offset);
}

namespace {

std::string format(const Time& t, bool withNanos) {
    int64_t local = t.Unix() + t.Offset();
    // Floor division for instants before 1970: local = -1 gives days = -1 and secs = 86399, which
    // is 23:59:59 on the previous day.
    int64_t days = local >= 0 ? local / 86400 : -((-local + 86399) / 86400);
    int64_t secs = local - days * 86400;
    year_month_day ymd{sys_days(std::chrono::days(days))};
    std::string out = fmt::format("{:04}-{:02}-{:02}T{:02}:{:02}:{:02}", static_cast<int>(ymd.year()),
                                  static_cast<unsigned>(ymd.month()), static_cast<unsigned>(ymd.day()),
                                  secs / 3600, secs / 60 % 60, secs % 60);
    // The nonzero guard means the trimming loop always stops on a nonzero digit; 250,000,000
    // prints as "25".
    if (withNanos && t.Nanos() != 0) {
        std::string frac = fmt::format("{:09}", t.Nanos());
        while (frac.back() == '0') frac.pop_back();
        out += "." + frac;
    }
    // A zero offset always prints as "Z", so a parsed "+00:00" comes back as "Z"; any seconds in a
    // nonzero offset are dropped.
    if (t.Offset() == 0) return out + "Z";
    int off = t.Offset() < 0 ? -t.Offset() : t.Offset();
    return out + fmt::format("{}{:02}:{:02}", t.Offset() < 0 ? '-' : '+', off / 3600, off / 60 % 60);
}

}  // namespace

std::string FormatRFC3339Nano(const Time& t) { return format(t, true); }
std::string FormatRFC3339(const Time& t) { return format(t, false); }

int LocalOffset(const Time& t) {
    // std::localtime is the one local-time conversion every platform has; its result lives in a shared
    // buffer, so copy it out under a lock. The offset is the local wall-clock reading minus the UTC instant.
    static std::mutex mu;
    std::time_t tt = static_cast<std::time_t>(t.Unix());
    std::tm tm{};
    {
        std::lock_guard lock(mu);
        const std::tm* local = std::localtime(&tt);
        if (local == nullptr) return 0;
        tm = *local;
    }
    year_month_day ymd{year(tm.tm_year + 1900), month(static_cast<unsigned>(tm.tm_mon + 1)),
                       day(static_cast<unsigned>(tm.tm_mday))};
    int64_t wall = sys_days(ymd).time_since_epoch().count() * int64_t{86400} + tm.tm_hour * 3600 +
                   tm.tm_min * 60 + tm.tm_sec;
    // wall reads the local fields as if they were UTC, so the difference is the zone's offset at
    // that instant.
    return static_cast<int>(wall - t.Unix());
}

}  // namespace korvane::base
