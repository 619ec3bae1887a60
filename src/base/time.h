// Instants as the control plane writes them: RFC 3339 texts with a zone offset and optional fractional
// seconds. The zero Time (midnight UTC, 1 January of year 1) means "not set".
#pragma once

#include "base/error.h"

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>

namespace korvane::base {

class Time {
public:
    Time() = default;  // the zero instant
    static Time Now();
    static Time FromSys(std::chrono::sys_time<std::chrono::nanoseconds> t, int offsetSeconds = 0);
    static Time FromUnix(int64_t seconds, int32_t nanos = 0, int offsetSeconds = 0);

    bool IsZero() const { return sec_ == kZeroSec && nsec_ == 0; }
    int64_t Unix() const { return sec_; }
    int32_t Nanos() const { return nsec_; }
    // Seconds east of UTC that the text carried; kept so that a record is written back as it was read.
    int Offset() const { return offset_; }
    std::chrono::sys_time<std::chrono::nanoseconds> Sys() const;

    // Time elapsed from `earlier` to this instant.
    std::chrono::nanoseconds Sub(const Time& earlier) const;
    Time Add(std::chrono::nanoseconds d) const;
    // The same instant with the given offset for printing.
    Time In(int offsetSeconds) const { return FromUnix(sec_, nsec_, offsetSeconds); }

    friend bool operator==(const Time& a, const Time& b) { return a.sec_ == b.sec_ && a.nsec_ == b.nsec_; }
    friend auto operator<=>(const Time& a, const Time& b) {
        return a.sec_ != b.sec_ ? a.sec_ <=> b.sec_ : a.nsec_ <=> b.nsec_;
    }

    static constexpr int64_t kZeroSec = -62135596800;  // 0001-01-01T00:00:00Z in Unix seconds

private:
    int64_t sec_ = kZeroSec;
    int32_t nsec_ = 0;
    int offset_ = 0;
};

// "2006-01-02T15:04:05Z", "2006-01-02T15:04:05.5+01:00": date, "T" (or "t"), time, optional fraction of
// 1 to 9 digits, then "Z" or ±hh:mm.
Result<Time> ParseRFC3339(std::string_view text);
// The text form with nanoseconds, trailing zeros trimmed, "Z" for UTC: "2026-12-17T10:39:30.25Z".
std::string FormatRFC3339Nano(const Time& t);
// Whole seconds only: "2026-12-17T10:39:30+01:00".
std::string FormatRFC3339(const Time& t);

// The offset of the machine's local zone at instant t, in seconds east of UTC.
int LocalOffset(const Time& t);

}  // namespace korvane::base
