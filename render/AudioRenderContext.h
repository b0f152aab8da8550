#pragma once

#include <memory>

#include "render/RenderContext.h"

namespace Media {
class AudioBuffer;
class AudioBlockBuffer;
}  // namespace Media

namespace Render {

// The context of one object of an audio frame: the common head, the gains, the frame's audio buffer, the audio
// group control in force and the frame's samples.
class AudioRenderContext : public RenderContext {
 public:
  using SampleHolder = std::unique_ptr<Media::AudioBlockBuffer>;

  float leftGain = 1.0f;
  float rightGain = 1.0f;
  Media::AudioBuffer* audioBuffer = nullptr;
  std::shared_ptr<Edit::Object> groupControl;
  AudioSampleRange sampleRange;  // rate, first and count per frame; offset per object

  // The audio forms of the video passes.
  void addGroupControls();
  void preInputAudio();
  // Enabled audio filters (media 2 or 3); stops when the block is gone or holds no samples.
  SampleHolder& filterAudio(SampleHolder& block);
  // The first listed object's output mixes the block into the frame; nothing for a missing or empty block.
  void outputAudio(SampleHolder& block);
  // The object task: source, filters, output.
  void renderObject();
};

}  // namespace Render
