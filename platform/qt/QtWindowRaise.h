#pragma once

#include <cstdint>
#include <string>

namespace Platform {

// Brings to the front every other top-level window whose title equals that of the given window (its native
// identifier): the windows of this program, and under X11 those of other programs too, such as the dialog
// of a plug-in host. Does nothing when the window is unknown or untitled.
void raiseWindowsTitledLike(uintptr_t window);

// The same for a title; returns how many windows it asked to raise.
int raiseWindowsTitled(const std::string& utf8Title, uintptr_t except);

}  // namespace Platform
