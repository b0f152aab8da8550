#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/gpu/Types.h"

namespace Gpu {

enum class BindingKind : uint8_t { kSampledImage, kSampler, kUniformBuffer, kStorageImage, kStorageBuffer, kTexelBuffer };

// A descriptor binding a shader uses.
struct ShaderBinding {
  uint32_t binding = 0;
  BindingKind kind = BindingKind::kSampledImage;
  bool read = false;           // storage images: the shader reads (or atomically updates) it
  uint32_t spirvFormat = 0;    // storage images: the format the shader declares
  bool operator==(const ShaderBinding&) const = default;
};

// One input of a shader's signature, in declaration order. The semantic is the HLSL semantic as the compiler
// recorded it (upper case: the compiler folds letter case), e.g. "SV_POSITION", "TEXCOORD1".
struct ShaderInput {
  std::string semantic;
  uint32_t location = 0;       // for non-built-in inputs
  bool builtIn = false;        // SV_Position and the like
  uint32_t components = 0;     // 1 to 4
  bool isFloat = false;        // 32-bit float components
};

struct ShaderReflection {
  ShaderStage stage = ShaderStage::kPixel;
  std::vector<ShaderBinding> bindings;  // ascending by binding
  std::vector<ShaderInput> inputs;
  std::vector<uint32_t> outputLocations;
  bool writesStorage = false;  // the shader stores into a storage image or buffer (a UAV)
};

// A SPIR-V module that the layer reads and edits: reflection of what the pipeline needs, and the patches that
// stand in for what Direct3D does by itself (typed UAV formats, A8 targets, dual-source outputs).
class SpirvModule {
 public:
  // False with an empty module when the words are not SPIR-V.
  bool parse(const uint32_t* words, size_t count);
  std::vector<uint32_t> words() const;

  ShaderReflection reflect() const;

  // Removes the HLSL semantic decorations and their extensions (reflection reads them; devices need not know them).
  void stripSemanticDecorations();
  // Adds offset to every descriptor binding.
  void shiftBindings(uint32_t offset);
  // Sets the image format of the storage image at binding; a type shared with another binding is split first.
  // Format 0 (Unknown) adds the write-without-format capability.
  void setStorageImageFormat(uint32_t binding, uint32_t spirvFormat);
  // Makes every store to the output at location write its alpha into all four components (A8 targets are
  // single-channel images that receive the first component).
  void broadcastOutputAlpha(uint32_t location);
  // Moves the output at location 1 to location 0, index 1 (dual-source blending).
  void makeDualSource();

 private:
  using Inst = std::vector<uint32_t>;
  uint32_t newId() { return header_[3]++; }
  const Inst* definition(uint32_t id) const;
  uint32_t decoration(uint32_t id, uint32_t decoration, uint32_t fallback) const;
  bool hasDecoration(uint32_t id, uint32_t decoration) const;
  uint32_t variableWithBinding(uint32_t binding) const;
  uint32_t outputWithLocation(uint32_t location) const;

  uint32_t header_[5] = {};
  std::vector<Inst> insts_;
};

}  // namespace Gpu
