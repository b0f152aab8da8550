#pragma once

#include <string>

namespace Platform {

// SDL's audio subsystem, held open for the lifetime of the object: the sound engine. The driver follows
// SDL_AUDIODRIVER (tests use "dummy" or "disk").
class AudioSystem {
 public:
  AudioSystem() = default;
  ~AudioSystem();
  AudioSystem(const AudioSystem&) = delete;
  AudioSystem& operator=(const AudioSystem&) = delete;

  // False when SDL has no working audio driver; lastError() says why.
  bool open();
  void close();
  bool isOpen() const { return open_; }

  // The driver in use, or "" when none is open.
  static std::string driverName();
  // SDL's text of the last failure on this thread.
  static std::string lastError();

 private:
  bool open_ = false;
};

}  // namespace Platform
