#pragma once

#include <cstdint>

namespace Component {

// Copies a frame of the current scene to the clipboard as a picture: a one-off render (never withdrawn by newer
// previews), read back on the render thread in format 88 (opaque, a 24-bit bitmap) or 87 (with its alpha, a
// 32-bit one) and posted to the user-interface thread, which puts it on the clipboard. Returns at once; nothing
// waits on the other thread, so a user-interface thread that waits for the render worker cannot deadlock.
// Without a render service nothing happens.
void copyFrameToClipboard(int32_t frame, int format);

}  // namespace Component
