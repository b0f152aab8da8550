/*
 * Installs, once per process, a callback that turns FFmpeg's warnings and errors into single lines
 * of the system log and drops its lesser messages.
 */
#include "platform/av/AvLog.h"

extern "C" {
#include <libavutil/log.h>
}

#include <cstring>
#include <mutex>

#include "system/Log.h"

namespace Platform {
namespace {

void forward(void* context, int level, const char* format, va_list args) {
  if (level > AV_LOG_WARNING) return;
  char line[1024];
  // Asks the formatter to put the context's name in front; it is reset for each call.
  int prefix = 1;
  av_log_format_line2(context, level, format, args, line, sizeof(line), &prefix);
  size_t length = std::strlen(line);
  while (length && (line[length - 1] == '\n' || line[length - 1] == '\r')) line[--length] = 0;
  if (length) System::Log::verbose("FFmpeg", "%s", line);
}

}  // namespace

void routeAvLog() {
  static std::once_flag once;
  std::call_once(once, [] { av_log_set_callback(forward); });
}

}  // namespace Platform
