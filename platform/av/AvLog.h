#pragma once

namespace Platform {

// Sends FFmpeg's own messages (damaged packets, guessed parameters and the like) to the system log at level
// VERBOSE with the place "FFmpeg" instead of standard error; its informational chatter is dropped. Installed
// once per process by the first FFmpeg user of the layer.
void routeAvLog();

}  // namespace Platform
