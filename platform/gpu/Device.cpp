/*
 * Creates the layer's GPU objects on top of a shared DeviceCore: textures and their views,
 * buffers, shaders, and blend, rasterizer and sampler states. Device::create builds the core
 * first, copies adapter facts from it, then builds the immediate Context, which createTexture2D
 * later calls to set up each new texture's contents. A texture reuses pooled objects from the
 * core's TexturePool when one matches its description; otherwise createObjects makes a
 * host-visible staging buffer for CPU-read textures, or a device-local image plus a second RGBA8
 * image for packed 4:2:2 formats. The three state kinds share one mutex and lists of weak
 * pointers, so equal live descriptions give one object. Creation failures come back as a Result,
 * and exceptions from the context are turned into kFail.
 */
#include "platform/gpu/Device.h"

#include <cstdlib>
#include <cstring>

#include "platform/gpu/BlendState.h"
#include "platform/gpu/Buffer.h"
#include "platform/gpu/Context.h"
#include "platform/gpu/DeviceCore.h"
#include "platform/gpu/Handle.h"
#include "platform/gpu/RasterizerState.h"
#include "platform/gpu/RenderTargetView.h"
#include "platform/gpu/SamplerState.h"
#include "platform/gpu/Shader.h"
#include "platform/gpu/ShaderNames.h"
#include "platform/gpu/ShaderResourceView.h"
#include "platform/gpu/SpirvModule.h"
#include "platform/gpu/TextureNative.h"
#include "platform/gpu/TexturePool.h"
#include "platform/gpu/UnorderedAccessView.h"
#include "platform/gpu/VulkanResult.h"
#include "system/Log.h"

namespace Gpu {
namespace {

// Largest width or height createTexture2D accepts; a larger side is rejected with kInvalidArgument
// before any Vulkan call.
constexpr uint32_t kMaxSide = 16384;

// Makes a single-mip, single-layer 2D image with optimal tiling and binds it to its own
// device-local allocation. samples is cast straight to VkSampleCountFlagBits, whose bit values
// equal the counts, so it must be a power of two such as 1 or 4.
Result createImage(DeviceCore& core, VkFormat format, uint32_t width, uint32_t height, uint32_t samples,
                   VkImageUsageFlags usage, VkImage* image, VkDeviceMemory* memory, VkDeviceSize* bytes,
                   const char* place) {
  VkImageCreateInfo info{VK_STRUCTURE_TYPE_IMAGE_CREATE_INFO};
  info.imageType = VK_IMAGE_TYPE_2D;
  info.format = format;
  info.extent = {width, height, 1};
  info.mipLevels = 1;
  info.arrayLayers = 1;
  info.samples = static_cast<VkSampleCountFlagBits>(samples);
  info.tiling = VK_IMAGE_TILING_OPTIMAL;
  info.usage = usage;
  info.initialLayout = VK_IMAGE_LAYOUT_UNDEFINED;
  if (Result r = report(vkCreateImage(core.device, &info, nullptr, image), "vkCreateImage", place); failed(r)) return r;
  VkMemoryRequirements req;
  // The driver's size requirement, which can exceed width times height times texel size, is added
  // rather than assigned, so createObjects can total both images of a packed texture in
  // native.bytes.
  vkGetImageMemoryRequirements(core.device, *image, &req);
  *bytes += req.size;
  Result r = core.allocate(req, VK_MEMORY_PROPERTY_DEVICE_LOCAL_BIT, 0, memory);
  // Binding happens only after a successful allocation; offset 0 because the image has the whole
  // allocation to itself.
  if (!failed(r)) r = report(vkBindImageMemory(core.device, *image, *memory, 0), "vkBindImageMemory", place);
  return r;
}

// One colour view over mip 0 and layer 0 with the given swizzle; shared by the shader-resource,
// render-target and unordered-access views and by the internal views of packed textures.
Result createView(DeviceCore& core, VkImage image, VkFormat format, VkComponentMapping swizzle, VkImageView* out,
                  const char* place) {
  VkImageViewCreateInfo info{VK_STRUCTURE_TYPE_IMAGE_VIEW_CREATE_INFO};
  info.image = image;
  info.viewType = VK_IMAGE_VIEW_TYPE_2D;
  info.format = format;
  info.components = swizzle;
  info.subresourceRange = {VK_IMAGE_ASPECT_COLOR_BIT, 0, 1, 0, 1};
  return report(vkCreateImageView(core.device, &info, nullptr, out), "vkCreateImageView", place);
}

constexpr VkComponentMapping kIdentity = {VK_COMPONENT_SWIZZLE_IDENTITY, VK_COMPONENT_SWIZZLE_IDENTITY,
                                          VK_COMPONENT_SWIZZLE_IDENTITY, VK_COMPONENT_SWIZZLE_IDENTITY};

// Unknown address-mode values fall back to clamp-to-edge rather than failing sampler creation.
VkSamplerAddressMode addressMode(uint8_t mode) {
  switch (mode) {
    case kAddressWrap: return VK_SAMPLER_ADDRESS_MODE_REPEAT;
    case kAddressMirror: return VK_SAMPLER_ADDRESS_MODE_MIRRORED_REPEAT;
    case kAddressClamp: return VK_SAMPLER_ADDRESS_MODE_CLAMP_TO_EDGE;
    case kAddressBorder: return VK_SAMPLER_ADDRESS_MODE_CLAMP_TO_BORDER;
    case kAddressMirrorOnce: return VK_SAMPLER_ADDRESS_MODE_MIRROR_CLAMP_TO_EDGE;
    default: return VK_SAMPLER_ADDRESS_MODE_CLAMP_TO_EDGE;
  }
}

// Vulkan has three fixed border colours; the nearest one stands in for Direct3D's free colour.
VkBorderColor borderColor(const float c[4]) {
  // Alpha below 0.5 picks transparent black; otherwise the RGB sum decides, so (0.6, 0.6, 0.6, 1)
  // sums to 1.8 and gives opaque white, while (0.2, 0.3, 0.4, 1) sums to 0.9 and gives opaque
  // black.
  if (c[3] < 0.5f) return VK_BORDER_COLOR_FLOAT_TRANSPARENT_BLACK;
  return c[0] + c[1] + c[2] < 1.5f ? VK_BORDER_COLOR_FLOAT_OPAQUE_BLACK : VK_BORDER_COLOR_FLOAT_OPAQUE_WHITE;
}

// Finds or makes a state object under the mutex: it prunes expired entries, returns a live object
// whose desc() compares equal, and otherwise calls make and records the result. Holding the lock
// across make keeps two threads asking for one description from creating two objects; the list
// holds weak pointers only, so a state dies when its last user drops it.
template <class T, class D, class Make>
Result dedupe(std::mutex& mutex, std::vector<std::weak_ptr<T>>& list, const D& desc, std::shared_ptr<T>* out,
              Make make) {
  std::lock_guard<std::mutex> lock(mutex);
  // Pruning on every call keeps the linear search below over live objects only.
  std::erase_if(list, [](const std::weak_ptr<T>& w) { return w.expired(); });
  for (auto& w : list) {
    if (auto s = w.lock(); s && s->desc() == desc) {
      *out = s;
      return kOk;
    }
  }
  Result r = make(out);
  // Only successful creations are recorded, so a failed description is tried afresh on the next
  // call.
  if (!failed(r)) list.push_back(*out);
  return r;
}

// The image (or the staging buffer) of a new texture and, for packed 4:2:2, its expanded image and views.
Result createObjects(Texture2D::Native& native, const Texture2DDesc& desc, uint32_t samples, bool packed) {
  constexpr const char* place = "Gpu::Device::createTexture2D";
  DeviceCore& core = *native.core;
  const FormatInfo* info = native.format;
  if (desc.cpuRead) {
    // Rows are padded to a multiple of 256 bytes: a storage width of 100 texels at 4 bytes each is
    // 400 bytes, rounded up to 512.
    native.rowPitch = (native.storageWidth * info->bytesPerTexel + 255) / 256 * 256;
    native.bytes = VkDeviceSize(native.rowPitch) * desc.height;
    // A CPU-read texture has no image at all, only a mapped, host-visible buffer that is a
    // transfer destination; its pointer lands in native.mapped.
    return core.createBuffer(native.bytes, VK_BUFFER_USAGE_TRANSFER_DST_BIT, true, &native.buffer,
                             &native.bufferMemory, &native.mapped);
  }
  VkImageUsageFlags usage = VK_IMAGE_USAGE_TRANSFER_SRC_BIT | VK_IMAGE_USAGE_TRANSFER_DST_BIT;
  // A packed image gets sampled usage whatever its bind flags, because packedView is created over
  // it further down.
  if ((desc.bindFlags & kBindShaderResource) || packed) usage |= VK_IMAGE_USAGE_SAMPLED_BIT;
  if (desc.bindFlags & kBindRenderTarget) usage |= VK_IMAGE_USAGE_COLOR_ATTACHMENT_BIT;
  if (desc.bindFlags & kBindUnorderedAccess) usage |= VK_IMAGE_USAGE_STORAGE_BIT;
  Result r = createImage(core, info->vkFormat, native.storageWidth, desc.height, samples, usage, &native.image,
                         &native.memory, &native.bytes, place);
  // A non-packed texture is finished after its one image.
  if (failed(r) || !packed) return r;
  // The expanded image has the full pixel width, a single sample and RGBA8 texels; its size is
  // added to native.bytes as well.
  r = createImage(core, VK_FORMAT_R8G8B8A8_UNORM, desc.width, desc.height, 1,
                  VK_IMAGE_USAGE_SAMPLED_BIT | VK_IMAGE_USAGE_STORAGE_BIT | VK_IMAGE_USAGE_TRANSFER_SRC_BIT,
                  &native.expanded, &native.expandedMemory, &native.bytes, place);
  if (!failed(r)) r = createView(core, native.image, info->vkFormat, kIdentity, &native.packedView, place);
  if (!failed(r)) {
    r = createView(core, native.expanded, VK_FORMAT_R8G8B8A8_UNORM, kIdentity, &native.expandedStorageView, place);
  }
  // Set even when a view creation above failed; it marks the expanded image as not yet matching
  // the packed bytes.
  native.expandedStale = true;
  return r;
}

}  // namespace

DeviceOptions Device::defaultOptions() {
  DeviceOptions options;
  const char* validation = std::getenv("KV_GPU_VALIDATION");
  // Any non-empty value other than "0" turns validation on: "1" or "yes" enables it, "0" or an
  // empty value leaves it off.
  options.validation = validation && std::strcmp(validation, "0") != 0 && *validation != 0;
  return options;
}

// The order is fixed: the core must exist before the adapter facts are read from it and before the
// Context, which takes the shared core. The constructor is private, so make_shared cannot be used
// here.
Result Device::create(const DeviceOptions& options, std::shared_ptr<Device>* out) {
  std::shared_ptr<Device> device(new Device());
  if (Result r = DeviceCore::create(options, &device->core_); failed(r)) return r;
  DeviceCore& core = *device->core_;
  device->adapter_.name = core.properties.deviceName;
  device->adapter_.driver = std::string(core.driver.driverName) + " " + core.driver.driverInfo;
  // Only a CPU-type Vulkan device counts as not hardware; virtual and unknown types count as
  // hardware.
  device->adapter_.hardware = core.properties.deviceType != VK_PHYSICAL_DEVICE_TYPE_CPU;
  device->adapter_.apiVersion = core.properties.apiVersion;
  System::Log::info("Gpu::Device::create", "using \"%s\" (%s)", device->adapter_.name.c_str(),
                    device->adapter_.driver.c_str());
  try {
    device->context_ = std::make_unique<Context>(device->core_);
  } catch (const std::exception&) {
    // The half-built device is released here with its core when the local shared_ptr goes out of
    // scope.
    return kFail;
  }
  *out = std::move(device);
  return kOk;
}

// Lets the context finish its submitted work before destroying it; a destructor must not throw, so
// any exception is swallowed.
Device::~Device() {
  if (context_) {
    try {
      context_->finish();
    } catch (const std::exception&) {
      // already logged by the exception builder; the device is going away regardless
    }
  }
  // Resetting in the body destroys the context while core_ is still held by this object.
  context_.reset();
}

Result Device::createTexture2D(const Texture2DDesc& desc, const SubresourceData* initial,
                               std::shared_ptr<Texture2D>* out) {
  constexpr const char* place = "Gpu::Device::createTexture2D";
  DeviceCore& core = *core_;
  const FormatInfo* info = formatInfo(desc.format);
  if (!info || desc.width == 0 || desc.height == 0 || desc.width > kMaxSide || desc.height > kMaxSide) {
    System::Log::warn(place, "invalid texture %ux%u format %d", desc.width, desc.height, desc.format);
    return kInvalidArgument;
  }
  // A sample count of 0 is read as 1.
  uint32_t samples = desc.sample.count == 0 ? 1 : desc.sample.count;
  VkFormatFeatureFlags features = core.optimalFeatures(info->vkFormat);
  bool packed = info->emulation == Emulation::kPacked422;
  // Rejection rules: a multisampled texture needs a quality level and may not be a shader
  // resource, an unordered-access view, have initial data or be CPU-read; a packed format may be
  // neither render target nor unordered-access view; each bind flag needs the matching
  // optimal-tiling feature; a CPU-read texture takes no bind flags. For example, 4 samples with
  // kBindShaderResource is refused.
  bool invalid = (samples != 1 && (checkMultisampleQualityLevels(desc.format, samples) == 0 ||
                                   (desc.bindFlags & (kBindShaderResource | kBindUnorderedAccess)) ||
                                   (initial && initial->data) || desc.cpuRead)) ||
                 (packed && (desc.bindFlags & (kBindRenderTarget | kBindUnorderedAccess))) ||
                 ((desc.bindFlags & kBindShaderResource) && !(features & VK_FORMAT_FEATURE_SAMPLED_IMAGE_BIT)) ||
                 ((desc.bindFlags & kBindRenderTarget) && !(features & VK_FORMAT_FEATURE_COLOR_ATTACHMENT_BIT)) ||
                 ((desc.bindFlags & kBindUnorderedAccess) && !(features & VK_FORMAT_FEATURE_STORAGE_IMAGE_BIT)) ||
                 (desc.cpuRead && desc.bindFlags != 0);
  if (invalid) {
    System::Log::warn(place, "texture format %d with bind flags 0x%x and %u samples is not supported", desc.format,
                      desc.bindFlags, samples);
    return kInvalidArgument;
  }

  // The pool returns a native object for this description or null; a reused one keeps its format,
  // images and memory, and only the core reference and stale flag are set again.
  std::unique_ptr<Texture2D::Native> native = core.texturePool->take(desc);
  Result r = kOk;
  if (native) {
    native->core = core_;
    native->expandedStale = packed;  // new bytes will come
  } else {
    native = std::make_unique<Texture2D::Native>();
    native->core = core_;
    native->format = info;
    // Packed 4:2:2 storage holds two pixels per texel, so the width is halved rounding up: 1920
    // becomes 960 and 5 becomes 3.
    native->storageWidth = packed ? (desc.width + 1) / 2 : desc.width;
    r = createObjects(*native, desc, samples, packed);
    // Only freshly made objects are counted, using the bytes createImage or the staging buffer
    // added up.
    if (!failed(r)) core.texturePool->countMade(native->bytes);
  }
  if (failed(r)) return r;
  // A texture gets a new id from the core even when its native objects came from the pool.
  auto texture = std::make_shared<Texture2D>(desc, core.nextId(), std::move(native));
  try {
    // initializeTexture receives initial as given, which may be null; if it throws, the texture is
    // dropped and kFail returned.
    context_->initializeTexture(texture, initial);
  } catch (const std::exception&) {
    return kFail;
  }
  *out = std::move(texture);
  return kOk;
}

uint64_t Device::keptTextureBytes() const { return core_->texturePool->keptBytes(); }

uint64_t Device::askedTextureBytes() const { return core_->texturePool->askedBytes(); }

// Passes the byte limit to the pool, which trims itself to at most keep bytes.
void Device::trimTexturePool(uint64_t keep) { core_->texturePool->trim(keep); }

Result Device::createShaderResourceView(const std::shared_ptr<Texture2D>& texture,
                                        std::shared_ptr<ShaderResourceView>* out) {
  constexpr const char* place = "Gpu::Device::createShaderResourceView";
  if (!texture || !(texture->desc().bindFlags & kBindShaderResource)) return kInvalidArgument;
  Texture2D::Native& n = texture->native();
  VkComponentMapping swizzle = kIdentity;
  VkImage image = n.image;
  VkFormat format = n.format->vkFormat;
  // Emulated formats need a different view: alpha-only formats read their single channel into
  // alpha with RGB zero, so a stored 0.7 reads as (0, 0, 0, 0.7); no-alpha formats read alpha as
  // one; packed formats are read through the expanded RGBA8 image rather than the stored one.
  switch (n.format->emulation) {
    case Emulation::kAlphaOnly:
      swizzle = {VK_COMPONENT_SWIZZLE_ZERO, VK_COMPONENT_SWIZZLE_ZERO, VK_COMPONENT_SWIZZLE_ZERO, VK_COMPONENT_SWIZZLE_R};
      break;
    case Emulation::kNoAlpha:
      swizzle.a = VK_COMPONENT_SWIZZLE_ONE;
      break;
    case Emulation::kPacked422:
      image = n.expanded;
      format = VK_FORMAT_R8G8B8A8_UNORM;
      break;
    default:
      break;
  }
  VkImageView view = VK_NULL_HANDLE;
  if (Result r = createView(*core_, image, format, swizzle, &view, place); failed(r)) return r;
  *out = std::make_shared<ShaderResourceView>(texture, toHandle(view), core_->nextId());
  return kOk;
}

Result Device::createRenderTargetView(const std::shared_ptr<Texture2D>& texture,
                                      std::shared_ptr<RenderTargetView>* out) {
  // The view uses the stored image and format directly; createTexture2D already refuses render
  // targets in packed formats, so no emulation case applies.
  if (!texture || !(texture->desc().bindFlags & kBindRenderTarget)) return kInvalidArgument;
  Texture2D::Native& n = texture->native();
  VkImageView view = VK_NULL_HANDLE;
  if (Result r = createView(*core_, n.image, n.format->vkFormat, kIdentity, &view, "Gpu::Device::createRenderTargetView");
      failed(r)) {
    return r;
  }
  *out = std::make_shared<RenderTargetView>(texture, toHandle(view), core_->nextId());
  return kOk;
}

Result Device::createUnorderedAccessView(const std::shared_ptr<Texture2D>& texture,
                                         std::shared_ptr<UnorderedAccessView>* out) {
  // As for render targets, packed formats cannot reach here because createTexture2D refuses
  // unordered access for them.
  if (!texture || !(texture->desc().bindFlags & kBindUnorderedAccess)) return kInvalidArgument;
  Texture2D::Native& n = texture->native();
  VkImageView view = VK_NULL_HANDLE;
  if (Result r = createView(*core_, n.image, n.format->vkFormat, kIdentity, &view,
                            "Gpu::Device::createUnorderedAccessView");
      failed(r)) {
    return r;
  }
  *out = std::make_shared<UnorderedAccessView>(texture, toHandle(view), core_->nextId());
  return kOk;
}

Result Device::createBuffer(const BufferDesc& desc, const void* initial, std::shared_ptr<Buffer>* out) {
  // Zero-byte buffers are refused; a constant buffer must also be a multiple of 16 bytes and at
  // most 65536, so 100 bytes fails (remainder 4) while 112 passes. No Vulkan object is made here.
  if (desc.byteWidth == 0 || ((desc.bindFlags & kBindConstantBuffer) && (desc.byteWidth > 65536 || desc.byteWidth % 16))) {
    System::Log::warn("Gpu::Device::createBuffer", "invalid buffer of %u bytes, bind flags 0x%x", desc.byteWidth,
                      desc.bindFlags);
    return kInvalidArgument;
  }
  *out = std::make_shared<Buffer>(desc, core_->nextId(), initial);
  return kOk;
}

// Parses and reflects the module, checks its stage, strips semantic decorations and, for vertex
// shaders, moves every binding by kVertexBindingOffset; the rewritten words are what the Shader
// keeps.
Result Device::createShader(ShaderStage stage, const uint32_t* spirv, size_t words, std::shared_ptr<Shader>* out,
                            const std::vector<InputElement>& inputLayout) {
  constexpr const char* place = "Gpu::Device::createShader";
  SpirvModule module;
  if (!module.parse(spirv, words)) {
    System::Log::warn(place, "not a SPIR-V module");
    return kInvalidArgument;
  }
  ShaderReflection reflection = module.reflect();
  if (reflection.stage != stage) {
    System::Log::warn(place, "the module's entry point is of another stage");
    return kInvalidArgument;
  }
  module.stripSemanticDecorations();
  if (stage == ShaderStage::kVertex) {
    module.shiftBindings(kVertexBindingOffset);
    // The reflection is shifted by the same offset so it keeps matching the rewritten module.
    for (ShaderBinding& b : reflection.bindings) b.binding += kVertexBindingOffset;
  }
  std::vector<uint32_t> code = module.words();
  // Let the driver check the module now, as Direct3D checks bytecode at creation.
  VkShaderModuleCreateInfo info{VK_STRUCTURE_TYPE_SHADER_MODULE_CREATE_INFO};
  info.codeSize = code.size() * sizeof(uint32_t);
  info.pCode = code.data();
  VkShaderModule check = VK_NULL_HANDLE;
  if (Result r = report(vkCreateShaderModule(core_->device, &info, nullptr, &check), "vkCreateShaderModule", place);
      failed(r)) {
    return r;
  }
  // The check module is only for the driver's validation; the Shader stores the words, not this
  // handle.
  vkDestroyShaderModule(core_->device, check, nullptr);
  *out = std::make_shared<Shader>(core_, core_->nextId(), std::move(reflection), std::move(code), inputLayout,
                                  ShaderNames::find(spirv));
  return kOk;
}

Result Device::createBlendState(const BlendDesc& desc, std::shared_ptr<BlendState>* out) {
  // Blend and rasterizer states make no Vulkan object here, so their make step cannot fail.
  return dedupe(core_->stateMutex, core_->blendStates, desc, out, [&](std::shared_ptr<BlendState>* o) {
    *o = std::make_shared<BlendState>(desc, core_->nextId());
    return kOk;
  });
}

Result Device::createRasterizerState(const RasterizerDesc& desc, std::shared_ptr<RasterizerState>* out) {
  return dedupe(core_->stateMutex, core_->rasterizerStates, desc, out, [&](std::shared_ptr<RasterizerState>* o) {
    *o = std::make_shared<RasterizerState>(desc, core_->nextId());
    return kOk;
  });
}

Result Device::createSamplerState(const SamplerDesc& desc, std::shared_ptr<SamplerState>* out) {
  return dedupe(core_->stateMutex, core_->samplerStates, desc, out, [&](std::shared_ptr<SamplerState>* o) {
    // Filter bits: 0x1 linear mip, 0x4 linear magnification, 0x10 linear minification, 0x40 anisotropic.
    VkSamplerCreateInfo info{VK_STRUCTURE_TYPE_SAMPLER_CREATE_INFO};
    // Anisotropic filtering forces linear magnification, minification and mip filtering; without
    // it, filter 0x14 gives linear magnification and minification with nearest mip selection.
    bool anisotropic = (desc.filter & 0x40) != 0;
    info.magFilter = (desc.filter & 0x4) || anisotropic ? VK_FILTER_LINEAR : VK_FILTER_NEAREST;
    info.minFilter = (desc.filter & 0x10) || anisotropic ? VK_FILTER_LINEAR : VK_FILTER_NEAREST;
    info.mipmapMode = (desc.filter & 0x1) || anisotropic ? VK_SAMPLER_MIPMAP_MODE_LINEAR : VK_SAMPLER_MIPMAP_MODE_NEAREST;
    info.addressModeU = addressMode(desc.addressU);
    info.addressModeV = addressMode(desc.addressV);
    info.addressModeW = addressMode(desc.addressW);
    info.mipLodBias = desc.mipLodBias;
    // Anisotropy is enabled only when the device feature was enabled at creation; a maxAnisotropy
    // of 0 is read as 1.
    info.anisotropyEnable = anisotropic && core_->samplerAnisotropy;
    info.maxAnisotropy = info.anisotropyEnable ? static_cast<float>(desc.maxAnisotropy ? desc.maxAnisotropy : 1) : 1.0f;
    info.minLod = desc.minLod;
    info.maxLod = desc.maxLod;
    info.borderColor = borderColor(desc.borderColor);
    VkSampler sampler = VK_NULL_HANDLE;
    Result r = report(vkCreateSampler(core_->device, &info, nullptr, &sampler), "vkCreateSampler",
                      "Gpu::Device::createSamplerState");
    // The SamplerState is made only when vkCreateSampler succeeded, so a failed sampler is never
    // recorded by dedupe.
    if (!failed(r)) *o = std::make_shared<SamplerState>(core_, desc, core_->nextId(), toHandle(sampler));
    return r;
  });
}

// Maps the format's optimal-tiling features onto FormatSupport bits; unknown formats report 0.
uint32_t Device::checkFormatSupport(int format) const {
  const FormatInfo* info = formatInfo(format);
  if (!info) return 0;
  VkFormatFeatureFlags f = core_->optimalFeatures(info->vkFormat);
  uint32_t bits = 0;
  if (f & VK_FORMAT_FEATURE_SAMPLED_IMAGE_BIT) bits |= kSupportTexture2D | kSupportShaderLoad;
  if (f & VK_FORMAT_FEATURE_SAMPLED_IMAGE_FILTER_LINEAR_BIT) bits |= kSupportShaderSample;
  // Packed 4:2:2 formats stop after the sampling bits, matching createTexture2D's refusal of them
  // as render targets or unordered-access views.
  if (info->emulation == Emulation::kPacked422) return bits;
  if (f & VK_FORMAT_FEATURE_COLOR_ATTACHMENT_BIT) {
    bits |= kSupportRenderTarget;
    // Multisample support is claimed only when the device's colour sample counts include 4.
    if (core_->colorSampleCounts() & VK_SAMPLE_COUNT_4_BIT) bits |= kSupportMultisampleRenderTarget | kSupportMultisampleResolve;
  }
  if (f & VK_FORMAT_FEATURE_COLOR_ATTACHMENT_BLEND_BIT) bits |= kSupportBlendable;
  if (f & VK_FORMAT_FEATURE_STORAGE_IMAGE_BIT) bits |= kSupportTypedUnorderedAccessView;
  return bits;
}

uint32_t Device::checkMultisampleQualityLevels(int format, uint32_t sampleCount) const {
  const FormatInfo* info = formatInfo(format);
  // Unknown and packed formats report 0, and a single sample always reports 1.
  if (!info || info->emulation == Emulation::kPacked422) return 0;
  if (sampleCount == 1) return 1;
  if (!(core_->optimalFeatures(info->vkFormat) & VK_FORMAT_FEATURE_COLOR_ATTACHMENT_BIT)) return 0;
  VkImageFormatProperties props;
  if (vkGetPhysicalDeviceImageFormatProperties(core_->physical, info->vkFormat, VK_IMAGE_TYPE_2D,
                                               VK_IMAGE_TILING_OPTIMAL,
                                               VK_IMAGE_USAGE_COLOR_ATTACHMENT_BIT | VK_IMAGE_USAGE_TRANSFER_SRC_BIT |
                                                   VK_IMAGE_USAGE_TRANSFER_DST_BIT,
                                               0, &props) != VK_SUCCESS) {
    return 0;
  }
  // The count must be both allowed by the device and a power of two: with sampleCounts 0b0101, 4
  // gives 1, while 3 gives 0 because 3 & 2 is not zero even though 3 & 0b0101 is.
  return (props.sampleCounts & sampleCount) && (sampleCount & (sampleCount - 1)) == 0 ? 1 : 0;
}

// True when either the software driver's forced blending or enabled pixel interlock orders the
// fragments.
bool Device::orderedUnorderedAccess() const { return core_->orderedByBlending || core_->pixelInterlock; }

// Reads the atomic counter that the validation callback increments.
int Device::validationMessageCount() const { return core_->validationMessages.load(); }

}  // namespace Gpu
