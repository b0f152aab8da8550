#pragma once

namespace Media {
class AudioBuffer;
}  // namespace Media

namespace Render {
class AudioRenderContext;
}  // namespace Render

namespace Effect {

// The mix-in that adds an object's samples into the frame's audio with the gains the context carries.
class OutputAudioEffect {
 public:
  // frame += gL x object left and gR x object right, where the gains are the context's times those of the audio
  // group control in force; a mono buffer's one channel serves as both. Stops at the shorter buffer; samples are
  // not clamped.
  static void mixAudio(const Render::AudioRenderContext& context, Media::AudioBuffer& frame,
                       const Media::AudioBuffer& object);
};

}  // namespace Effect
