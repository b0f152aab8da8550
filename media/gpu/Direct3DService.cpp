/*
 * Creates the device from the "Direct3D" settings and then settles the working formats. It warns
 * when ordered unordered-access writes are missing and logs which texture formats the device
 * supports. After that it serves every drawing class. Render-target, draw and bind helpers all
 * take the context's recursive lock, so callers can nest them inside their own locked sequences.
 * The bind helpers compare raw pointers with what was bound last and skip repeats. forgetBinding
 * and KeptBindings keep that cache in step with the context when shaders are reloaded or when a
 * nested pass saves and restores state.
 */
#include "media/gpu/Direct3DService.h"

#include "media/gpu/ComputeShader.h"
#include "media/gpu/GpuImageCache.h"
#include "media/gpu/PixelShader.h"
#include "media/gpu/RenderBuffer.h"
#include "media/gpu/ResourceBuffer.h"
#include "media/gpu/VertexBufferCommon.h"
#include "media/gpu/VertexShader.h"
#include "platform/gpu/BlendState.h"
#include "platform/gpu/Context.h"
#include "platform/gpu/Device.h"
#include "platform/gpu/RasterizerState.h"
#include "platform/gpu/RenderTargetView.h"
#include "platform/gpu/SamplerState.h"
#include "platform/gpu/UnorderedAccessView.h"
#include "platform/qt/ModalPrompt.h"
#include "system/Exception.h"
#include "system/Log.h"
#include "system/Service.h"
#include "system/SettingService.h"
#include "system/Text.h"
#include "system/TranslateService.h"

namespace Media {
namespace {

// The place string every log line and exception of the constructor carries.
constexpr const char* kPlace = "Media::Direct3DService::Direct3DService";

struct FormatRow {
  const char* name;
  int code;
};
// Used only to log each format's Texture2D support at start-up; nothing here chooses a format from
// it.
const FormatRow kFormatRows[] = {
    {"DXGI_FORMAT_R8G8B8A8_UNORM", 28},     {"DXGI_FORMAT_B8G8R8A8_UNORM", 87},
    {"DXGI_FORMAT_A8_UNORM", 65},           {"DXGI_FORMAT_R16G16B16A16_FLOAT", 10},
    {"DXGI_FORMAT_G8R8_G8B8_UNORM", 69},    {"DXGI_FORMAT_R16G16B16A16_UNORM", 11},
    {"DXGI_FORMAT_R16G16B16A16_SNORM", 13},
};

// Formats the whole pipeline can work in: drawable, readable and writable by shaders.
bool drawable(const Gpu::Device& device, int format) {
  // All three support bits are required: the masked result must equal need, not merely be
  // non-zero.
  uint32_t need = Gpu::kSupportTexture2D | Gpu::kSupportRenderTarget | Gpu::kSupportTypedUnorderedAccessView;
  return (device.checkFormatSupport(format) & need) == need;
}

}  // namespace

Direct3DService::Direct3DService() {
  // The group is loaded before the device is made because settings.adapter, filled by that load,
  // selects the adapter.
  config_.load();
  Gpu::DeviceOptions options = Gpu::Device::defaultOptions();
  options.adapter = System::wideToUtf8(settings.adapter);
  if (Gpu::Result r = Gpu::Device::create(options, &device); Gpu::failed(r)) {
    throw System::Exception::fromHResult("D3D11CreateDevice", kPlace, r);
  }
  // A raw pointer into the device, valid only while device lives; the destructor clears it before
  // releasing the device.
  context = &device->immediateContext();
  stillImages = std::make_unique<GpuImageCache>();
  // The layer provides everything feature level 11_1 needs, or creation fails above.
  System::Log::info(kPlace, "D3D feature level : 0x%08x", 0xb100);

  // The working formats from the system settings ("Config"); a format the device cannot draw, read and write
  // would fail every frame, so it falls back to the default with a warning.
  if (Setting::SettingService* settingService = System::Service<Setting::SettingService>::get()) {
    // Without a settings service the member defaults stand; missing keys take the defaults given
    // to toInt.
    pixelFormat = settingService->config().getValue("PixelFormat").toInt(10);
    maskFormat = settingService->config().getValue("MaskFormat").toInt(65);
  }
  if (!drawable(*device, pixelFormat)) {
    System::Log::warn(kPlace, "PixelFormat %d is not usable; using 10", pixelFormat);
    pixelFormat = 10;
  }
  // The default mask format is kept even when the device cannot use it; only other configured
  // values fall back.
  if (!drawable(*device, maskFormat) && maskFormat != 65) {
    System::Log::warn(kPlace, "MaskFormat %d is not usable; using 65", maskFormat);
    maskFormat = 65;
  }
  // Frames are single-sampled whatever MultiSampleCount holds.
  frameSampleDesc = {1, 0};

  // Rasterizer-ordered views stand in as ordered unordered-access writes (blending forced on such pipelines).
  int rovs = device->orderedUnorderedAccess() ? 1 : 0;
  System::Log::info(kPlace, "D3D ROVsSupported : %d", rovs);
  if (!rovs) {
    const std::wstring text = L"D3D ROVs not supported.\n\n一部の機能が正しく動作しない可能性があります";
    System::Log::warn(kPlace, L"%s", text.c_str());
    // The service is made during start-up, before the main window: the box has no owner.
    Platform::ModalPrompt::Message box;
    box.caption = L"Korvane Laystra";
    // The log keeps the untranslated text; only the box shows the translated one.
    box.text = Translate::TranslateService::translate(Translate::TranslateService::Kind::Message, text.c_str());
    box.icon = Platform::ModalPrompt::Icon::Warning;
    Platform::ModalPrompt::show(box);
  }
  // Logging only: the formats chosen above are not changed by these results.
  for (const FormatRow& row : kFormatRows) {
    int supported = (device->checkFormatSupport(row.code) & Gpu::kSupportTexture2D) ? 1 : 0;
    System::Log::info(kPlace, "D3D %s Texture2D Supported : %d", row.name, supported);
  }
}

// The image cache goes first, while the device it was made on still exists; the context pointer is
// cleared before the device that owns it.
Direct3DService::~Direct3DService() {
  stillImages.reset();
  context = nullptr;
  device.reset();
}

// Throws rather than returning null when the service has not been acquired.
Direct3DService& Direct3DService::Get() {
  Direct3DService* service = System::Service<Direct3DService>::get();
  if (!service) throw System::Exception::fromMessage("Media::Direct3DService::Get", "service not acquired.");
  return *service;
}

// The mutex is recursive, so a caller holding this lock can still call the helpers below, which
// lock again.
std::unique_lock<std::recursive_mutex> Direct3DService::lock() { return context->lock(); }

// The viewport covers the whole target with depth 0 to 1; the same holds for the two overloads
// below.
void Direct3DService::setRenderTarget(RenderBuffer& target) {
  auto guard = lock();
  std::shared_ptr<Gpu::RenderTargetView> view = target.createRenderTargetView();
  context->setRenderTargets(1, &view);
  context->setViewport({0, 0, float(target.width), float(target.height), 0, 1});
}

void Direct3DService::setRenderTarget(ResourceBuffer& target) {
  auto guard = lock();
  std::shared_ptr<Gpu::RenderTargetView> view = target.createRenderTargetView();
  context->setRenderTargets(1, &view);
  context->setViewport({0, 0, float(target.width), float(target.height), 0, 1});
}

// One render target, then count views starting at slot 1; a null entry in buffers binds a null
// view in its slot.
void Direct3DService::setRenderTargetAndUnorderedAccess(RenderBuffer& target, uint32_t count,
                                                         ResourceBuffer* const* buffers) {
  auto guard = lock();
  std::shared_ptr<Gpu::RenderTargetView> view = target.createRenderTargetView();
  std::vector<std::shared_ptr<Gpu::UnorderedAccessView>> uavs;
  for (uint32_t i = 0; i < count; ++i) uavs.push_back(buffers[i] ? buffers[i]->createUnorderedAccessView() : nullptr);
  context->setRenderTargetsAndUnorderedAccessViews(1, &view, 1, count, uavs.data());
  context->setViewport({0, 0, float(target.width), float(target.height), 0, 1});
}

// A new vertex buffer is made for every call and lives until the draw has been issued.
void Direct3DService::drawTriangleStrip(const Vertex vertices[3]) {
  VertexBufferCommon temporary;
  VertexBufferCommon::create(temporary, vertices, 3, sizeof(Vertex));
  temporary.topology = Gpu::kTopologyTriangleStrip;
  drawVertexBuffer(temporary);
}

void Direct3DService::drawVertexBuffer(const VertexBufferCommon& buffer) {
  auto guard = lock();
  // Vertex buffer 0 is read from its start with the buffer's own stride.
  uint32_t offset = 0;
  context->setPrimitiveTopology(buffer.topology);
  context->setVertexBuffers(0, 1, &buffer.buffer, &buffer.stride, &offset);
  context->draw(buffer.vertexCount, 0);
}

// A matching slot is set to an all-ones value that no object pointer equals, so the next bind of
// any shader, a reloaded one at the same address included, reaches the context. Only the three
// shader slots are checked; states are held through shared pointers.
void Direct3DService::forgetBinding(const void* object) {
  auto guard = lock();
  for (const void** slot : {&boundVertex_, &boundPixel_, &boundCompute_}) {
    if (*slot == object) *slot = reinterpret_cast<const void*>(~uintptr_t(0));  // matches no object
  }
}

// The six cached pointers in a fixed order (vertex, pixel, compute, blend, rasterizer, sampler 0)
// that the constructor and destructor below must share.
struct SavedBindings {
  std::shared_ptr<Gpu::Context::BoundState> context;
  const void* cache[6];
};

Direct3DService::KeptBindings::KeptBindings(Direct3DService& owner)
    : owner_(owner), saved_(std::make_shared<SavedBindings>()) {
  // The context's state is saved together with the cache so that the two stay consistent after
  // restoration.
  saved_->context = owner.context->saveState();
  const void* cache[6] = {owner.boundVertex_, owner.boundPixel_,      owner.boundCompute_,
                          owner.boundBlend_,  owner.boundRasterizer_, owner.boundSampler0_};
  std::copy(std::begin(cache), std::end(cache), saved_->cache);
}

// contextBinds_ is not restored, so binds made during the kept span still count.
Direct3DService::KeptBindings::~KeptBindings() {
  owner_.context->restoreState(*saved_->context);
  const void* const* cache = saved_->cache;
  owner_.boundVertex_ = cache[0];
  owner_.boundPixel_ = cache[1];
  owner_.boundCompute_ = cache[2];
  owner_.boundBlend_ = cache[3];
  owner_.boundRasterizer_ = cache[4];
  owner_.boundSampler0_ = cache[5];
}

// A null shader is bound like any other and clears the stage; only a change of pointer reaches the
// context and the counter.
void Direct3DService::bindVertexShader(const VertexShader* shader) {
  auto guard = lock();
  if (shader == boundVertex_) return;
  boundVertex_ = shader;
  ++contextBinds_;
  context->setShader(Gpu::ShaderStage::kVertex, shader ? shader->shader : nullptr);
}

void Direct3DService::bindPixelShader(const PixelShader* shader) {
  auto guard = lock();
  if (shader == boundPixel_) return;
  boundPixel_ = shader;
  ++contextBinds_;
  context->setShader(Gpu::ShaderStage::kPixel, shader ? shader->shader : nullptr);
}

void Direct3DService::bindComputeShader(const ComputeShader* shader) {
  auto guard = lock();
  if (shader == boundCompute_) return;
  boundCompute_ = shader;
  ++contextBinds_;
  context->setShader(Gpu::ShaderStage::kCompute, shader ? shader->shader : nullptr);
}

void Direct3DService::bindBlendState(const std::shared_ptr<Gpu::BlendState>& state, const float* blendFactor) {
  auto guard = lock();
  // Example: two calls with the same state and a factor both reach the context; a second call with
  // the same state and no factor is skipped. The sample mask is always all ones.
  if (state.get() == boundBlend_ && !blendFactor) return;
  boundBlend_ = state.get();
  ++contextBinds_;
  context->setBlendState(state, blendFactor, 0xffffffff);
}

void Direct3DService::bindRasterizerState(const std::shared_ptr<Gpu::RasterizerState>& state) {
  auto guard = lock();
  if (state.get() == boundRasterizer_) return;
  boundRasterizer_ = state.get();
  ++contextBinds_;
  context->setRasterizerState(state);
}

void Direct3DService::bindPixelSampler0(const std::shared_ptr<Gpu::SamplerState>& sampler) {
  auto guard = lock();
  if (sampler.get() == boundSampler0_) return;
  boundSampler0_ = sampler.get();
  ++contextBinds_;
  // Only sampler slot 0 of the pixel stage is cached; other slots go to the context directly.
  context->setSamplers(Gpu::ShaderStage::kPixel, 0, 1, &sampler);
}

}  // namespace Media
