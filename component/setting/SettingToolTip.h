#pragma once

namespace Component {

// A hint of the setting windows (no target, nothing to list) below the mouse pointer, moved down by the pointer's
// height, for three seconds; looked up in the "Message" table.
void showHintBelowCursor(const wchar_t* text);

}  // namespace Component
