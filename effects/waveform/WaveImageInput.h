#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "effect/EffectBase.h"
#include "effect/EffectItemButton.h"
#include "effect/EffectItemCheckButton.h"
#include "effect/EffectItemColor.h"
#include "effect/EffectItemFile.h"
#include "effect/EffectItemInteger.h"
#include "effect/EffectItemNumber.h"
#include "effects/OptionList.h"
#include "effects/media/InputMovieEffect.h"
#include "media/gpu/PixelShader.h"
#include "render/cache/CacheInstance.h"

namespace Edit {
class UpdateSection;
}  // namespace Edit

namespace Gpu {
class Buffer;
}  // namespace Gpu

namespace Effect {

// "音声波形表示": a picture of the sound of the current frame, as a waveform or as spectrum bars (optionally
// mirrored about the middle), drawn on the GPU from a one-row float texture of samples or band levels. The sound
// is the frame's samples of an audio file (read through the audio cache at the moment the sound-file source
// would play, from the play position and speed), or, without a file, the sound of the scene being rendered,
// which the audio render worker mixes for the frame on request.
class WaveImageInput : public EffectBase, public Cache::CacheInstance, public InputMovieEffect {
 public:
  static constexpr const wchar_t* kName = L"音声波形表示";
  // At most this many samples or levels go into the texture.
  static constexpr int32_t kMaxTextureWidth = 8000;

  // The three pixel shaders [Constants] over a full-target quad, texture 0 the samples or levels.
  struct CommonResource {
    Media::PixelShader waveform;
    Media::PixelShader spectrum;
    Media::PixelShader mirroredSpectrum;
    std::shared_ptr<Gpu::Buffer> constantBuffer;
  };
  // The shaders' constant block, 48 bytes.
  struct Constants {
    float color[4];
    int32_t size[2];  // the picture's width and height
    int32_t res[2];   // columns and levels
    float pad[2];     // half the share of a cell that is drawn, across and up
    float vol;        // the gain applied to a sample or level
    float unused;
  };
  static_assert(sizeof(Constants) == 48);

  WaveImageInput();
  ~WaveImageInput() override;
  std::shared_ptr<EffectBase> createInstance() override;
  void createShareResource() override;
  void shareResource(EffectBase* prototype) override;

  void preInputVideo(Render::VideoRenderContext& context) override;
  ImageHolder& inputVideo(ImageHolder& result, Render::VideoRenderContext& context) override;
  std::wstring getDisplayName() override;
  // The sound source's events: speed edits fit the object's length, a chosen file reloads and fits.
  bool itemEvent(const EffectEvent& event) override;
  // Whether the input service opens the file for sound.
  bool isSupportedFile(EffectItem& item, const std::wstring& path) override;
  void setItemControlCallback(Component::EffectSetting& block) override;

  // The picture of a block of samples at the context's frame: the waveform, or the spectrum when "スペクトラム表示"
  // is on. No picture for a block without samples.
  ImageHolder drawSound(const Media::AudioBuffer& samples, const Render::RenderContext& context);

  // Writes one preset's values into the items inside the open section, recorded for undo.
  void applyPreset(const OptionList::WaveformPreset& preset, Edit::UpdateSection& section,
                   const std::shared_ptr<EffectBase>& self, const std::shared_ptr<Edit::Object>& object);

  const std::shared_ptr<CommonResource>& getCommonResource() const { return common_; }

  EffectItemNumber width{items, L"横幅", 800, 10, 4000, 1};
  EffectItemNumber height{items, L"高さ", 400, 10, 4000, 1};
  EffectItemNumber position{items, L"再生位置", 0, 0, 20000, 0.001};
  EffectItemNumber speed{items, L"再生速度", 100, -2000, 2000, 0.01};
  EffectItemNumber volume{items, L"音量", 100, 0, 1000, 0.01};
  EffectItemFile file;
  EffectItemColor color{items, L"波形の色"};
  EffectItemButton preset;
  EffectItemCheckButton spectrum{items, L"スペクトラム表示", false, 0.333f, 0.666f};
  EffectItemCheckButton mirror{items, L"ミラー表示", false, 0.666f, 1.0f};
  EffectItemInteger horizontalResolution{items, L"横解像度"};
  EffectItemInteger verticalResolution{items, L"縦解像度"};
  EffectItemInteger horizontalSpacing{items, L"横スペース"};
  EffectItemInteger verticalSpacing{items, L"縦スペース"};

 private:
  // The constants every shader shares: colour, size, gaps and the gain with the factor of the picture's kind.
  Constants makeConstants(int32_t w, int32_t h, double gain, double gainFactor) const;
  ImageHolder drawWaveform(const Media::AudioBuffer& samples, const Render::RenderContext& context);
  ImageHolder drawSpectrum(const Media::AudioBuffer& samples, const Render::RenderContext& context);
  // Uploads the constants and draws one shader into a new w x h image from the texture.
  ImageHolder drawPicture(Media::PixelShader& shader, const Constants& constants, Media::ResourceBuffer& source);
  // The preset menu of the button.
  void showPresetMenu();

  std::shared_ptr<CommonResource> common_;
};

}  // namespace Effect
