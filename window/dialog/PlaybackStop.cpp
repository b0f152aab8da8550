/*
 * Keeps one process-wide stop handler, replaced by each setHandler call; stop does nothing while
 * none is set.
 */
#include "window/dialog/PlaybackStop.h"

namespace Dialog {
namespace {

std::function<void()>& handler() {
  static std::function<void()> value;
  return value;
}

}  // namespace

void PlaybackStop::setHandler(std::function<void()> stop) { handler() = std::move(stop); }

void PlaybackStop::stop() {
  if (handler()) handler()();
}

}  // namespace Dialog
