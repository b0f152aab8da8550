/*
 * Timing and media information shared by the media source effects. A derived class points
 * positionItem, speedItem, loopItem and fileItem or sceneItem at its own items, sets mediaType and
 * calls initialize. loadMediaInfo keeps the source length and its video and audio flags under
 * infoMutex_. getPlayRange, getSourceTimeAtFrame and applyLoop turn a frame into a source time for
 * video and audio, and readSound and preloadSound pass that time to the audio cache. Split, drag,
 * speed and file events reach keepSourceOnEdit and the two fitting methods, which move the
 * position values or resize the object.
 */
#include "effects/media/InputMovieEffect.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "edit/EditService.h"
#include "edit/FrameRate.h"
#include "edit/Object.h"
#include "edit/Scene.h"
#include "edit/UndoService.h"
#include "edit/UpdateSection.h"
#include "effect/EffectBase.h"
#include "effect/EffectEvent.h"
#include "effect/EffectItemCheck.h"
#include "effect/EffectItemFile.h"
#include "effect/EffectItemNumber.h"
#include "effect/EffectItemScene.h"
#include "effect/EffectService.h"
#include "media/audio/AudioBlockBuffer.h"
#include "plugin/input/InputFile.h"
#include "plugin/input/InputPlugin.h"
#include "plugin/input/InputService.h"
#include "render/AudioRenderContext.h"
#include "render/RenderContext.h"
#include "render/cache/CacheInstance.h"
#include "render/cache/CacheService.h"
#include "system/EventService.h"
#include "system/FileName.h"
#include "system/Format.h"
#include "system/TimeText.h"
#include "system/TranslateService.h"
#include "window/ToolTips.h"

namespace Effect {
namespace {

// Clips slower than a tenth of normal speed are never resized (the single-precision constant as a double).
constexpr double kSlowestFitted = static_cast<double>(0.0999999f);

// Null without a registry, so positionIsTimed and speedIsFixed then match only a null movement.
const MovementBase* noMove() {
  EffectService* registry = EffectService::instance();
  return registry ? registry->getNoMoveMovement() : nullptr;
}

const MovementBase* movieRange() {
  EffectService* registry = EffectService::instance();
  return registry ? registry->getMovieRangeMovement() : nullptr;
}

// x rounded to the nearest, halves away from zero.
int64_t nearest(double x) { return std::llround(x); }

// A number written with "%f", then without its trailing zeros and point.
std::wstring shortNumber(double value) {
  // "%f" gives six decimals, so 29.97 becomes "29.97" and 30 becomes "30". The loop stops at the
  // point, so zeros before it stay.
  std::wstring text = System::format(L"%f", value);
  while (!text.empty() && text.back() == L'0') text.pop_back();
  if (!text.empty() && text.back() == L'.') text.pop_back();
  return text;
}

// Any format not listed gives empty text.
const wchar_t* pixelFormatName(int32_t format) {
  switch (format) {
    case 10: return L"RGBA64bit(HF64)";
    case 11: return L"RGBA64bit(PA64)";
    case 13: return L"YC48";
    case 87: return L"RGB32bit";
    case 88: return L"RGB24bit";
    case 107: return L"YUY2";
    default: return L"";
  }
}

// The shared pointer of an object in its row of the scene (an event holds the object itself).
std::shared_ptr<Edit::Object> findShared(Edit::Scene& scene, const Edit::Object* object) {
  // An invalid layer or an object absent from its layer gives a null pointer.
  if (object == nullptr || !scene.isValidLayer(object->layer) || object->layer >= scene.getLayerCount()) return {};
  for (const std::shared_ptr<Edit::Object>& candidate : scene.getSceneLayer(object->layer).objects) {
    if (candidate.get() == object) return candidate;
  }
  return {};
}

}  // namespace

InputMovieEffect::InputMovieEffect() = default;

void InputMovieEffect::initialize() {
  // The position starts on the play-range movement when one is registered.
  if (const MovementBase* range = movieRange()) positionItem->setMovement(range);
  positionItem->movementListHook = [](std::vector<MovementDefine*>& movements) {
    EffectService* registry = EffectService::instance();
    if (!registry) return;
    try {
      // findMovement throws when the name is not registered; the exception is caught here.
      movements.push_back(&registry->findMovement(L"再生範囲"));
    } catch (const std::exception&) {
      // Not registered: the menu offers what it has.
    }
  };
}

// When timed, the position is a start point that time moves from. Otherwise the position's own
// value is the source time (see getLoopedTime).
bool InputMovieEffect::positionIsTimed() const {
  return positionItem->movement == noMove() || positionItem->movement == movieRange();
}

bool InputMovieEffect::speedIsFixed() const { return speedItem->movement == noMove(); }

bool InputMovieEffect::looping() const { return loopItem != nullptr && loopItem->value; }

// Without the range movement the whole source plays. With it, the first point is clamped to [0,
// length], and the second point sets the end only when it lies in (0, length], and never below the
// start. For length 10, points 2 and 0 give [2, 10], and points 12 and 5 give [10, 10].
InputMovieEffect::Range InputMovieEffect::getPlayRange() const {
  if (positionItem->movement != movieRange()) return {0.0, length};
  const double p0 = positionItem->valueAt(0);
  const double start = p0 > length ? length : p0 < 0.0 ? 0.0 : p0;
  const double p1 = positionItem->valueAt(1);
  double end = length;
  if (p1 > 0.0 && p1 <= length) end = std::max(p1, start);
  return {start, end};
}

bool InputMovieEffect::loadMediaInfo() {
  std::lock_guard<std::mutex> lock(infoMutex_);
  if (sceneItem != nullptr) {
    double found = 0.0;
    if (sceneItem->value != 0) {
      std::shared_ptr<Edit::Scene> scene =
          Cache::CacheInstance::findScene(Cache::CacheInstance::makeScenePath(sceneItem->value));
      // Scene length in seconds, e.g. 300 frames at scale 1 and rate 30 is 10.
      if (scene && scene->videoRate > 0) found = static_cast<double>(scene->length) * scene->videoScale / scene->videoRate;
    }
    // Written only when it changed: concurrent renders of one scene see the same length.
    if (!infoLoaded || length != found) length = found;
    videoPresent = audioPresent = infoLoaded = true;
    // A scene always counts as having both video and audio; a missing or empty scene returns
    // false.
    return length != 0.0;
  }
  // Cached until setFile or onFileChanged clears infoLoaded.
  if (infoLoaded) return mediaType == 2 ? audioPresent : videoPresent;
  std::shared_ptr<Plugin::InputFile> file;
  if (Plugin::InputService* input = Plugin::InputService::instance(); input && fileItem != nullptr) {
    file = input->getInputFile(fileItem->path, mediaType == 2 ? Plugin::InputService::kAudio
                                                              : Plugin::InputService::kVideo);
  }
  // Set even when opening fails, so a missing file is not opened again on every frame.
  infoLoaded = true;
  if (!file) {
    videoPresent = audioPresent = false;
    return false;
  }
  videoPresent = (file->flags & Plugin::InputFile::kVideo) != 0;
  audioPresent = (file->flags & Plugin::InputFile::kAudio) != 0;
  if (mediaType == 2) {
    // Seconds in both cases: samples over the sample rate for audio, and frames times scale over
    // rate for video. A zero rate gives 0.
    length = file->samplesPerSecond > 0 ? static_cast<double>(file->sampleCount) / file->samplesPerSecond : 0.0;
  } else {
    length = file->rate > 0 ? static_cast<double>(file->frameCount) * file->scale / file->rate : 0.0;
  }
  return true;
}

double InputMovieEffect::getSourceTimeAtFrame(const Edit::Scene& scene, const Render::ObjectFrames& object,
                                              int32_t frame) const {
  // Seconds per frame of the scene; 0 when the rate is 0.
  const double dt = scene.videoRate != 0 ? static_cast<double>(scene.videoScale) / scene.videoRate : 0.0;
  const double p0 = positionItem->valueAt(0);
  // For example, position 2, speed 200 and 30 frames at 30 fps give 2 + 2.0 x 30 x 1/30 = 4.
  if (speedIsFixed()) return p0 + speedItem->valueAt(0) * 0.01 * (static_cast<double>(frame) - object.start) * dt;
  // The speed holds still inside each section, at the value of the section's first point.
  const auto& sections = object.sections;
  const int32_t relative = frame - object.start;
  // sections holds ascending frame offsets of section boundaries from the object's start, as
  // upper_bound requires; k counts the boundaries at or before the frame, which is the index of
  // the section holding it.
  const int32_t k =
      static_cast<int32_t>(std::upper_bound(sections.begin(), sections.end(), relative) - sections.begin());
  double t = p0;
  // Adds each finished section at its own speed. With boundary {30}, speeds 100 then 50, 30 fps
  // and frame 45: 1.0 x 30/30 plus 0.5 x 15/30 gives position + 1.25.
  for (int32_t i = 0; i < k; ++i) {
    const int32_t length = i == 0 ? sections[0] : sections[i] - sections[i - 1];
    t += speedItem->valueAt(i) * 0.01 * length * dt;
  }
  const int32_t sectionStart = k == 0 ? object.start : object.start + sections[k - 1];
  return t + speedItem->valueAt(k) * 0.01 * (static_cast<double>(frame) - sectionStart) * dt;
}

double InputMovieEffect::applyLoop(double t, const Range& range) const {
  const auto [a, b] = range;
  // Reverse only when the first speed is negative and the position is timed.
  const bool reverse = speedItem->valueAt(0) < 0.0 && positionIsTimed();
  if (looping()) {
    const double n = b - a;
    if (n <= 0.0) return a;
    // fmod keeps the sign of t - a, so forward play moves negatives up by one range. Range [2, 6]
    // with t = 11 gives r = 1 and t = 3.
    const double r = std::fmod(t - a, n);
    if (reverse) {
      t = r > 0.0 ? r - n + a : r + a;
    } else {
      t = r < 0.0 ? r + n + a : r + a;
    }
  }
  // Reverse times fall in (a - n, a] and move up by the range length to count down from b. In [0,
  // 10], t = -3 gives 7.
  if (reverse) t += b - a;
  return t;
}

double InputMovieEffect::getLoopedTime(const Render::RenderContext& context, const Range& range) const {
  double t;
  if (!positionIsTimed()) {
    // The position value is the time, passed through float precision.
    t = static_cast<float>(positionItem->getValue(context));
  } else {
    // frameExtension extends time past the object's own frames.
    t = getSourceTimeAtFrame(*context.scene, context.objectFrames, context.frame + context.frameExtension);
  }
  return applyLoop(t, range);
}

double InputMovieEffect::getVideoTime(const Render::RenderContext& context) const {
  const Range r = getPlayRange();
  const double t = getLoopedTime(context, r);
  // While a scene change freezes the frame before it, the source plays on past its range to its end.
  const double upper = context.frameExtension > 0 && positionIsTimed() ? length : r.second;
  if (t > upper) return upper;
  if (t < r.first) return r.first;
  return t;
}

double InputMovieEffect::getAudioTime(const Render::RenderContext& context) const {
  const Range r = getPlayRange();
  const double t = getLoopedTime(context, r);
  // Outside the range the time is length + 1, which readSound and preloadSound treat as past the
  // end, so no sound.
  if (t < r.first || t >= r.second) return length + 1.0;
  return t;
}

double InputMovieEffect::getPlaybackRate(const Render::RenderContext& context) const {
  const int32_t k = context.position.sectionIndex;
  const double s = speedItem->valueAt(k) * 0.01;
  if (positionIsTimed()) return s;
  // With an untimed position, playback runs backward when the next point is lower than this one.
  return positionItem->valueAt(k + 1) >= positionItem->valueAt(k) ? s : -s;
}

double InputMovieEffect::getElapsedSourceTime(const Render::RenderContext& context) const {
  const int32_t k = context.position.sectionIndex;
  const double s = speedItem->valueAt(k) * 0.01;
  const double dt = context.scene && context.scene->videoRate != 0
                        ? static_cast<double>(context.scene->videoScale) / context.scene->videoRate
                        : 0.0;
  // Uses the fractional frame. Callers subtract this from the current source time, so the audio
  // cache gets the source time at the object's start together with the rate.
  return std::fabs(s) * (context.frameD - context.objectFrames.start) * dt;
}

std::wstring InputMovieEffect::sourcePath() const {
  // A scene number of 0, or no file item, gives an empty path.
  if (sceneItem != nullptr) return sceneItem->value != 0 ? Cache::CacheInstance::makeScenePath(sceneItem->value) : L"";
  return fileItem != nullptr ? fileItem->path : L"";
}

std::unique_ptr<Media::AudioBlockBuffer> InputMovieEffect::readSound(const Render::AudioRenderContext& context) {
  Cache::CacheService* caches = Cache::CacheService::instance();
  if (!caches || !loadMediaInfo()) return {};
  const std::wstring path = sourcePath();
  if (path.empty()) return {};
  const double t = getAudioTime(context);
  if (t >= length) return {};
  const Render::AudioSampleRange& range = context.sampleRange;
  // A negative sample rate reaches the cache as 0.
  return caches->audioCache->readAudio(path, range.offset, static_cast<uint32_t>(std::max(range.rate, 0)),
                                       range.count, t - getElapsedSourceTime(context), getPlaybackRate(context));
}

void InputMovieEffect::preloadSound(const Render::AudioRenderContext& context) {
  Cache::CacheService* caches = Cache::CacheService::instance();
  if (!caches || !loadMediaInfo()) return;
  const std::wstring path = sourcePath();
  if (path.empty()) return;
  const double t = getAudioTime(context);
  if (t >= length) return;
  const Render::AudioSampleRange& range = context.sampleRange;
  caches->audioCache->preload(path, range.offset, static_cast<uint32_t>(std::max(range.rate, 0)), range.count,
                              t - getElapsedSourceTime(context), getPlaybackRate(context));
}

// After a split or an edge drag, keeps each remaining frame showing the source time it had before
// by moving the position values. This runs only with a timed position, fixed speed, no loop and
// readable media.
bool InputMovieEffect::keepSourceOnEdit(const EffectEvent& event) {
  if (event.object == nullptr || event.section == nullptr || !event.section->scene) return false;
  if (!positionIsTimed() || !speedIsFixed() || looping() || !loadMediaInfo()) return false;
  const bool range = positionItem->movement == movieRange();
  if (range && (event.code == EffectEvent::kStartDragged || event.code == EffectEvent::kEndDragged)) {
    Edit::EditService* edit = System::Service<Edit::EditService>::get();
    // With the edit service's fixed movie time range set, dragging an edge of a range-movement
    // clip changes nothing here.
    if (edit != nullptr && edit->fixedMovieTimeRange != 0) return false;
  }
  Edit::Object& object = *event.object;
  // The frames the object had before the edit (the data of the event).
  Render::ObjectFrames old = object.frames();
  if (event.code == EffectEvent::kSplit) {
    if (event.data == nullptr) return false;
    old = static_cast<const Edit::Object*>(event.data)->frames();
  } else if (event.code == EffectEvent::kStartDragged) {
    if (event.data == nullptr) return false;
    old.start = *static_cast<const int32_t*>(event.data);
  } else if (event.code == EffectEvent::kEndDragged) {
    if (event.data == nullptr) return false;
    old.end = *static_cast<const int32_t*>(event.data);
  } else {
    return false;
  }
  const Edit::Scene& scene = *event.section->scene;
  // Source time under the old frames, so a moved edge picks up the time that frame already showed.
  auto T = [&](int32_t x) { return getSourceTimeAtFrame(scene, old, x); };
  const Range r = getPlayRange();
  double d = range ? r.first : positionItem->valueAt(0);
  double f = r.second;
  // Forward: dragging the start from 100 to 130 at speed 100 and 30 fps, from position 0, gives a
  // start of 1.0 s. The end becomes the time after the new last frame, unless the end stayed put.
  if (speedItem->valueAt(0) >= 0.0) {
    if (object.start != old.start) d = T(object.start);
    f = object.end == old.end ? r.second : T(object.end + 1);
  } else {
    // Backward: applyLoop shifts timed values by the range length, so both times move by f - d.
    // The second step reads the start value that the first may already have changed.
    if (object.end != old.end) d = T(object.end + 1) + f - d;
    if (object.start != old.start) f = T(object.start) + f - d;
  }
  if (event.code != EffectEvent::kSplit) {
    // Only drags push an effect undo here.
    if (Undo::UndoService* undo = System::Service<Undo::UndoService>::get()) undo->pushEffectUndoUpdate(event.effect);
  }
  if (std::shared_ptr<Edit::Object> shared = findShared(*event.section->scene, &object)) {
    event.section->setObject(shared);
  } else {
    event.section->notifyObject = true;
  }
  event.section->refreshSetting = true;
  event.section->refreshColor = true;
  // The start is clamped into [0, length], and the range end into [start, length].
  const double h = d > length ? length : d < 0.0 ? 0.0 : d;
  positionItem->setValueAt(h, 0);
  if (range) positionItem->setValueAt(f > length ? length : f < h ? h : f, 1);
  // After a drag, fitObjectLength without force may also shorten the object to the source.
  if (event.code == EffectEvent::kStartDragged || event.code == EffectEvent::kEndDragged) fitObjectLength(event, false);
  return true;
}

bool InputMovieEffect::fitObjectLength(const EffectEvent& event, bool force) {
  if (event.object == nullptr || event.section == nullptr || !event.section->scene) return false;
  // Also refused when the object has section offsets.
  if (!positionIsTimed() || !speedIsFixed() || looping() || !event.object->sectionOffsets.empty() || !loadMediaInfo())
    return false;
  const bool range = positionItem->movement == movieRange();
  const Range r = getPlayRange();
  double c = range ? r.first : positionItem->valueAt(0);
  double b = r.second;
  // Forced: the position goes back to the whole source before fitting.
  if (force) {
    positionItem->setValueAt(0.0, 0);
    if (range) positionItem->setValueAt(length, 1);
    c = 0.0;
    b = length;
  }
  const double s = speedItem->valueAt(0) * 0.01;
  // Speeds at or below about 10% are never fitted, which keeps slow clips from getting huge
  // lengths.
  if (std::fabs(s) <= kSlowestFitted) return false;
  Edit::Scene& scene = *event.section->scene;
  if (scene.videoScale == 0) return false;
  // Frames for the range at this speed, at least 1. For example, 10 s at speed 200 and 30 fps
  // gives round(5 x 30) = 150.
  const int64_t frames =
      std::max<int64_t>(nearest(std::fabs((b - c) / s) * scene.videoRate / scene.videoScale), 1);
  Edit::Object& object = *event.object;
  // Without force the object only shrinks; a fitted length equal to or longer than the current one
  // changes nothing.
  if (!force && frames >= static_cast<int64_t>(object.end) - object.start + 1) return false;
  // A given file changes the object with no undo and no section refresh.
  if (event.code != EffectEvent::kFileGiven) {
    std::shared_ptr<Edit::Object> shared = findShared(scene, &object);
    // Drags come from keepSourceOnEdit, which has already pushed an effect undo, so no object undo
    // here.
    if (event.code != EffectEvent::kStartDragged && event.code != EffectEvent::kEndDragged) {
      Undo::UndoService* undo = System::Service<Undo::UndoService>::get();
      if (shared && undo) undo->pushObjectUndoUpdate(shared);
    }
    event.section->relayout = true;
    if (shared) event.section->setObject(shared);
    event.section->notifyObject = true;
    event.section->refreshSetting = true;
    event.section->refreshColor = true;
  }
  scene.setObjectLength(object, static_cast<int32_t>(std::min<int64_t>(frames, INT32_MAX)),
                        event.code == EffectEvent::kStartDragged);
  return true;
}

// Unlike fitObjectLength without force, this lengthens or shortens the object to the current play
// range at the new speed, always with an object undo.
bool InputMovieEffect::fitObjectLengthToSpeed(const EffectEvent& event) {
  if (event.object == nullptr || event.section == nullptr || !event.section->scene) return false;
  if (!positionIsTimed() || !speedIsFixed() || looping() || !event.object->sectionOffsets.empty() || !loadMediaInfo())
    return false;
  const Range r = getPlayRange();
  const double s = speedItem->valueAt(0) * 0.01;
  if (std::fabs(s) <= kSlowestFitted) return false;
  Edit::Scene& scene = *event.section->scene;
  if (scene.videoScale == 0) return false;
  const int64_t frames =
      std::max<int64_t>(nearest(std::fabs((r.second - r.first) / s) * scene.videoRate / scene.videoScale), 1);
  Edit::Object& object = *event.object;
  std::shared_ptr<Edit::Object> shared = findShared(scene, &object);
  Undo::UndoService* undo = System::Service<Undo::UndoService>::get();
  if (shared && undo) undo->pushObjectUndoUpdate(shared);
  event.section->relayout = true;
  if (shared) event.section->setObject(shared);
  event.section->notifyObject = true;
  event.section->refreshSetting = true;
  event.section->refreshColor = true;
  scene.setObjectLength(object, static_cast<int32_t>(std::min<int64_t>(frames, INT32_MAX)), false);
  return true;
}

bool InputMovieEffect::setFile(const EffectEvent& event, const std::wstring& path) {
  {
    std::lock_guard<std::mutex> lock(infoMutex_);
    // Cleared before the path changes, so the fit below reads the new file.
    infoLoaded = false;
  }
  if (fileItem != nullptr) fileItem->setFilePath(path);
  fitObjectLength(event, true);
  return true;
}

bool InputMovieEffect::onFileChanged(const EffectEvent& event) {
  {
    std::lock_guard<std::mutex> lock(infoMutex_);
    infoLoaded = false;
  }
  // An empty path returns false without restoring anything.
  if (fileItem == nullptr || fileItem->path.empty()) return false;
  if (loadMediaInfo()) {
    fitObjectLength(event, true);
    return true;
  }
  // Refused: the object keeps the file it had (emptied when the sender kept no copy), and that file's
  // information is read again, so its length and sound stay as they were.
  if (event.previous != nullptr) {
    fileItem->copyValue(*event.previous);
  } else {
    fileItem->path.clear();
  }
  {
    std::lock_guard<std::mutex> lock(infoMutex_);
    infoLoaded = false;
  }
  // Reloads the restored file's information so its length is current again.
  if (!fileItem->path.empty()) loadMediaInfo();
  Event::EventService::postError(L"このファイルには対応していません");
  return false;
}

bool InputMovieEffect::showInfo() {
  std::wstring text;
  if (sceneItem != nullptr) {
    if (sceneItem->value == 0) return false;
    std::shared_ptr<Edit::Scene> scene =
        Cache::CacheInstance::findScene(Cache::CacheInstance::makeScenePath(sceneItem->value));
    if (!scene) return false;
    text = scene->getInfoText();
  } else {
    if (fileItem == nullptr || fileItem->path.empty()) return false;
    const std::wstring& path = fileItem->path;
    std::shared_ptr<Plugin::InputFile> file;
    if (Plugin::InputService* input = Plugin::InputService::instance()) {
      file = input->getInputFile(path, mediaType == 2 ? Plugin::InputService::kAudio : Plugin::InputService::kVideo);
    }
    if (!file) {
      text = path;
    } else {
      loadMediaInfo();
      wchar_t time[System::kTimeTextSize];
      System::formatTimeSecond(time, length);
      text = System::format(L"%s\nTotalTime: %s\n", path.c_str(), time);
      if (file->flags & Plugin::InputFile::kVideo) {
        const std::wstring fps = shortNumber(Edit::FrameRate::toFps(static_cast<int32_t>(file->rate),
                                                                    static_cast<int32_t>(file->scale)));
        text += System::format(L"Video: %d x %d / %sfps / %s\n", file->width, file->height, fps.c_str(),
                               pixelFormatName(file->pixelFormat));
      }
      if (file->flags & Plugin::InputFile::kAudio) {
        const std::wstring khz = shortNumber(file->samplesPerSecond / 1000.0);
        // Tags other than 1 and 3 print no kind.
        const wchar_t* kind = file->formatTag == 1 ? L"PCM" : file->formatTag == 3 ? L"PCM(float)" : L"";
        text += System::format(L"Audio: %skhz / %dch / %s%dbit\n", khz.c_str(), file->channels, kind,
                               file->bitsPerSample);
      }
      const std::wstring plugin = file->plugin ? file->plugin->name : std::wstring();
      text += L"Plugin: ";
      text += Translate::TranslateService::translate(Translate::TranslateService::Kind::Menu, plugin.c_str());
    }
  }
  Window::ToolTips::showAtCursor(text.c_str());
  return true;
}

bool InputMovieEffect::dispatchItemEvent(const EffectEvent& event) {
  switch (event.code) {
    case EffectEvent::kItemEdited:
      // A speed edit refits the length; any other item edit is taken as a file change.
      if (event.data == speedItem) return fitObjectLengthToSpeed(event);
      return onFileChanged(event);
    case EffectEvent::kFileGiven:
      // Needs the path as the event's data; without it nothing happens.
      return event.data != nullptr && setFile(event, *static_cast<const std::wstring*>(event.data));
    default:
      return dispatchEditEvent(event);
  }
}

bool InputMovieEffect::dispatchEditEvent(const EffectEvent& event) {
  switch (event.code) {
    case EffectEvent::kSplit:
    case EffectEvent::kStartDragged:
    case EffectEvent::kEndDragged:
      return keepSourceOnEdit(event);
    case EffectEvent::kControlAction:
      return showInfo();
    default:
      return false;
  }
}

}  // namespace Effect
