#pragma once

#include <array>
#include <functional>
#include <memory>
#include <mutex>

#include "media/draw/GdiFontList.h"
#include "media/draw/PathData.h"
#include "media/draw/StrokeStyleList.h"
#include "media/draw/TextFormat.h"
#include "media/gpu/BlendStateList.h"
#include "media/gpu/Direct3DService.h"
#include "media/gpu/RasterizerStateList.h"
#include "media/gpu/SamplerStateList.h"
#include "media/gpu/ShaderList.h"
#include "media/resource/FigureList.h"
#include "media/resource/TransitionList.h"
#include "system/AlignedBuffer.h"
#include "system/Service.h"

namespace Media {
class Direct2DService;
class ResourceBuffer;
}  // namespace Media

namespace Setting {
class SettingService;
}

namespace Resource {

// The process-wide drawing resources that windows, effects and the renderer share. One instance
// (System::Service), created after the settings, 2-D drawing and Direct3D services and released before them;
// classes reach it through the mix-ins (FontResource, StrokeStyleResource, FigureResource, TransitionResource,
// ShaderResource, ShaderStateResource) rather than by parameter.
//
// Members are built in declaration order and destroyed in reverse. At construction only the shaders, the dialog
// font and the plain data of the path shapes and of the figure and transition lists are made; text formats,
// stroke styles, states and noise images are made on first use and kept.
class ResourceService {
 public:
  // The text formats of the style file's "Font" section, by index.
  enum TextFormatIndex : int {
    kControl = 0,
    kControlSmall = 1,  // the family of kControl at 0.8 times its size
    kEditControl = 2,
    kLayerObject = 3,
    kPreviewTime = 4,
    kTimeGauge = 5,
    kFooter = 6,
    kTextEdit = 7,
    kLog = 8,
  };
  static constexpr int kTextFormatCount = 9;

  // A 256 x 256 GPU image of one 32-bit float channel (DXGI 41), made on first use by its generator.
  class NoiseImage {
   public:
    using Generator = std::function<void(std::shared_ptr<Media::ResourceBuffer>&)>;
    // The image, made now when it does not exist yet; a failed generator leaves it empty for the next try.
    std::shared_ptr<Media::ResourceBuffer> get();
    bool made() const;

    std::shared_ptr<Media::ResourceBuffer> image;
    Generator generator;

   private:
    mutable std::mutex mutex_;
  };

  ResourceService();
  ~ResourceService();
  ResourceService(const ResourceService&) = delete;
  ResourceService& operator=(const ResourceService&) = delete;

  static ResourceService& Get();

  // The noise generators' values, 65536 floats in rows of 256: every value k / 65535 once, shuffled; low-pass
  // filtered white noise from -0.5 to 0.5 that wraps at the borders. Both are the same on every run.
  static void makePermutationNoise(System::AlignedBuffer& values);
  static void makeSmoothNoise(System::AlignedBuffer& values);

 private:
  // First, so the services the members use outlive them.
  System::ServiceRef<Setting::SettingService> settings_;
  System::ServiceRef<Media::Direct2DService> direct2D_;
  System::ServiceRef<Media::Direct3DService> direct3D_;

 public:
  StrokeStyleList strokeStyles;
  std::array<std::unique_ptr<TextFormat>, kTextFormatCount> textFormats;
  std::array<std::unique_ptr<PathData>, PathData::kShapeCount> pathShapes;
  Shader::SamplerStateList samplerStates;
  Shader::BlendStateList blendStates;
  Shader::RasterizerStateList rasterizerStates;
  ShaderList shaders;
  GdiFontList dialogFont;
  FigureList figures;
  TransitionList transitions;
  NoiseImage permutationNoise;
  NoiseImage smoothNoise;
};

}  // namespace Resource
