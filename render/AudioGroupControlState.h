#pragma once

#include <cstdint>

namespace Render {

// What an audio group control effect keeps for one audio walk: the layer of the audio group control that
// enclosed it (written by the walk) and the two gains its controlAudio computes for the objects of its scope.
class AudioGroupControlState {
 public:
  virtual ~AudioGroupControlState() = default;

  int32_t enclosingLayer = -1;  // -1: none
  float leftGain = 1.0f;
  float rightGain = 1.0f;
};

}  // namespace Render
