/*
 * Creates Vulkan graphics and compute pipelines and caches them, keyed by byte strings built from
 * their descriptions. It also keeps push-descriptor layouts, which are shared by every pipeline
 * with the same set of bindings. graphics and compute build a key, look it up under mutex_, and on
 * a miss get a layout from layoutFor. They then patch the shader's SPIR-V, create short-lived
 * shader modules, create the pipeline and store it. The returned references point to objects owned
 * by unique_ptr, so they stay valid as more entries are added. A pipeline is removed only by
 * forget or the destructor; layouts live until the destructor.
 */
#include "platform/gpu/PipelineCache.h"

#include <cstring>

#include "platform/gpu/DeviceCore.h"
#include "platform/gpu/FormatTable.h"
#include "platform/gpu/Shader.h"
#include "platform/gpu/SpirvModule.h"
#include "platform/gpu/VulkanResult.h"
#include "system/Exception.h"

namespace Gpu {
namespace {

// Keys are built from the raw bytes of each value, so two descriptions match only when every field
// that was appended is byte-equal. Which fields are appended, and in what order, decides which
// pipelines count as different.
template <class T>
void put(std::string& key, const T& value) {
  key.append(reinterpret_cast<const char*>(&value), sizeof(T));
}

// Codes that match no case become ONE.
VkBlendFactor blendFactor(uint8_t b) {
  switch (b) {
    case kBlendZero: return VK_BLEND_FACTOR_ZERO;
    case kBlendOne: return VK_BLEND_FACTOR_ONE;
    case kBlendSrcColor: return VK_BLEND_FACTOR_SRC_COLOR;
    case kBlendInvSrcColor: return VK_BLEND_FACTOR_ONE_MINUS_SRC_COLOR;
    case kBlendSrcAlpha: return VK_BLEND_FACTOR_SRC_ALPHA;
    case kBlendInvSrcAlpha: return VK_BLEND_FACTOR_ONE_MINUS_SRC_ALPHA;
    case kBlendDestAlpha: return VK_BLEND_FACTOR_DST_ALPHA;
    case kBlendInvDestAlpha: return VK_BLEND_FACTOR_ONE_MINUS_DST_ALPHA;
    case kBlendDestColor: return VK_BLEND_FACTOR_DST_COLOR;
    case kBlendInvDestColor: return VK_BLEND_FACTOR_ONE_MINUS_DST_COLOR;
    case kBlendSrcAlphaSat: return VK_BLEND_FACTOR_SRC_ALPHA_SATURATE;
    case kBlendFactor: return VK_BLEND_FACTOR_CONSTANT_COLOR;
    case kBlendInvFactor: return VK_BLEND_FACTOR_ONE_MINUS_CONSTANT_COLOR;
    case kBlendSrc1Color: return VK_BLEND_FACTOR_SRC1_COLOR;
    case kBlendInvSrc1Color: return VK_BLEND_FACTOR_ONE_MINUS_SRC1_COLOR;
    case kBlendSrc1Alpha: return VK_BLEND_FACTOR_SRC1_ALPHA;
    case kBlendInvSrc1Alpha: return VK_BLEND_FACTOR_ONE_MINUS_SRC1_ALPHA;
    default: return VK_BLEND_FACTOR_ONE;
  }
}

// On a single-channel image that stands in for A8, the colour equation does the alpha equation's work:
// destination alpha is the stored value, i.e. the destination colour.
uint8_t alphaOnlyFactor(uint8_t b) {
  // For example, DestAlpha becomes DestColor. Source alpha factors are left unchanged, because the
  // pixel shader's alpha is broadcast into the output for A8 targets.
  switch (b) {
    case kBlendDestAlpha: return kBlendDestColor;
    case kBlendInvDestAlpha: return kBlendInvDestColor;
    default: return b;
  }
}

// Unknown operations become ADD.
VkBlendOp blendOp(uint8_t op) {
  switch (op) {
    case kOpAdd: return VK_BLEND_OP_ADD;
    case kOpSubtract: return VK_BLEND_OP_SUBTRACT;
    case kOpRevSubtract: return VK_BLEND_OP_REVERSE_SUBTRACT;
    case kOpMin: return VK_BLEND_OP_MIN;
    case kOpMax: return VK_BLEND_OP_MAX;
    default: return VK_BLEND_OP_ADD;
  }
}

// Unknown topologies become a triangle list.
VkPrimitiveTopology topology(Topology t) {
  switch (t) {
    case kTopologyPointList: return VK_PRIMITIVE_TOPOLOGY_POINT_LIST;
    case kTopologyLineList: return VK_PRIMITIVE_TOPOLOGY_LINE_LIST;
    case kTopologyLineStrip: return VK_PRIMITIVE_TOPOLOGY_LINE_STRIP;
    case kTopologyTriangleList: return VK_PRIMITIVE_TOPOLOGY_TRIANGLE_LIST;
    case kTopologyTriangleStrip: return VK_PRIMITIVE_TOPOLOGY_TRIANGLE_STRIP;
    default: return VK_PRIMITIVE_TOPOLOGY_TRIANGLE_LIST;
  }
}

// Unknown cull codes become no culling.
VkCullModeFlags cullMode(uint8_t c) {
  switch (c) {
    case kCullNone: return VK_CULL_MODE_NONE;
    case kCullFront: return VK_CULL_MODE_FRONT_BIT;
    case kCullBack: return VK_CULL_MODE_BACK_BIT;
    default: return VK_CULL_MODE_NONE;
  }
}

// This assumes the four second-source codes are contiguous, from Src1Color through InvSrc1Alpha. A
// target with blending disabled never counts, whatever its factors.
bool usesSecondSource(const RenderTargetBlendDesc& t) {
  auto src1 = [](uint8_t b) { return b >= kBlendSrc1Color && b <= kBlendInvSrc1Alpha; };
  return t.blendEnable && (src1(t.srcBlend) || src1(t.destBlend) || src1(t.srcBlendAlpha) || src1(t.destBlendAlpha));
}

// Sets the storage image formats of a shader to those of the bound views; a view the shader reads must have a
// format that SPIR-V can name.
void patchStorageFormats(SpirvModule& module, const Shader& shader, const int uavFormats[kUnorderedAccessSlots],
                         const char* place) {
  // Only storage images at or above the unordered-access base are patched, at slot = binding -
  // base. A slot that is out of range, has nothing bound (format 0) or has an unknown format keeps
  // the shader's declared format. Because the code is patched this way, uavFormats are part of
  // both pipeline keys.
  for (const ShaderBinding& b : shader.reflection().bindings) {
    if (b.kind != BindingKind::kStorageImage || b.binding < kUnorderedAccessBindingBase) continue;
    uint32_t slot = b.binding - kUnorderedAccessBindingBase;
    if (slot >= kUnorderedAccessSlots || uavFormats[slot] == 0) continue;
    const FormatInfo* info = formatInfo(uavFormats[slot]);
    if (!info) continue;
    if (info->spirvFormat == 0 && b.read) {
      throw System::Exception::fromFormat(place, "unordered-access view cannot be read.", L"u%u dxgi format = %d",
                                          slot, uavFormats[slot]);
    }
    module.setStorageImageFormat(b.binding, info->spirvFormat);
  }
}

}  // namespace

// Every pipeline creation goes through this one cache, and the destructor frees it only if it is
// non-null.
PipelineCache::PipelineCache(DeviceCore& core) : core_(core) {
  VkPipelineCacheCreateInfo info{VK_STRUCTURE_TYPE_PIPELINE_CACHE_CREATE_INFO};
  vkCreatePipelineCache(core_.device, &info, nullptr, &cache_);
}

// Pipelines are destroyed before the layouts they were created with; each pipeline's slots pointer
// points into a Layout.
PipelineCache::~PipelineCache() {
  for (auto& [key, p] : pipelines_) vkDestroyPipeline(core_.device, p->pipeline, nullptr);
  for (auto& [key, l] : layouts_) {
    vkDestroyPipelineLayout(core_.device, l->layout, nullptr);
    vkDestroyDescriptorSetLayout(core_.device, l->setLayout, nullptr);
  }
  if (cache_) vkDestroyPipelineCache(core_.device, cache_, nullptr);
}

// Removes every pipeline that uses the shader in either stage. Layouts stay, since they depend
// only on the bindings.
void PipelineCache::forget(uint64_t shaderId) {
  std::lock_guard<std::mutex> lock(mutex_);
  for (auto it = pipelines_.begin(); it != pipelines_.end();) {
    if (it->second->shaderIds[0] == shaderId || it->second->shaderIds[1] == shaderId) {
      vkDestroyPipeline(core_.device, it->second->pipeline, nullptr);
      it = pipelines_.erase(it);
    } else {
      ++it;
    }
  }
}

// Merges both shaders' bindings by binding number. A number used by both stages gets both stage
// bits and keeps the first shader's type. For example, a vertex uniform buffer at 0 plus a pixel
// uniform buffer at 0 and a sampled image at 1 give {0: uniform, vertex|fragment} and {1: sampled,
// fragment}. It is called only with mutex_ held, and layouts_ has no lock of its own.
const PipelineCache::Layout& PipelineCache::layoutFor(const Shader* a, const Shader* b, const char* place) {
  std::map<uint32_t, DescriptorSlot> slots;
  for (const Shader* s : {a, b}) {
    if (!s) continue;
    // Any stage other than vertex or pixel is treated as compute.
    VkShaderStageFlags stage = s->stage() == ShaderStage::kVertex  ? VK_SHADER_STAGE_VERTEX_BIT
                               : s->stage() == ShaderStage::kPixel ? VK_SHADER_STAGE_FRAGMENT_BIT
                                                                   : VK_SHADER_STAGE_COMPUTE_BIT;
    for (const ShaderBinding& binding : s->reflection().bindings) {
      VkDescriptorType type;
      switch (binding.kind) {
        case BindingKind::kSampledImage: type = VK_DESCRIPTOR_TYPE_SAMPLED_IMAGE; break;
        case BindingKind::kSampler: type = VK_DESCRIPTOR_TYPE_SAMPLER; break;
        case BindingKind::kUniformBuffer: type = VK_DESCRIPTOR_TYPE_UNIFORM_BUFFER; break;
        case BindingKind::kStorageImage: type = VK_DESCRIPTOR_TYPE_STORAGE_IMAGE; break;
        default:
          throw System::Exception::fromFormat(place, "shader resource kind not supported.",
                                              L"binding = %u (buffer views are not supported)", binding.binding);
      }
      auto [it, added] = slots.try_emplace(binding.binding, DescriptorSlot{binding.binding, type, stage});
      if (!added) it->second.stages |= stage;
    }
  }
  // All bindings are pushed as one set, so the device's push-descriptor limit applies to the
  // merged count.
  if (slots.size() > core_.maxPushDescriptors) {
    throw System::Exception::fromFormat(place, "too many shader resources.", L"bindings = %u, limit = %u",
                                        static_cast<unsigned>(slots.size()), core_.maxPushDescriptors);
  }
  // The map iterates in binding order, so the same set of bindings always gives the same key and
  // shares one Layout.
  std::string key;
  for (auto& [binding, slot] : slots) {
    put(key, slot.binding);
    put(key, slot.type);
    put(key, slot.stages);
  }
  auto found = layouts_.find(key);
  if (found != layouts_.end()) return *found->second;

  auto layout = std::make_unique<Layout>();
  std::vector<VkDescriptorSetLayoutBinding> bindings;
  for (auto& [binding, slot] : slots) {
    layout->slots.push_back(slot);
    bindings.push_back({slot.binding, slot.type, 1, slot.stages, nullptr});
  }
  VkDescriptorSetLayoutCreateInfo sli{VK_STRUCTURE_TYPE_DESCRIPTOR_SET_LAYOUT_CREATE_INFO};
  // Descriptors are written straight into the command buffer through cmdPushDescriptorSet, with no
  // descriptor pools.
  sli.flags = VK_DESCRIPTOR_SET_LAYOUT_CREATE_PUSH_DESCRIPTOR_BIT_KHR;
  sli.bindingCount = static_cast<uint32_t>(bindings.size());
  sli.pBindings = bindings.data();
  VkResult r = vkCreateDescriptorSetLayout(core_.device, &sli, nullptr, &layout->setLayout);
  throwIfFailed(r, "vkCreateDescriptorSetLayout", place);
  VkPipelineLayoutCreateInfo pli{VK_STRUCTURE_TYPE_PIPELINE_LAYOUT_CREATE_INFO};
  pli.setLayoutCount = 1;
  pli.pSetLayouts = &layout->setLayout;
  r = vkCreatePipelineLayout(core_.device, &pli, nullptr, &layout->layout);
  // If the pipeline layout fails, the set layout is destroyed before the throw, and the unique_ptr
  // frees the Layout.
  if (r != VK_SUCCESS) vkDestroyDescriptorSetLayout(core_.device, layout->setLayout, nullptr);
  throwIfFailed(r, "vkCreatePipelineLayout", place);
  return *layouts_.emplace(key, std::move(layout)).first->second;
}

// codeSize is in bytes, which is four per SPIR-V word. It throws on failure, and the caller
// destroys the module.
VkShaderModule PipelineCache::module(const std::vector<uint32_t>& code, const char* place) {
  VkShaderModuleCreateInfo info{VK_STRUCTURE_TYPE_SHADER_MODULE_CREATE_INFO};
  info.codeSize = code.size() * sizeof(uint32_t);
  info.pCode = code.data();
  VkShaderModule m = VK_NULL_HANDLE;
  throwIfFailed(vkCreateShaderModule(core_.device, &info, nullptr, &m), "vkCreateShaderModule", place);
  return m;
}

// The key holds the shader ids (0 for a missing shader) and every state field. Only the first
// targetCount formats go in, but all unordered-access formats do, because they patch the pixel
// shader. A description without a vertex shader is never stored, so it throws on every call.
const Pipeline& PipelineCache::graphics(const GraphicsPipelineDesc& d) {
  constexpr const char* place = "Gpu::PipelineCache::graphics";
  std::string key;
  put(key, d.vs ? d.vs->id() : 0);
  put(key, d.ps ? d.ps->id() : 0);
  put(key, d.topology);
  put(key, d.blend.alphaToCoverage);
  put(key, d.blend.independentBlend);
  for (const RenderTargetBlendDesc& t : d.blend.target) put(key, t);
  const RasterizerDesc& rs = d.rasterizer;
  put(key, rs.fillMode);
  put(key, rs.cullMode);
  put(key, rs.frontCounterClockwise);
  put(key, rs.depthBias);
  put(key, rs.depthBiasClamp);
  put(key, rs.slopeScaledDepthBias);
  put(key, rs.depthClipEnable);
  put(key, rs.scissorEnable);
  put(key, rs.multisampleEnable);
  put(key, d.targetCount);
  for (uint32_t i = 0; i < d.targetCount; ++i) put(key, d.targetFormats[i]);
  put(key, d.sampleCount);
  for (int f : d.uavFormats) put(key, f);

  // The lock is held through creation, so two threads asking for the same key cannot both create a
  // pipeline; it also covers layoutFor.
  std::lock_guard<std::mutex> lock(mutex_);
  auto found = pipelines_.find(key);
  if (found != pipelines_.end()) return *found->second;
  if (!d.vs) throw System::Exception::fromMessage(place, "no vertex shader bound.");

  const Layout& layout = layoutFor(d.vs, d.ps, place);

  // The pixel shader as this pipeline needs it.
  bool dualSource = usesSecondSource(d.blend.target[0]);
  // The pixel shader is patched for each pipeline. Storage formats are set, each A8 target i gets
  // its output alpha broadcast, and the shader becomes dual-source when target 0 blends with a
  // second source.
  std::vector<uint32_t> psCode;
  if (d.ps) {
    SpirvModule m;
    m.parse(d.ps->code().data(), d.ps->code().size());
    patchStorageFormats(m, *d.ps, d.uavFormats, place);
    for (uint32_t i = 0; i < d.targetCount; ++i) {
      const FormatInfo* f = formatInfo(d.targetFormats[i]);
      if (f && f->emulation == Emulation::kAlphaOnly) m.broadcastOutputAlpha(i);
    }
    if (dualSource) m.makeDualSource();
    psCode = m.words();
  }

  // The vertex shader is used unpatched. If the pixel module throws, the vertex module is
  // destroyed first so it does not leak.
  VkShaderModule vsModule = module(d.vs->code(), place);
  VkShaderModule psModule = VK_NULL_HANDLE;
  if (d.ps) {
    try {
      psModule = module(psCode, place);
    } catch (...) {
      vkDestroyShaderModule(core_.device, vsModule, nullptr);
      throw;
    }
  }
  // The fragment stage is filled in even without a pixel shader; stageCount 1 makes it ignored.
  VkPipelineShaderStageCreateInfo stages[2] = {{VK_STRUCTURE_TYPE_PIPELINE_SHADER_STAGE_CREATE_INFO},
                                               {VK_STRUCTURE_TYPE_PIPELINE_SHADER_STAGE_CREATE_INFO}};
  stages[0].stage = VK_SHADER_STAGE_VERTEX_BIT;
  stages[0].module = vsModule;
  stages[0].pName = "main";
  stages[1].stage = VK_SHADER_STAGE_FRAGMENT_BIT;
  stages[1].module = psModule;
  stages[1].pName = "main";

  // Vertex input: element i feeds the shader's input at location i; strides are dynamic.
  std::vector<VkVertexInputAttributeDescription> attributes;
  std::vector<VkVertexInputBindingDescription> bindings;
  const std::vector<InputElement>& elements = d.vs->inputLayout();
  // Elements on slots 0, 0 and 1 give attributes at locations 0, 1 and 2 and bindings {0, 1}.
  // Stride 0 is a placeholder, because the stride is set dynamically. An unknown element format
  // falls back to R32G32B32A32_SFLOAT.
  for (uint32_t i = 0; i < elements.size(); ++i) {
    const FormatInfo* f = formatInfo(elements[i].format);
    attributes.push_back({i, elements[i].inputSlot, f ? f->vkFormat : VK_FORMAT_R32G32B32A32_SFLOAT,
                          elements[i].alignedByteOffset});
    bool known = false;
    for (auto& b : bindings) known = known || b.binding == elements[i].inputSlot;
    if (!known) bindings.push_back({elements[i].inputSlot, 0, VK_VERTEX_INPUT_RATE_VERTEX});
  }
  VkPipelineVertexInputStateCreateInfo vertexInput{VK_STRUCTURE_TYPE_PIPELINE_VERTEX_INPUT_STATE_CREATE_INFO};
  vertexInput.vertexBindingDescriptionCount = static_cast<uint32_t>(bindings.size());
  vertexInput.pVertexBindingDescriptions = bindings.data();
  vertexInput.vertexAttributeDescriptionCount = static_cast<uint32_t>(attributes.size());
  vertexInput.pVertexAttributeDescriptions = attributes.data();

  VkPipelineInputAssemblyStateCreateInfo assembly{VK_STRUCTURE_TYPE_PIPELINE_INPUT_ASSEMBLY_STATE_CREATE_INFO};
  assembly.topology = topology(d.topology);
  // The viewport and scissor values themselves are dynamic.
  VkPipelineViewportStateCreateInfo viewport{VK_STRUCTURE_TYPE_PIPELINE_VIEWPORT_STATE_CREATE_INFO};
  viewport.viewportCount = 1;
  viewport.scissorCount = 1;

  VkPipelineRasterizationStateCreateInfo raster{VK_STRUCTURE_TYPE_PIPELINE_RASTERIZATION_STATE_CREATE_INFO};
  raster.polygonMode = rs.fillMode == kFillWireframe ? VK_POLYGON_MODE_LINE : VK_POLYGON_MODE_FILL;
  raster.cullMode = cullMode(rs.cullMode);
  // The viewport's negative height keeps Direct3D's screen orientation, so the winding keeps its meaning.
  raster.frontFace = rs.frontCounterClockwise ? VK_FRONT_FACE_COUNTER_CLOCKWISE : VK_FRONT_FACE_CLOCKWISE;
  // A depth bias is on only when the constant or slope part is nonzero.
  raster.depthBiasEnable = rs.depthBias != 0 || rs.slopeScaledDepthBias != 0;
  raster.depthBiasConstantFactor = static_cast<float>(rs.depthBias);
  raster.depthBiasSlopeFactor = rs.slopeScaledDepthBias;
  raster.lineWidth = 1.0f;

  VkPipelineMultisampleStateCreateInfo multisample{VK_STRUCTURE_TYPE_PIPELINE_MULTISAMPLE_STATE_CREATE_INFO};
  // For counts that are powers of two, the sample count equals its Vulkan bit: 4 is
  // VK_SAMPLE_COUNT_4_BIT.
  multisample.rasterizationSamples = static_cast<VkSampleCountFlagBits>(d.sampleCount);
  multisample.alphaToCoverageEnable = d.blend.alphaToCoverage;

  // Blending. A pixel shader that writes unordered-access views gets blending on (ONE/ZERO when its state has
  // none): the software driver shades overlapping fragments in draw order only with blending on, and without it
  // drops some of their invocations.
  bool forceBlend = d.ps && d.ps->reflection().writesStorage;
  // Zero-initialised; only the first targetCount entries are filled and handed to Vulkan.
  VkPipelineColorBlendAttachmentState attachments[kRenderTargetSlots]{};
  VkFormat colorFormats[kRenderTargetSlots]{};
  for (uint32_t i = 0; i < d.targetCount; ++i) {
    const FormatInfo* f = formatInfo(d.targetFormats[i]);
    colorFormats[i] = f ? f->vkFormat : VK_FORMAT_UNDEFINED;
    // Without independent blending, every target takes target 0's description.
    RenderTargetBlendDesc t = d.blend.target[d.blend.independentBlend ? i : 0];
    bool alphaOnly = f && f->emulation == Emulation::kAlphaOnly;
    // The alpha factors and operation move into the colour equation. The alpha write bit (0x8)
    // becomes the red bit: a mask of 0xF gives 0x1, and 0x7 gives 0.
    if (alphaOnly) {
      t.srcBlend = alphaOnlyFactor(t.srcBlendAlpha);
      t.destBlend = alphaOnlyFactor(t.destBlendAlpha);
      t.blendOp = t.blendOpAlpha;
      t.writeMask = (t.writeMask & 0x8) ? 0x1 : 0;
    }
    // On a format without optimal blend support, blending stays off even when it was asked for or
    // forced, and the shader output is written as is.
    bool blendable = f && (core_.optimalFeatures(f->vkFormat) & VK_FORMAT_FEATURE_COLOR_ATTACHMENT_BLEND_BIT);
    // ONE/ZERO with ADD passes the source through unchanged, so forcing it changes ordering only;
    // the write mask is kept.
    if (!t.blendEnable && forceBlend) {
      t = RenderTargetBlendDesc{true, kBlendOne, kBlendZero, kOpAdd, kBlendOne, kBlendZero, kOpAdd, t.writeMask};
    }
    VkPipelineColorBlendAttachmentState& a = attachments[i];
    a.blendEnable = t.blendEnable && blendable;
    a.srcColorBlendFactor = blendFactor(t.srcBlend);
    a.dstColorBlendFactor = blendFactor(t.destBlend);
    a.colorBlendOp = blendOp(t.blendOp);
    a.srcAlphaBlendFactor = blendFactor(t.srcBlendAlpha);
    a.dstAlphaBlendFactor = blendFactor(t.destBlendAlpha);
    a.alphaBlendOp = blendOp(t.blendOpAlpha);
    a.colorWriteMask = t.writeMask & 0xf;
  }
  VkPipelineColorBlendStateCreateInfo blend{VK_STRUCTURE_TYPE_PIPELINE_COLOR_BLEND_STATE_CREATE_INFO};
  blend.attachmentCount = d.targetCount;
  blend.pAttachments = attachments;

  // The stride is listed last, so a count of 3 leaves it out when there are no vertex bindings to
  // set it on.
  VkDynamicState dynamics[] = {VK_DYNAMIC_STATE_VIEWPORT, VK_DYNAMIC_STATE_SCISSOR, VK_DYNAMIC_STATE_BLEND_CONSTANTS,
                               VK_DYNAMIC_STATE_VERTEX_INPUT_BINDING_STRIDE};
  VkPipelineDynamicStateCreateInfo dynamic{VK_STRUCTURE_TYPE_PIPELINE_DYNAMIC_STATE_CREATE_INFO};
  dynamic.dynamicStateCount = bindings.empty() ? 3 : 4;
  dynamic.pDynamicStates = dynamics;

  // Dynamic rendering: the pipeline declares only colour formats and needs no render pass.
  VkPipelineRenderingCreateInfo rendering{VK_STRUCTURE_TYPE_PIPELINE_RENDERING_CREATE_INFO};
  rendering.colorAttachmentCount = d.targetCount;
  rendering.pColorAttachmentFormats = colorFormats;

  VkGraphicsPipelineCreateInfo info{VK_STRUCTURE_TYPE_GRAPHICS_PIPELINE_CREATE_INFO, &rendering};
  info.stageCount = d.ps ? 2 : 1;
  info.pStages = stages;
  info.pVertexInputState = &vertexInput;
  info.pInputAssemblyState = &assembly;
  info.pViewportState = &viewport;
  info.pRasterizationState = &raster;
  info.pMultisampleState = &multisample;
  info.pColorBlendState = &blend;
  info.pDynamicState = &dynamic;
  info.layout = layout.layout;
  auto pipeline = std::make_unique<Pipeline>();
  // The modules are destroyed right after the creation call, whether it succeeded or not; the
  // throw comes after that.
  VkResult r = vkCreateGraphicsPipelines(core_.device, cache_, 1, &info, nullptr, &pipeline->pipeline);
  vkDestroyShaderModule(core_.device, vsModule, nullptr);
  if (psModule) vkDestroyShaderModule(core_.device, psModule, nullptr);
  throwIfFailed(r, "vkCreateGraphicsPipelines", place);
  pipeline->layout = layout.layout;
  // slots points into a Layout that lives until the destructor, so it stays valid.
  pipeline->slots = &layout.slots;
  pipeline->shaderIds[0] = d.vs->id();
  pipeline->shaderIds[1] = d.ps ? d.ps->id() : 0;
  return *pipelines_.emplace(key, std::move(pipeline)).first->second;
}

// The "C" prefix marks compute keys in the map they share with graphics pipelines. The layout
// comes from the compute shader alone, and its storage formats are patched exactly as for pixel
// shaders.
const Pipeline& PipelineCache::compute(const Shader& cs, const int uavFormats[kUnorderedAccessSlots]) {
  constexpr const char* place = "Gpu::PipelineCache::compute";
  std::string key = "C";
  put(key, cs.id());
  for (uint32_t i = 0; i < kUnorderedAccessSlots; ++i) put(key, uavFormats[i]);
  std::lock_guard<std::mutex> lock(mutex_);
  auto found = pipelines_.find(key);
  if (found != pipelines_.end()) return *found->second;

  const Layout& layout = layoutFor(&cs, nullptr, place);
  SpirvModule m;
  m.parse(cs.code().data(), cs.code().size());
  patchStorageFormats(m, cs, uavFormats, place);
  VkShaderModule csModule = module(m.words(), place);
  VkComputePipelineCreateInfo info{VK_STRUCTURE_TYPE_COMPUTE_PIPELINE_CREATE_INFO};
  info.stage = {VK_STRUCTURE_TYPE_PIPELINE_SHADER_STAGE_CREATE_INFO};
  info.stage.stage = VK_SHADER_STAGE_COMPUTE_BIT;
  info.stage.module = csModule;
  info.stage.pName = "main";
  info.layout = layout.layout;
  auto pipeline = std::make_unique<Pipeline>();
  VkResult r = vkCreateComputePipelines(core_.device, cache_, 1, &info, nullptr, &pipeline->pipeline);
  vkDestroyShaderModule(core_.device, csModule, nullptr);
  throwIfFailed(r, "vkCreateComputePipelines", place);
  pipeline->layout = layout.layout;
  pipeline->slots = &layout.slots;
  pipeline->shaderIds[0] = cs.id();
  return *pipelines_.emplace(key, std::move(pipeline)).first->second;
}

}  // namespace Gpu
