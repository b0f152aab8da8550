#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "edit/EditService.h"
#include "edit/Object.h"
#include "edit/Scene.h"
#include "effect/EffectBase.h"
#include "effect/EffectItemLayerRange.h"
#include "effect/EffectService.h"
#include "media/audio/AudioBlockBuffer.h"
#include "media/audio/AudioBuffer.h"
#include "media/audio/RawAudioBlockBuffer.h"
#include "media/gpu/ConstantBufferCommon.h"
#include "media/gpu/Direct3DService.h"
#include "media/gpu/GpuPixels.h"
#include "media/gpu/PixelShader.h"
#include "media/gpu/VertexListQuadPosUv.h"
#include "media/gpu/VertexListQuadPosUvCommon.h"
#include "media/resource/ResourceService.h"
#include "platform/gpu/Context.h"
#include "platform/gpu/Device.h"
#include "platform/gpu/ShaderResourceView.h"
#include "platform/gpu/Texture2D.h"
#include "render/AudioGroupControlState.h"
#include "render/AudioRenderContext.h"
#include "render/CameraControlState.h"
#include "render/GroupControlState.h"
#include "render/PreInputBuffer.h"
#include "render/RenderService.h"
#include "render/VideoRenderContext.h"
#include "support/AcquiredServices.h"
#include "support/LogCapture.h"
#include "system/File.h"
#include "system/FileName.h"
#include "system/Service.h"
#include "system/SettingService.h"

// Small effect classes that stand in for the built-in ones while the renderer's own behaviour is tested: a solid
// colour source, a drawing output, a multiplying filter, group and camera controls, and their sound forms. Each
// records what the renderer asked of it in one journal, in the order the calls ran.
namespace kvtest::render {

namespace names {
inline constexpr wchar_t kColor[] = L"テスト色";
inline constexpr wchar_t kScene[] = L"シーン";
inline constexpr wchar_t kDraw[] = L"標準描画";
inline constexpr wchar_t kBasic[] = L"基本出力";
inline constexpr wchar_t kMultiply[] = L"テスト乗算";
inline constexpr wchar_t kGroup[] = L"グループ制御";
inline constexpr wchar_t kCamera[] = L"カメラ制御";
inline constexpr wchar_t kSound[] = L"テスト音声";
inline constexpr wchar_t kSoundOut[] = L"音声再生";
inline constexpr wchar_t kVolume[] = L"テスト音量";
inline constexpr wchar_t kAudioGroup[] = L"グループ制御(音声)";
}  // namespace names

// What the effects did, in order ("in 1", "out 1", "control 3", ...): the object threads run one task at a time.
class Journal {
 public:
  static Journal& get() {
    static Journal journal;
    return journal;
  }
  void add(std::string entry) {
    std::lock_guard lock(mutex_);
    entries_.push_back(std::move(entry));
  }
  std::vector<std::string> take() {
    std::lock_guard lock(mutex_);
    return std::exchange(entries_, {});
  }

 private:
  std::mutex mutex_;
  std::vector<std::string> entries_;
};

inline void note(const char* what, int tag) { Journal::get().add(std::string(what) + " " + std::to_string(tag)); }

// The 160-byte constant block of the object shaders.
struct ObjectConstant {
  float projection[4][4];
  float alpha;
  int32_t blend;
  float unused0[2];
  float normalWorld[4][4];
  float shine;
  float unused1[3];
};

// Draws an image into the frame through the object shaders with the view's object and view matrices: the flat,
// blend-mode-0 path of the output stage.
inline void drawWithView(const Render::OutputView& view, Media::RenderBuffer& frame, Media::ResourceBuffer& image) {
  Media::Direct3DService& d3d = Media::Direct3DService::Get();
  System::ServiceRef<Resource::ResourceService> resources;
  ObjectConstant constant{};
  const System::Matrix4 projection = view.getObjectMatrix() * view.getViewMatrix();
  std::memcpy(constant.projection, projection.m, sizeof(constant.projection));
  constant.alpha = view.transform.alpha;
  auto lock = d3d.lock();
  Gpu::Context& context = *d3d.context;
  Media::ConstantBufferCommon::update(resources->shaders.objectConstantBuffer, &constant);
  context.setConstantBuffers(Gpu::ShaderStage::kVertex, 0, 1, &resources->shaders.objectConstantBuffer);
  context.setConstantBuffers(Gpu::ShaderStage::kPixel, 0, 1, &resources->shaders.objectConstantBuffer);
  d3d.setRenderTarget(frame);
  d3d.bindRasterizerState(resources->rasterizerStates.get(Shader::RasterizerStateList::kSolid));
  d3d.bindBlendState(resources->blendStates.get(Shader::BlendStateList::kPremultipliedOver), nullptr);
  d3d.bindPixelSampler0(resources->samplerStates.get(Shader::SamplerStateList::kLinearBorder));
  auto quad = Media::VertexListQuadPosUv::setRectangle(static_cast<float>(image.width),
                                                       static_cast<float>(image.height));
  quad->bindDrawShader();
  context.setShaderResources(Gpu::ShaderStage::kPixel, 0, 1, &image.createShaderResourceView());
  quad->draw();
  std::shared_ptr<Gpu::ShaderResourceView> none;
  context.setShaderResources(Gpu::ShaderStage::kPixel, 0, 1, &none);
  context.setRenderTargets(0, nullptr);
}

// The number by which the journal names an effect (outputs use their source's).
struct Tagged {
  virtual ~Tagged() = default;
  int tag = 0;
};

template <const wchar_t* Name, uint8_t Kind, uint8_t Media, uint8_t Type>
class TestEffect : public Effect::EffectBase, public Tagged {
 public:
  TestEffect() : EffectBase(Name, Kind, Media, Type, nullptr) {}
};

inline int sourceTag(const Render::RenderContext& context) {
  auto* tagged = dynamic_cast<Tagged*>(context.object->effects.front().get());
  return tagged ? tagged->tag : -1;
}

// A straight-colour rectangle (premultiplied into the image). A hook may run before the image is made.
class ColorSource : public TestEffect<names::kColor, 1, 1, 1> {
 public:
  std::shared_ptr<EffectBase> createInstance() override { return std::make_shared<ColorSource>(); }
  ImageHolder& inputVideo(ImageHolder& result, Render::VideoRenderContext& context) override {
    note("in", tag);
    if (onInput) onInput(context);
    const kvtest::Rgba premultiplied = {color[0] * color[3], color[1] * color[3], color[2] * color[3], color[3]};
    result = kvtest::gpuImage(width, height, premultiplied);
    return result;
  }
  uint32_t width = 16;
  uint32_t height = 8;
  kvtest::Rgba color = {1, 0, 0, 1};
  static inline std::function<void(Render::VideoRenderContext&)> onInput;
};

// The frame of another scene, rendered by a nested walk in the pre-input and uploaded by the source.
class SceneSource : public TestEffect<names::kScene, 1, 1, 1> {
 public:
  struct Picture : Render::PreInputBuffer {
    std::shared_ptr<Media::ImageBuffer> image;
  };
  std::shared_ptr<EffectBase> createInstance() override { return std::make_shared<SceneSource>(); }
  void preInputVideo(Render::VideoRenderContext& context) override {
    auto picture = std::make_shared<Picture>();
    context.preInputBuffer = picture;
    std::shared_ptr<Edit::Scene> scene = System::Service<Edit::EditService>::get()->project.findScene(sceneId);
    if (!scene) return;
    Render::RenderService::Get().videoWorker.renderSceneImage(
        scene, context.frame, [picture](const std::shared_ptr<Media::ImageBuffer>& image) { picture->image = image; });
  }
  ImageHolder& inputVideo(ImageHolder& result, Render::VideoRenderContext& context) override {
    note("scene", tag);
    auto* picture = dynamic_cast<Picture*>(context.preInputBuffer.get());
    if (picture && picture->image) result = Media::ResourceBuffer::createFromImage(picture->image.get());
    return result;
  }
  int32_t sceneId = 0;
};

// The drawing output: position, rotation about z, scale and transparency on top of the context's transform.
template <const wchar_t* Name>
class ViewOutput : public TestEffect<Name, 2, 1, 1> {
 public:
  using ImageHolder = Effect::EffectBase::ImageHolder;
  std::shared_ptr<Effect::EffectBase> createInstance() override { return std::make_shared<ViewOutput>(); }
  Render::OutputView& getOutputView(Render::OutputView& result, Render::VideoRenderContext& context) override {
    result = context;
    if (!context.positionFixed) {
      result.transform.x += x;
      result.transform.y += y;
      result.transform.z += z;
    }
    if (!context.transformFixed) {
      result.transform.rz += rz;
      result.transform.sx *= scale;
      result.transform.sy *= scale;
      result.transform.sz *= scale;
    }
    result.transform.alpha *= 1.0f - transparency;
    if (blend != 0) result.transform.blendMode = blend;
    return result;
  }
  void outputVideo(Render::VideoRenderContext& context, Media::RenderBuffer& frame, ImageHolder& image) override {
    note("out", sourceTag(context));
    drawWithView(context.getOutputView(), frame, *image);
    context.drawn = 1;
  }
  float x = 0, y = 0, z = 0, rz = 0, scale = 1, transparency = 0;
  int32_t blend = 0;
};
using DrawOutput = ViewOutput<names::kDraw>;
using BasicOutput = ViewOutput<names::kBasic>;

// A video filter that multiplies every channel of the image by a factor.
class MultiplyFilter : public TestEffect<names::kMultiply, 3, 1, 1> {
 public:
  std::shared_ptr<EffectBase> createInstance() override { return std::make_shared<MultiplyFilter>(); }
  ImageHolder& filterVideo(ImageHolder& result, Render::VideoRenderContext& context, ImageHolder&& input) override {
    note("filter", tag);
    if (factor < 0) return result;  // ends the chain
    System::ServiceRef<Resource::ResourceService> resources;
    result = std::make_unique<Media::ResourceBuffer>(input->width, input->height);
    auto& constants = resources->shaders.constantBuffer;
    const float block[4] = {factor, 0, 0, 0};
    Media::ConstantBufferCommon::update(constants, block);
    resources->shaders.pixelShader(Resource::ShaderList::kAlphaScale).draw(*result, *input, constants, nullptr);
    return result;
  }
  void controlVideo(Render::VideoRenderContext& context) override { note("filter-control", tag); }
  float factor = 0.5f;
};

// A group control that moves its objects by (x, y), nested groups adding up.
class GroupControl : public TestEffect<names::kGroup, 4, 1, 1>, public Render::GroupControlState {
 public:
  std::shared_ptr<EffectBase> createInstance() override { return std::make_shared<GroupControl>(); }
  Effect::EffectItemLayerRange& getLayerRange() override { return range; }
  void controlVideo(Render::VideoRenderContext& context) override {
    note("control", tag);
    objectMatrix = System::Matrix4::translation(x, y, 0);
    const Render::GroupControlState* outer = context.getGroupState();
    if (outer) objectMatrix = objectMatrix * outer->objectMatrix;
    const float w = static_cast<float>(context.renderBuffer->width);
    const float h = static_cast<float>(context.renderBuffer->height);
    viewMatrix = outer ? outer->viewMatrix : Render::OutputView::getScreenMatrix(x, y, w, h);
  }
  Render::OutputView& getOutputView(Render::OutputView& result, Render::VideoRenderContext& context) override {
    result = context;
    result.transform.x += x;
    result.transform.y += y;
    return result;
  }
  Effect::EffectItemLayerRange range{items, L"対象レイヤー数"};
  float x = 0, y = 0;
};

// A camera at (0, 0, -1024) looking along +z with the default focal length; records its setup and flush calls.
class CameraControl : public TestEffect<names::kCamera, 4, 1, 4>, public Render::CameraControlState {
 public:
  std::shared_ptr<EffectBase> createInstance() override { return std::make_shared<CameraControl>(); }
  Effect::EffectItemLayerRange& getLayerRange() override { return range; }
  void controlVideo(Render::VideoRenderContext& context) override {
    if (context.cameraControl) {
      note("camera-flush", tag);
      return;
    }
    note("camera-setup", tag);
    const float w = static_cast<float>(context.renderBuffer->width);
    const float h = static_cast<float>(context.renderBuffer->height);
    const float f = 1024.0f;
    const System::Matrix4 projection = {
        {{2 * f / w, 0, 0, 0}, {0, -2 * f / h, 0, 0}, {0, 0, 0, 1}, {0, 0, f / 20, 0}}};
    viewMatrix = System::Matrix4::lookTo({0, 0, -1024, 1}, {0, 0, 1, 0}, {0, 1, 0, 0}) * projection;
  }
  Effect::EffectItemLayerRange range{items, L"対象レイヤー数"};
};

// Sound: sample k of the object (counted from its start) is left = base + k * step, right = -left.
class SoundSource : public TestEffect<names::kSound, 1, 2, 2> {
 public:
  std::shared_ptr<EffectBase> createInstance() override { return std::make_shared<SoundSource>(); }
  static float sampleAt(float base, float step, int64_t k) { return base + static_cast<float>(k) * step; }
  SampleHolder& inputAudio(SampleHolder& result, Render::AudioRenderContext& context) override {
    note("sound", tag);
    if (onInput) onInput(context);
    Media::RawAudioBlockBuffer raw;
    raw.format = Media::kWaveFormatIeeeFloat;
    raw.bits = 32;
    raw.channels = 2;
    raw.samples = context.sampleRange.count;
    raw.data.allocMemory(static_cast<uint32_t>(raw.samples) * 8);
    raw.data.size = static_cast<uint32_t>(raw.samples) * 8;
    auto* samples = raw.data.as<float>();
    for (int32_t i = 0; i < raw.samples; ++i) {
      samples[2 * i] = sampleAt(base, step, context.sampleRange.offset + i);
      samples[2 * i + 1] = -samples[2 * i];
    }
    result = std::make_unique<Media::AudioBlockBuffer>(raw);
    return result;
  }
  void preInputAudio(Render::AudioRenderContext& context) override {
    if (failPreInput) throw std::runtime_error("pre-input failed");
  }
  float base = 0.25f;
  float step = 0.0f;
  bool failPreInput = false;
  static inline std::function<void(Render::AudioRenderContext&)> onInput;
};

// Adds the block into the frame with the context's gains and those of the audio group in force.
class SoundOutput : public TestEffect<names::kSoundOut, 2, 2, 2> {
 public:
  std::shared_ptr<EffectBase> createInstance() override { return std::make_shared<SoundOutput>(); }
  void outputAudio(Render::AudioRenderContext& context, Media::AudioBuffer& frame, SampleHolder& samples) override {
    float left = context.leftGain, right = context.rightGain;
    if (context.groupControl) {
      if (auto* group = dynamic_cast<Render::AudioGroupControlState*>(context.groupControl->effects.front().get())) {
        left *= group->leftGain;
        right *= group->rightGain;
      }
    }
    const int32_t n = std::min(frame.samples, samples->samples);
    float* frameLeft = frame.getChannelData(0);
    float* frameRight = frame.getChannelData(1);
    const float* objectLeft = samples->getChannelData(0);
    const float* objectRight = samples->getChannelData(1);
    for (int32_t i = 0; i < n; ++i) {
      frameLeft[i] += left * objectLeft[i];
      frameRight[i] += right * objectRight[i];
    }
  }
};

class VolumeFilter : public TestEffect<names::kVolume, 3, 2, 2> {
 public:
  std::shared_ptr<EffectBase> createInstance() override { return std::make_shared<VolumeFilter>(); }
  SampleHolder& filterAudio(SampleHolder& result, Render::AudioRenderContext& context, SampleHolder&& input) override {
    for (int32_t c = 0; c < input->channels; ++c) {
      float* samples = input->getChannelData(c);
      for (int32_t i = 0; i < input->samples; ++i) samples[i] *= factor;
    }
    return input;
  }
  float factor = 0.5f;
};

class AudioGroupControl : public TestEffect<names::kAudioGroup, 4, 2, 2>, public Render::AudioGroupControlState {
 public:
  std::shared_ptr<EffectBase> createInstance() override { return std::make_shared<AudioGroupControl>(); }
  Effect::EffectItemLayerRange& getLayerRange() override { return range; }
  void controlAudio(Render::AudioRenderContext& context) override {
    leftGain = rightGain = volume;
    if (context.groupControl) {
      auto* outer = dynamic_cast<Render::AudioGroupControlState*>(context.groupControl->effects.front().get());
      leftGain *= outer->leftGain;
      rightGain *= outer->rightGain;
    }
  }
  Effect::EffectItemLayerRange range{items, L"対象レイヤー数"};
  float volume = 1.0f;
};

inline void registerTestEffects(Effect::EffectService& registry) {
  registry.registerEffect<ColorSource>();
  registry.registerEffect<SceneSource>();
  registry.registerEffect<DrawOutput>();
  registry.registerEffect<BasicOutput>();
  registry.registerEffect<MultiplyFilter>();
  registry.registerEffect<GroupControl>();
  registry.registerEffect<CameraControl>();
  registry.registerEffect<SoundSource>();
  registry.registerEffect<SoundOutput>();
  registry.registerEffect<VolumeFilter>();
  registry.registerEffect<AudioGroupControl>();
}

// A frame of the current scene through the walk thread, read back (in the working format). A frame that does not
// come within a minute fails the test and ends the program, since the walk would keep every later test waiting.
inline kvtest::Pixels renderFrame(Render::RenderVideoWorker& video, int32_t frame,
                                  Render::RenderTaskType type = Render::RenderTaskType::OneOff) {
  std::promise<std::shared_ptr<Media::ImageBuffer>> done;
  video.requestRenderingFrame(type, frame, [&](int32_t, Media::RenderBuffer& buffer, Anchor::AnchorList&) {
    done.set_value(buffer.readImageBuffer());
  });
  auto result = done.get_future();
  if (result.wait_for(std::chrono::seconds(60)) != std::future_status::ready) {
    ADD_FAILURE() << "no frame";
    std::abort();
  }
  return kvtest::Pixels(*result.get());
}

// What a large scene drawn before leaves in the GPU layer's pools, far beyond what a 64 x 36 frame asks for:
// three 4 MB textures given back and a 4 MB upload chunk kept.
inline void leaveLargeFramesInThePools(Gpu::Device& device, Gpu::Context& context) {
  Gpu::Texture2DDesc desc;
  desc.width = desc.height = 1024;
  desc.format = 28;
  desc.bindFlags = Gpu::kBindShaderResource | Gpu::kBindRenderTarget;
  const std::vector<uint8_t> texels(size_t{1024} * 1024 * 4, 0x40);
  const Gpu::SubresourceData initial{texels.data(), 1024 * 4};
  {
    std::shared_ptr<Gpu::Texture2D> textures[3];
    for (auto& texture : textures) ASSERT_EQ(device.createTexture2D(desc, &initial, &texture), Gpu::kOk);
  }
  context.finish();
  ASSERT_GE(device.keptTextureBytes(), uint64_t{12} << 20);
  ASSERT_GE(context.keptUploadBytes(), uint64_t{4} << 20);
}

// Waits for the GPU's work, then fails the test on any message of the validation layer, counted or logged.
inline void expectNoValidationMessages(Media::Direct3DService& direct3D, const kvtest::LogCapture& log) {
  direct3D.context->finish();
  EXPECT_EQ(direct3D.device->validationMessageCount(), 0);
  for (const auto& r : log.records()) {
    if (r.place == "Gpu::Validation") ADD_FAILURE() << r.text;
  }
}

// The services a frame request needs, in the program's order: settings, GPU and shared drawing resources, the
// effect registry (with the catalogue given), the edit service, the render service.
class RenderFixture : public ::testing::Test {
 protected:
  explicit RenderFixture(std::function<void(Effect::EffectService&)> catalogue = &registerTestEffects) {
    System::File::removeFile(System::FileName::getExpandedPath(L"%AppData%/korvane2.ini"));
    Effect::EffectService::setCatalogue({std::move(catalogue), {}, {}});
  }
  void SetUp() override {
    settings_ = &services.acquire<Setting::SettingService>();
    direct3D_ = &services.acquire<Media::Direct3DService>();
    services.acquire<Resource::ResourceService>();
    services.acquire<Effect::EffectService>();
    edit_ = &services.acquire<Edit::EditService>();
    render_ = &services.acquire<Render::RenderService>();
    Journal::get().take();
    scene().videoWidth = 64;
    scene().videoHeight = 36;
  }
  void TearDown() override {
    ColorSource::onInput = nullptr;
    SoundSource::onInput = nullptr;
    if (render_) render_->stop();
    services.releaseThrough<Effect::EffectService>();
    if (direct3D_) expectNoValidationMessages(*direct3D_, log);
    services.releaseAll();
  }

  Edit::Scene& scene() { return *edit_->currentScene; }
  Render::RenderVideoWorker& video() { return render_->videoWorker; }
  Render::RenderAudioWorker& audio() { return render_->audioWorker; }

  // An object on the current scene (or the given one) with the named first effect; the rows are laid out again.
  template <class Effect = Effect::EffectBase>
  std::pair<std::shared_ptr<Edit::Object>, Effect*> add(const wchar_t* name, int32_t layer, int32_t start,
                                                        int32_t end, Edit::Scene* target = nullptr) {
    Edit::Scene& s = target ? *target : scene();
    std::shared_ptr<Edit::Object> object = s.createObjectByName(name, layer, start, end);
    s.relayout();
    return {object, dynamic_cast<Effect*>(object->effects.front().get())};
  }
  template <class Effect>
  static Effect& effectAt(const std::shared_ptr<Edit::Object>& object, size_t index) {
    return dynamic_cast<Effect&>(*object->effects.at(index));
  }
  // Adds a registered filter to an object's chain.
  template <class Effect>
  Effect& addFilter(const std::shared_ptr<Edit::Object>& object, const wchar_t* name) {
    return dynamic_cast<Effect&>(*object->addEffect(name, nullptr));
  }

  // Renders a frame through the walk thread and reads it back.
  kvtest::Pixels render(int32_t frame, Render::RenderTaskType type = Render::RenderTaskType::OneOff) {
    return renderFrame(video(), frame, type);
  }
  // The frame's samples through the audio walk thread.
  std::shared_ptr<Media::AudioBuffer> renderAudio(int32_t frame) {
    std::promise<std::shared_ptr<Media::AudioBuffer>> done;
    audio().requestRenderingAudio(Render::RenderTaskType::OneOff, frame, [&](int32_t, Media::AudioBuffer& buffer) {
      auto copy = std::make_shared<Media::AudioBuffer>();
      copy->allocate(buffer.samples, buffer.channels);
      for (int32_t c = 0; c < buffer.channels; ++c) {
        std::memcpy(copy->getChannelData(c), buffer.getChannelData(c), sizeof(float) * buffer.samples);
      }
      done.set_value(copy);
    });
    return done.get_future().get();
  }

  kvtest::LogCapture log;
  Setting::SettingService* settings_ = nullptr;
  Media::Direct3DService* direct3D_ = nullptr;
  Edit::EditService* edit_ = nullptr;
  Render::RenderService* render_ = nullptr;
  // Declared after the log: services left by a set-up that stopped half-way go while it still captures.
  kvtest::AcquiredServices services;
};

}  // namespace kvtest::render
