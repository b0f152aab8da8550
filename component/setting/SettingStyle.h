#pragma once

#include <cstdint>

namespace Component {

// A "Layout" value of the style file read when a setting window or control is built; a missing or malformed value
// throws the ini store's integer error ("ini file parameter invalid format(int) or undefined.").
int32_t settingStyleValue(const char* key);

}  // namespace Component
