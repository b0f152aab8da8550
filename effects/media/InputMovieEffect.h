#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <utility>

#include "render/FramePosition.h"

namespace Edit {
class Object;
class Scene;
}  // namespace Edit

namespace Media {
class AudioBlockBuffer;
}  // namespace Media

namespace Render {
class AudioRenderContext;
class RenderContext;
}  // namespace Render

namespace Effect {

class EffectItemCheck;
class EffectItemFile;
class EffectItemNumber;
class EffectItemScene;
struct EffectEvent;

// The timing core of the time-based sources (movie file, sound file, scene, waveform): which moment of the
// source belongs to a frame of the object, from the play position ("再生位置"), play speed ("再生速度"), loop
// and play range; the source's length; keeping the shown moment in place when the object is split or trimmed;
// fitting the object's length to the media; and the media information tooltip. A plain base next to
// EffectBase: the owner constructs its items, stores their addresses here, sets mediaType and calls initialize.
class InputMovieEffect {
 public:
  using Range = std::pair<double, double>;

  InputMovieEffect();
  InputMovieEffect(const InputMovieEffect&) = delete;
  InputMovieEffect& operator=(const InputMovieEffect&) = delete;

  // The position item gets the play-range movement and the movement-menu hook that offers it.
  void initialize();
  // (start, end) of the play range in the source.
  Range getPlayRange() const;
  // Reads the source's length and media (a file once per chosen file, a scene every time); false when the
  // source cannot be used.
  bool loadMediaInfo();
  // The source moment of frame f of an object with the given frames in the scene.
  double getSourceTimeAtFrame(const Edit::Scene& scene, const Render::ObjectFrames& object, int32_t frame) const;
  // The moment shown at the context's frame, inside the play range.
  double getVideoTime(const Render::RenderContext& context) const;
  // The moment heard at the context's frame, or length + 1 outside the play range.
  double getAudioTime(const Render::RenderContext& context) const;
  // The signed speed factor at the context's frame.
  double getPlaybackRate(const Render::RenderContext& context) const;
  // The source time elapsed since the object's start at the context's speed.
  double getElapsedSourceTime(const Render::RenderContext& context) const;
  double applyLoop(double t, const Range& range) const;

  // Item events (codes 3, 4, 5; 2; 1 from the file item; 1 from the speed item; 100).
  bool keepSourceOnEdit(const EffectEvent& event);
  bool setFile(const EffectEvent& event, const std::wstring& path);
  bool onFileChanged(const EffectEvent& event);
  bool fitObjectLength(const EffectEvent& event, bool force);
  bool fitObjectLengthToSpeed(const EffectEvent& event);
  bool showInfo();
  // The event table shared by the movie, sound and waveform sources.
  bool dispatchItemEvent(const EffectEvent& event);
  // Its part for every time-based source, the scene too: split, trim and the information action.
  bool dispatchEditEvent(const EffectEvent& event);

  // The source's path in the caches: the file's path, or the scene's "*<id>".
  std::wstring sourcePath() const;
  // The samples of the context's frame from the audio cache (empty: no sound for this frame), and their
  // pre-read, for the movie, sound and scene sources.
  std::unique_ptr<Media::AudioBlockBuffer> readSound(const Render::AudioRenderContext& context);
  void preloadSound(const Render::AudioRenderContext& context);

  double length = 0.0;
  bool videoPresent = false;
  bool audioPresent = false;
  bool infoLoaded = false;
  EffectItemNumber* positionItem = nullptr;
  EffectItemNumber* speedItem = nullptr;
  EffectItemFile* fileItem = nullptr;
  EffectItemScene* sceneItem = nullptr;
  EffectItemCheck* loopItem = nullptr;
  int32_t mediaType = 1;

 protected:
  // Whether the position moves by the play timing (no-move or play-range movement) rather than by its values.
  bool positionIsTimed() const;
  bool speedIsFixed() const;
  bool looping() const;
  // The source moment of the context's frame (from the timing or from the position's value), looped in the range.
  double getLoopedTime(const Render::RenderContext& context, const Range& range) const;

 private:
  mutable std::mutex infoMutex_;
};

}  // namespace Effect
