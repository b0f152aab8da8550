/*
 * Holds one scene's settings and answers questions about its rows and selection: which object a
 * row shows at a frame, and which objects an edit targets. It also reads and writes the scene's
 * section of the project file, reads a header of another format, and composes an info text from
 * the length and rates. Loading keeps the format numbers at 1 or above: the project-file reader
 * logs a bad value and keeps its own, while the header reader throws before changing anything.
 */
#include "edit/Scene.h"

#include <algorithm>

#include "edit/FrameRate.h"
#include "edit/IniWriter.h"
#include "edit/Object.h"
#include "effect/EffectBase.h"
#include "system/Exception.h"
#include "system/Format.h"
#include "system/Log.h"
#include "system/StringHelper.h"
#include "system/Text.h"
#include "system/TimeText.h"
#include "system/TranslateService.h"

namespace Edit {

Scene::Scene(int32_t id, int32_t displayOrder) : name(makeDefaultName(id)), id(id), displayOrder(displayOrder) {}

Scene::~Scene() = default;

std::wstring Scene::makeDefaultName(int32_t id) {
  using Translate::TranslateService;
  if (id == 0) return TranslateService::translate(TranslateService::Kind::Name, L"Root");
  return TranslateService::translate(TranslateService::Kind::Name, L"Scene") + std::to_wstring(id);
}

// Returns the object under a frame on a row, or empty when the row is hidden, nothing covers the
// frame, the object has no effects or is disabled, or its media does not match.
std::shared_ptr<Object> Scene::getLayerObject(int32_t layer, int32_t frame, uint8_t media) const {
  const SceneLayer& row = getSceneLayer(layer);
  if (row.layer->hide) return {};
  const size_t index = row.findObjectByEndFrame(frame);
  if (index >= row.objects.size()) return {};
  const std::shared_ptr<Object>& object = row.objects[index];
  // The index comes from the end frame, so this start check rejects an object that begins after
  // the frame.
  if (frame < object->start || object->effects.empty()) return {};
  const Effect::EffectBase& first = *object->effects.front();
  // A filter object counts as enabled while any of its effects is; any other object follows its
  // first effect alone.
  if (first.kind == Effect::EffectBase::kFilter) {
    bool enabled = false;
    for (const auto& effect : object->effects) enabled = enabled || !effect->disable;
    if (!enabled) return {};
  } else if (first.disable) {
    return {};
  }
  const uint8_t m = first.media;
  const uint8_t t = media;
  // Asking for media 0 matches any object; an object of media 1 or 2 also matches 3, and one of
  // media 3 matches anything but 4. Example: m=3, t=2 returns the object; m=1, t=4 returns empty.
  if (t == m || t == 0 || ((m == 1 || m == 2) && t == 3) || (m == 3 && t != 4)) return object;
  return {};
}

bool Scene::anyOfSelectObject(const std::function<bool(const Object&)>& predicate) const {
  // With no selection, the focus object is tested instead, but only while it lies on a row (layer
  // not -1).
  if (selection.empty()) return focusObject && focusObject->layer != -1 && predicate(*focusObject);
  for (const std::shared_ptr<Object>& object : selection.objects) {
    if (predicate(*object)) return true;
  }
  return false;
}

std::vector<std::shared_ptr<Object>> Scene::getTargetObjects() const {
  // The same choice as anyOfSelectObject: the selection if there is one, else the placed focus
  // object, else nothing.
  if (!selection.empty()) return selection.objects;
  if (focusObject && focusObject->layer != -1) return {focusObject};
  return {};
}

void Scene::saveIniFile(System::File& file, int32_t sceneId) const {
  // Writes the keys that loadIniFile reads back; an empty name is left out, so loading gives the
  // default name.
  IniWriter::writeInt(file, "scene", sceneId);
  if (!name.empty()) IniWriter::writeText(file, "name", name);
  IniWriter::writeInt(file, "video.width", videoWidth);
  IniWriter::writeInt(file, "video.height", videoHeight);
  IniWriter::writeInt(file, "video.rate", videoRate);
  IniWriter::writeInt(file, "video.scale", videoScale);
  IniWriter::writeInt(file, "audio.rate", audioRate);
  IniWriter::writeInt(file, "cursor.frame", cursorFrame);
  IniWriter::writeInt(file, "display.frame", displayFrame);
  IniWriter::writeInt(file, "display.layer", displayLayer);
  IniWriter::writeInt(file, "display.zoom", zoom.value);
  IniWriter::writeInt(file, "display.order", displayOrder);
  IniWriter::writeText(file, "display.camera", cameraView.toString());
}

void Scene::loadIniFile(const System::IniFile::SectionRef& section) {
  // A missing name falls back to the default name for this scene's id.
  name = section.findValue("name").toString(makeDefaultName(id));
  // A format number below 1 would divide by zero or make an empty frame further on: the scene keeps its own.
  const auto format = [&](const char* key, int32_t& field, int value) {
    if (value >= 1) {
      field = value;
    } else {
      System::Log::warn("Edit::Scene::loadIniFile", "invalid scene format %s=%d (scene %d)", key, value, id);
    }
  };
  format("video.width", videoWidth, section.getValue("video.width").toInt());
  format("video.height", videoHeight, section.getValue("video.height").toInt());
  format("video.rate", videoRate, section.getValue("video.rate").toInt());
  format("video.scale", videoScale, section.getValue("video.scale").toInt());
  // The video keys are read with getValue and must be present; the audio rate may be missing and
  // then defaults to 48000.
  format("audio.rate", audioRate, section.findValue("audio.rate").toInt(48000));
  cursorFrame = section.findValue("cursor.frame").toInt(0);
  displayFrame = section.findValue("display.frame").toInt(0);
  displayLayer = section.findValue("display.layer").toInt(0);
  // A value outside the zoom table becomes the default through the record's check.
  zoom.set(section.findValue("display.zoom").toInt(zoom.value));
  // Without a stored order, the scene's id becomes its order.
  displayOrder = section.findValue("display.order").toInt(id);
  cameraView.fromString(section.findValue("display.camera").text);
}

void Scene::loadStoHeader(const System::IniFile::SectionRef& section, const std::wstring& sceneName) {
  // Every number is read and checked before the scene changes, so a bad header leaves it as it was.
  const auto positive = [&](const char* key, int value) {
    if (value < 1) {
      throw System::Exception::fromFormat("Edit::Scene::loadStoHeader", "invalid scene format.", L"%S=%d", key,
                                          value);
    }
    return value;
  };
  const int width = positive("width", section.getValue("width").toInt());
  const int height = positive("height", section.getValue("height").toInt());
  const int rate = positive("rate", section.getValue("rate").toInt());
  const int scale = positive("scale", section.getValue("scale").toInt());
  const int audio = positive("audio_rate", section.findValue("audio_rate").toInt(48000));
  // An empty name from the header gives the default name for the id.
  name = sceneName.empty() ? makeDefaultName(id) : sceneName;
  videoWidth = width;
  videoHeight = height;
  videoRate = rate;
  videoScale = scale;
  audioRate = audio;
}

std::wstring Scene::getInfoText() const {
  wchar_t time[System::kTimeTextSize];
  // Seconds are frames times scale over rate; example: 300 frames at rate 30 and scale 1 give 10
  // seconds. The loaders here keep the rate at 1 or above.
  System::formatTimeSecond(time, static_cast<double>(length) * videoScale / videoRate);
  std::wstring text = System::format(L"%s\nTotalTime: %s\n", name.c_str(), time);
  text += System::format(L"Video: %d x %d / %sfps\n", videoWidth, videoHeight,
                         System::utf8ToWide(System::shortNumberText(FrameRate::toFps(videoRate, videoScale))).c_str());
  // The rate is divided by 1000.0 first, so 44100 becomes 44.1 before it is formatted.
  text += System::format(L"Audio: %skhz\n", System::utf8ToWide(System::shortNumberText(audioRate / 1000.0)).c_str());
  return text;
}

}  // namespace Edit
