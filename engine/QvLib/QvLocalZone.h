// Local time zone conversions for many time stamps at once: loading or extracting an archive converts
// one time per member, and the C library's mktime reads the zone file again on every call. Both
// conversions here ask mktime once per distinct hour and keep the zone's offset in that hour in a
// small per-thread table; a change of TZ empties the tables.
#pragma once

namespace QvLib {

// time_t of local wall-clock fields (as mktime with tm_isdst -1 gives them).
long QvLocalFieldsToTime(long long year, unsigned month, unsigned day, long long secondsOfDay);

// Local minus UTC in seconds at the instant t, as QvTimeStamp::LocalToUtcAdjustment gives it: t's UTC
// fields read as local time with the daylight flag that holds at t.
long long QvLocalOffsetAt(long long t);

}  // namespace QvLib
