/*
 * Draws the sound of the current frame as a waveform or as spectrum bars. preInputVideo starts the
 * work early: a cache preload of the file's samples, or a request to the audio worker for the
 * scene's mix. inputVideo then collects the samples by the same route, so both passes must agree
 * on whether a file is set. drawSound picks the waveform or spectrum path. Each path packs its
 * values into a one-row float texture and draws one shader of the shared set through drawPicture,
 * with a constant block from makeConstants. The preset button opens a menu whose entries write a
 * preset's values into the items under undo.
 */
#include "effects/waveform/WaveImageInput.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "edit/EditService.h"
#include "edit/Object.h"
#include "edit/Scene.h"
#include "edit/SceneLayer.h"
#include "edit/UndoService.h"
#include "edit/UpdateSection.h"
#include "plugin/input/InputService.h"
#include "effects/EffectShaders.h"
#include "media/audio/AudioBlockBuffer.h"
#include "media/audio/AudioBuffer.h"
#include "media/audio/RawAudioBuffer.h"
#include "media/gpu/ConstantBufferCommon.h"
#include "media/gpu/Direct3DService.h"
#include "media/gpu/ResourceBuffer.h"
#include "render/RenderAudioWorker.h"
#include "render/RenderService.h"
#include "render/cache/CacheService.h"
#include "render/VideoRenderContext.h"
#include "system/Log.h"
#include "system/Service.h"
#include "window/menu/PopupMenu.h"

namespace Effect {
namespace {

constexpr int kFormatR32Float = 41;

// Rounds to the nearest integer after clamping to the int32 range, so a huge value cannot overflow
// the cast; e.g. 799.5 gives 800 and 1e12 gives 2147483647.
int32_t nearest(double v) { return static_cast<int32_t>(std::clamp(std::round(v), -2147483648.0, 2147483647.0)); }

// A one-row float texture of the values.
std::unique_ptr<Media::ResourceBuffer> valueTexture(const float* values, int32_t count) {
  // The texture is count texels wide and one high, and its data is count * 4 bytes of floats.
  auto texture = std::make_unique<Media::ResourceBuffer>(static_cast<uint32_t>(count), 1, kFormatR32Float);
  texture->createTexture2D(values, static_cast<uint32_t>(count) * sizeof(float));
  return texture;
}

// The object on the current scene whose chain holds the effect, the focused one first.
std::shared_ptr<Edit::Object> findOwner(const Edit::Scene& scene, const EffectBase* effect,
                                        std::shared_ptr<EffectBase>& self) {
  // Besides matching, holds sets self to the chain's own shared pointer of the effect, which the
  // preset's undo record needs.
  const auto holds = [&](const std::shared_ptr<Edit::Object>& object) {
    if (!object) return false;
    for (const std::shared_ptr<EffectBase>& e : object->effects) {
      if (e.get() == effect) {
        self = e;
        return true;
      }
    }
    return false;
  };
  // The focused object is tried first; otherwise layers and their objects are searched in order
  // and the first holder wins.
  if (holds(scene.focusObject)) return scene.focusObject;
  for (const auto& row : scene.layers) {
    for (const std::shared_ptr<Edit::Object>& object : row->objects)
      if (holds(object)) return object;
  }
  // Null when no object on the scene holds the effect.
  return nullptr;
}

// Where the frame's samples lie in the chosen file: the sample range of the frame and the file's moment and
// speed as the sound-file source hears them; false when the frame hears nothing of the file.
struct FileSound {
  Render::AudioSampleRange range;
  double offset = 0.0;
  double speed = 1.0;
};
bool fileSoundOf(InputMovieEffect& source, const Render::RenderContext& context, FileSound& sound) {
  if (!source.loadMediaInfo()) return false;
  const double t = source.getAudioTime(context);
  // t is the file time the source would play at this frame; at or past the file's length nothing
  // is heard.
  if (t >= source.length) return false;
  sound.range = context.getAudioSampleRange();
  // An empty range or a zero rate also counts as no sound, so the cache is never asked for zero
  // samples.
  if (sound.range.count <= 0 || sound.range.rate <= 0) return false;
  // offset is t less the source time elapsed at this frame; e.g. t = 5.0 with 2.0 elapsed gives
  // 3.0. It goes to the cache together with the speed.
  sound.offset = t - source.getElapsedSourceTime(context);
  sound.speed = source.getPlaybackRate(context);
  return true;
}

}  // namespace

// An empty file item reads as the current scene's sound. The preset button and the two check
// buttons take the spans 0–0.333, 0.333–0.666 and 0.666–1.
WaveImageInput::WaveImageInput()
    : EffectBase(kName, kSource, kVideo, kVideo, L"カスタムオブジェクト"),
      file(items, L"ファイル", Plugin::InputService::audioFileFilter(), L"現在のシーンの音声", true),
      preset(items, L"波形のプリセット", [this](Component::EffectItemBaseControl&) { showPresetMenu(); }, 0.0f, 0.333f) {
  // Speed and file edits raise item events, which itemEvent hands to dispatchItemEvent.
  speed.notifyOnChange = true;
  file.notifyOnChange = true;
  file.filterSource = &Plugin::InputService::audioFileFilter;
  // The sound-source base reads position, speed and file through these pointers, and they are set
  // before initialize is called.
  positionItem = &position;
  speedItem = &speed;
  fileItem = &file;
  mediaType = 2;
  initialize();
  color.setColor(255, 255, 255);
  // Resolutions are capped at 4000 and spacings at 100.
  for (EffectItemInteger* item : {&horizontalResolution, &verticalResolution}) {
    item->maximum = 4000;
    item->displayText = L"---";
  }
  for (EffectItemInteger* item : {&horizontalSpacing, &verticalSpacing}) {
    item->maximum = 100;
    item->displayText = L"---";
  }
}

WaveImageInput::~WaveImageInput() = default;

std::shared_ptr<EffectBase> WaveImageInput::createInstance() { return std::make_shared<WaveImageInput>(); }

void WaveImageInput::createShareResource() {
  auto common = std::make_shared<CommonResource>();
  // Built once on the prototype; instances take the same set through shareResource.
  common->waveform.loadFromMemory(Shaders::Waveform_ps.data(), Shaders::Waveform_ps.size());
  common->spectrum.loadFromMemory(Shaders::Spectrum_ps.data(), Shaders::Spectrum_ps.size());
  common->mirroredSpectrum.loadFromMemory(Shaders::MirroredSpectrum_ps.data(), Shaders::MirroredSpectrum_ps.size());
  // One constant buffer of sizeof(Constants), 48 bytes, created with no initial data.
  Media::ConstantBufferCommon::create(common->constantBuffer, nullptr, sizeof(Constants));
  common_ = std::move(common);
}

void WaveImageInput::shareResource(EffectBase* prototype) {
  // The reference cast throws std::bad_cast if the prototype is not a WaveImageInput.
  common_ = dynamic_cast<WaveImageInput&>(*prototype).common_;
}

std::wstring WaveImageInput::getDisplayName() {
  // The name after the last slash or backslash, or the whole path when there is none; e.g.
  // "dir/a.wav" shows "a.wav".
  if (file.path.empty()) return EffectBase::getDisplayName();
  const size_t slash = file.path.find_last_of(L"/\\");
  return slash == std::wstring::npos ? file.path : file.path.substr(slash + 1);
}

bool WaveImageInput::itemEvent(const EffectEvent& event) { return dispatchItemEvent(event); }

bool WaveImageInput::isSupportedFile(EffectItem&, const std::wstring& path) {
  Plugin::InputService* input = Plugin::InputService::instance();
  // Unsupported when there is no input service, or when it opens no audio reader for the path.
  return input && input->getInputFile(path, Plugin::InputService::kAudio) != nullptr;
}

void WaveImageInput::setItemControlCallback(Component::EffectSetting& block) { bindControlHover(block, file); }

void WaveImageInput::preInputVideo(Render::VideoRenderContext& context) {
  // A set file takes the cache route and no file takes the scene's mix; inputVideo makes the same
  // choice.
  if (!file.path.empty()) {
    // The file's blocks of this frame start loading while the walk goes on.
    Cache::CacheService* caches = Cache::CacheService::instance();
    FileSound sound;
    // Nothing is preloaded without a cache, or when the frame hears nothing of the file.
    if (caches == nullptr || !caches->audioCache || !fileSoundOf(*this, context, sound)) return;
    caches->audioCache->preload(file.path, sound.range.offset, static_cast<uint32_t>(sound.range.rate),
                                sound.range.count, sound.offset, sound.speed);
    return;
  }
  // The scene's own sound of this frame, mixed by the audio worker while the picture waits for it.
  Render::RenderService* render = Render::RenderService::instance();
  if (render == nullptr || !context.scene) return;
  // The buffer is left on the context for inputVideo to take in the same frame.
  context.preInputBuffer = render->audioWorker.createPreInputBuffer(context.scene, context.frame);
}

EffectBase::ImageHolder& WaveImageInput::inputVideo(ImageHolder& result, Render::VideoRenderContext& context) {
  // Every path that finds no sound returns this empty result.
  result.reset();
  if (!file.path.empty()) {
    Cache::CacheService* caches = Cache::CacheService::instance();
    FileSound sound;
    if (caches == nullptr || !caches->audioCache || !fileSoundOf(*this, context, sound)) return result;
    // The read repeats the preload's arguments, so it asks for the same blocks the preload
    // started.
    const std::unique_ptr<Media::AudioBlockBuffer> samples =
        caches->audioCache->readAudio(file.path, sound.range.offset, static_cast<uint32_t>(sound.range.rate),
                                      sound.range.count, sound.offset, sound.speed);
    if (samples && samples->samples > 0) result = drawSound(*samples, context);
    return result;
  }
  // Moved out of the context so no later frame sees it, and it is released on every return.
  const std::shared_ptr<Render::PreInputBuffer> held = std::move(context.preInputBuffer);
  // Only the audio worker's rendering buffer carries the mix; any other buffer yields no picture.
  auto* buffer = dynamic_cast<Render::RenderAudioWorker::RenderingBuffer*>(held.get());
  if (buffer == nullptr) return result;
  try {
    // Blocks until the worker has mixed the frame; a failure there is logged and yields no
    // picture.
    buffer->wait();
  } catch (const std::exception& exception) {
    System::Log::warn("Effect::WaveImageInput::inputVideo", "%s", exception.what());
    return result;
  }
  if (!buffer->audioBuffer || buffer->audioBuffer->samples <= 0) return result;
  result = drawSound(*buffer->audioBuffer, context);
  return result;
}

EffectBase::ImageHolder WaveImageInput::drawSound(const Media::AudioBuffer& samples,
                                                  const Render::RenderContext& context) {
  // Also no picture before createShareResource or shareResource has set the shader set.
  if (samples.samples <= 0 || !common_) return nullptr;
  return spectrum.value ? drawSpectrum(samples, context) : drawWaveform(samples, context);
}

// Worked numbers: colour 255,128,0 gives 1, about 0.502 and 0; a spacing of 20 gives pad 0.4; gain
// 100 with factor 0.25 gives vol 0.25.
WaveImageInput::Constants WaveImageInput::makeConstants(int32_t w, int32_t h, double gain, double gainFactor) const {
  Constants c{};
  c.color[0] = color.red / 255.0f;
  c.color[1] = color.green / 255.0f;
  c.color[2] = color.blue / 255.0f;
  c.color[3] = 1.0f;
  c.size[0] = w;
  c.size[1] = h;
  c.pad[0] = static_cast<float>((100 - horizontalSpacing.value) * 0.005);
  c.pad[1] = static_cast<float>((100 - verticalSpacing.value) * 0.005);
  c.vol = static_cast<float>(gain * 0.01 * gainFactor);
  return c;
}

EffectBase::ImageHolder WaveImageInput::drawWaveform(const Media::AudioBuffer& samples,
                                                     const Render::RenderContext& context) {
  // Converted into one channel of 32-bit floats, so the texture holds one value per sample.
  Media::RawAudioBuffer mono;
  mono.format = Media::kWaveFormatIeeeFloat;
  mono.bits = 32;
  mono.channels = 1;
  mono.blockAlign = 4;
  samples.convertTo(mono);
  // At most 8000 samples go in; e.g. 48000 Hz at 30 fps gives 1600, all of them used.
  const int32_t count = std::min(mono.samples, kMaxTextureWidth);
  if (count <= 0) return nullptr;
  const std::unique_ptr<Media::ResourceBuffer> texture = valueTexture(mono.data.as<float>(), count);

  const int32_t w = nearest(width.getValue(context));
  const int32_t h = nearest(height.getValue(context));
  Constants c = makeConstants(w, h, volume.getValue(context), 0.25);
  // Columns are the set resolution capped at the sample count, or the width when it is 0 or below;
  // e.g. 4000 with 1600 samples gives 1600. Levels are the set value when it lies from 1 to h,
  // else h.
  c.res[0] = horizontalResolution.value > 0 ? std::min(horizontalResolution.value, count) : w;
  c.res[1] = verticalResolution.value < 1 || verticalResolution.value > h ? h : verticalResolution.value;
  return drawPicture(common_->waveform, c, *texture);
}

EffectBase::ImageHolder WaveImageInput::drawSpectrum(const Media::AudioBuffer& samples,
                                                     const Render::RenderContext& context) {
  const int32_t w = nearest(width.getValue(context));
  const int32_t h = nearest(height.getValue(context));
  // Columns and levels fall back to the picture's size when unset or larger than it; e.g. w = 800
  // with resolution 1000 gives 800 columns.
  const int32_t columns =
      horizontalResolution.value < 1 || horizontalResolution.value > w ? w : horizontalResolution.value;
  const int32_t levels = verticalResolution.value < 1 || verticalResolution.value > h ? h : verticalResolution.value;
  const std::vector<float> bands = samples.getSpectrum(columns);
  // res[0] follows the count actually uploaded, which can be fewer than the columns asked for when
  // the band list is cut at 8000.
  const int32_t count = std::min(static_cast<int32_t>(bands.size()), kMaxTextureWidth);
  if (count <= 0) return nullptr;
  const std::unique_ptr<Media::ResourceBuffer> texture = valueTexture(bands.data(), count);
  // Levels are scaled by volume / 100 / 8192; at volume 100 that is about 0.000122.
  Constants c = makeConstants(w, h, volume.getValue(context), 1.0 / 8192.0);
  c.res[0] = count;
  c.res[1] = levels;
  return drawPicture(mirror.value ? common_->mirroredSpectrum : common_->spectrum, c, *texture);
}

EffectBase::ImageHolder WaveImageInput::drawPicture(Media::PixelShader& shader, const Constants& constants,
                                                    Media::ResourceBuffer& source) {
  auto picture = std::make_unique<Media::ResourceBuffer>(static_cast<uint32_t>(constants.size[0]),
                                                         static_cast<uint32_t>(constants.size[1]));
  // One constant buffer serves every instance: its update and the draw that reads it stay together.
  auto lock = Media::Direct3DService::Get().lock();
  Media::ConstantBufferCommon::update(common_->constantBuffer, &constants);
  shader.draw(*picture, source, common_->constantBuffer, nullptr);
  return picture;
}

void WaveImageInput::applyPreset(const OptionList::WaveformPreset& chosen, Edit::UpdateSection& section,
                                 const std::shared_ptr<EffectBase>& self, const std::shared_ptr<Edit::Object>& object) {
  // The undo record is opened only with an edit service; the values change either way.
  if (section.editService != nullptr) {
    Undo::UndoService& undo = section.editService->getUndoService();
    undo.beginRecord(section);
    // The effect is pushed before any value changes, so undo restores the old values.
    undo.pushEffectUndoUpdate(self);
  }
  horizontalResolution.value = chosen.horizontalResolution;
  verticalResolution.value = chosen.verticalResolution;
  horizontalSpacing.value = chosen.horizontalSpacing;
  verticalSpacing.value = chosen.verticalSpacing;
  spectrum.value = chosen.spectrum;
  mirror.value = chosen.mirror;
  // Flags the owning object, its setting panel and colours for refresh by the section.
  section.setObject(object);
  section.refreshSetting = true;
  section.refreshColor = true;
}

void WaveImageInput::showPresetMenu() {
  Window::PopupMenu menu;
  for (const OptionList::WaveformPreset& entry : OptionList::waveformPresets) {
    // Each entry finds the effect's owner on the current scene again when it is chosen, and does
    // nothing if the effect is on no object.
    menu.insertItem(entry.name, [this, &entry] {
      Edit::EditService* edit = System::Service<Edit::EditService>::get();
      if (edit == nullptr || !edit->getCurrentScene()) return;
      std::shared_ptr<EffectBase> self;
      const std::shared_ptr<Edit::Object> object = findOwner(*edit->getCurrentScene(), this, self);
      if (!object) return;
      // The preset is applied inside this one update section, so all its value changes form a
      // single edit.
      Edit::UpdateSection section = edit->beginUpdateSection();
      applyPreset(entry, section, self, object);
    });
  }
  menu.show();
}

}  // namespace Effect
