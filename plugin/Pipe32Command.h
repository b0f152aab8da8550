#pragma once

#include <cstdint>

// The codes on the pipes between the editor and its two 32-bit hosts. Both sides include this header, the hosts
// without linking anything of the editor.
namespace Plugin::Pipe32 {

// Commands to either host.
enum Command : uint32_t { kQuit = 0, kLoadPlugin = 1, kShowConfig = 2 };

// Commands to the input host.
enum InputCommand : uint32_t { kOpenFile = 10, kCloseFile = 11, kReadVideo = 12, kReadAudio = 13 };

// Commands to the output host (3 and 4 are accepted and ignored).
enum OutputCommand : uint32_t { kIgnored3 = 3, kIgnored4 = 4, kOutputFile = 10 };

// Requests from the output host while an export runs; the export ends with kEnd and the result.
enum OutputRequest : uint32_t { kEnd = 20, kGetVideo = 21, kGetAudio = 22, kIsAbort = 23, kProgress = 24 };

}  // namespace Plugin::Pipe32
