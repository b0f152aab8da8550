#pragma once

namespace System {

// Clock-style time texts of a time in seconds, written into a buffer of at least 16 wide characters (at most 15
// characters of text). Hundredths are truncated, not rounded.
constexpr int kTimeTextSize = 16;
// "[-]hh:mm:ss.cc"
void formatTimeCentisecond(wchar_t* buffer, double seconds);
// "[-]hh:mm:ss"
void formatTimeSecond(wchar_t* buffer, double seconds);

}  // namespace System
