/*
 * Reads, inspects and rewrites a SPIR-V module held as a five-word header plus one word vector per
 * instruction. parse splits the binary into instructions and words joins them back, so edits made
 * in between reach the output. reflect reads the semantic strings, so it must run before
 * stripSemanticDecorations removes them. The other edits retarget bindings, set storage-image
 * formats along with the capabilities they need, and reshape outputs; every lookup is a linear
 * scan of the instruction list.
 */
#include "platform/gpu/SpirvModule.h"

#include <glslang/SPIRV/spirv.hpp>

#include <algorithm>
#include <cstring>
#include <map>
#include <set>

namespace Gpu {
namespace {

// The opcode is the low 16 bits of an instruction's first word; the high 16 bits hold its word
// count.
uint32_t opOf(const std::vector<uint32_t>& inst) { return inst[0] & 0xffff; }

// SPIR-V packs four bytes per word, with the first byte in the low bits; reading stops at a zero
// byte or at the last word.
std::string literalString(const std::vector<uint32_t>& inst, size_t first) {
  std::string s;
  for (size_t w = first; w < inst.size(); ++w) {
    for (int b = 0; b < 4; ++b) {
      char c = static_cast<char>((inst[w] >> (8 * b)) & 0xff);
      if (c == 0) return s;
      s.push_back(c);
    }
  }
  return s;
}

// The word count includes the opcode word itself: OpCapability with one operand gets count 2.
std::vector<uint32_t> makeInst(spv::Op op, std::initializer_list<uint32_t> operands) {
  std::vector<uint32_t> inst;
  inst.push_back(((static_cast<uint32_t>(operands.size()) + 1) << 16) | op);
  inst.insert(inst.end(), operands);
  return inst;
}

}  // namespace

// A word count of zero would never advance, and one running past count means truncation; either
// case clears what was read and returns false.
bool SpirvModule::parse(const uint32_t* words, size_t count) {
  insts_.clear();
  if (words == nullptr || count < 5 || words[0] != spv::MagicNumber) return false;
  std::memcpy(header_, words, sizeof(header_));
  size_t at = 5;
  while (at < count) {
    uint32_t length = words[at] >> 16;
    if (length == 0 || at + length > count) {
      insts_.clear();
      return false;
    }
    insts_.emplace_back(words + at, words + at + length);
    at += length;
  }
  return true;
}

std::vector<uint32_t> SpirvModule::words() const {
  std::vector<uint32_t> out(header_, header_ + 5);
  for (const Inst& inst : insts_) out.insert(out.end(), inst.begin(), inst.end());
  return out;
}

// Type and pointer-type ids sit in word 1, while OpVariable's sits in word 2 after its result
// type; other definitions, such as constants, return null.
const SpirvModule::Inst* SpirvModule::definition(uint32_t id) const {
  for (const Inst& inst : insts_) {
    switch (opOf(inst)) {
      case spv::OpTypeVoid: case spv::OpTypeBool: case spv::OpTypeInt: case spv::OpTypeFloat:
      case spv::OpTypeVector: case spv::OpTypeMatrix: case spv::OpTypeImage: case spv::OpTypeSampler:
      case spv::OpTypeSampledImage: case spv::OpTypeArray: case spv::OpTypeRuntimeArray: case spv::OpTypeStruct:
      case spv::OpTypeFunction:
        if (inst.size() > 1 && inst[1] == id) return &inst;
        break;
      case spv::OpTypePointer:
      case spv::OpVariable:
        if (inst.size() > 2 && inst[opOf(inst) == spv::OpTypePointer ? 1 : 2] == id) return &inst;
        break;
      default:
        break;
    }
  }
  return nullptr;
}

// Returns the first literal of the first matching OpDecorate (for example, a Binding number), or
// fallback when there is none.
uint32_t SpirvModule::decoration(uint32_t id, uint32_t dec, uint32_t fallback) const {
  for (const Inst& inst : insts_) {
    if (opOf(inst) == spv::OpDecorate && inst.size() >= 4 && inst[1] == id && inst[2] == dec) return inst[3];
  }
  return fallback;
}

bool SpirvModule::hasDecoration(uint32_t id, uint32_t dec) const {
  for (const Inst& inst : insts_) {
    if (opOf(inst) == spv::OpDecorate && inst.size() >= 3 && inst[1] == id && inst[2] == dec) return true;
  }
  return false;
}

// Returns the first id decorated with this binding in any descriptor set, or 0 when there is none.
uint32_t SpirvModule::variableWithBinding(uint32_t binding) const {
  for (const Inst& inst : insts_) {
    if (opOf(inst) == spv::OpDecorate && inst.size() >= 4 && inst[2] == spv::DecorationBinding && inst[3] == binding) {
      return inst[1];
    }
  }
  return 0;
}

// The ~0u fallback keeps an output with no Location from matching location 0.
uint32_t SpirvModule::outputWithLocation(uint32_t location) const {
  for (const Inst& inst : insts_) {
    if (opOf(inst) == spv::OpVariable && inst[3] == spv::StorageClassOutput &&
        decoration(inst[2], spv::DecorationLocation, ~0u) == location) {
      return inst[2];
    }
  }
  return 0;
}

ShaderReflection SpirvModule::reflect() const {
  ShaderReflection r;
  std::map<uint32_t, uint32_t> loadedFrom;  // loaded id -> variable
  std::set<uint32_t> readImages, writtenImages;
  std::map<uint32_t, std::string> semantics;
  for (const Inst& inst : insts_) {
    uint32_t op = opOf(inst);
    if (op == spv::OpEntryPoint) {
      // Any execution model other than vertex or GLCompute counts as pixel.
      r.stage = inst[1] == spv::ExecutionModelVertex     ? ShaderStage::kVertex
                : inst[1] == spv::ExecutionModelGLCompute ? ShaderStage::kCompute
                                                          : ShaderStage::kPixel;
    } else if (op == spv::OpDecorateString && inst.size() >= 4 && inst[2] == spv::DecorationUserSemantic) {
      semantics[inst[1]] = literalString(inst, 3);
    } else if (op == spv::OpLoad && inst.size() >= 4) {
      // Maps the loaded id (word 2) to its variable (word 3), so image operands can be traced back
      // through one load.
      loadedFrom[inst[2]] = inst[3];
    } else if (op == spv::OpImageRead || op == spv::OpImageWrite || op == spv::OpImageTexelPointer) {
      // The image is word 1 of OpImageWrite and word 3 of the other two ops; an id that was never
      // loaded is taken as the variable itself. A texel pointer marks the image as both read and
      // written.
      uint32_t operand = op == spv::OpImageWrite ? inst[1] : inst[3];
      auto it = loadedFrom.find(operand);
      uint32_t variable = it != loadedFrom.end() ? it->second : operand;
      (op == spv::OpImageWrite ? writtenImages : readImages).insert(variable);
      if (op == spv::OpImageTexelPointer) writtenImages.insert(variable);
    }
  }
  for (const Inst& inst : insts_) {
    if (opOf(inst) != spv::OpVariable) continue;
    uint32_t id = inst[2], storage = inst[3];
    // A variable's word 1 is its pointer type, whose word 3 is the pointee; arrays are unwrapped,
    // so an array of textures reports the element's kind.
    const Inst* pointer = definition(inst[1]);
    if (!pointer) continue;
    const Inst* type = definition((*pointer)[3]);
    while (type && (opOf(*type) == spv::OpTypeArray || opOf(*type) == spv::OpTypeRuntimeArray)) type = definition((*type)[2]);
    if (!type) continue;
    if (storage == spv::StorageClassInput) {
      ShaderInput in;
      auto s = semantics.find(id);
      in.semantic = s != semantics.end() ? s->second : std::string();
      in.builtIn = hasDecoration(id, spv::DecorationBuiltIn);
      in.location = decoration(id, spv::DecorationLocation, 0);
      const Inst* component = type;
      in.components = 1;
      if (opOf(*type) == spv::OpTypeVector) {
        in.components = (*type)[3];
        component = definition((*type)[2]);
      }
      in.isFloat = component && opOf(*component) == spv::OpTypeFloat && (*component)[2] == 32;
      r.inputs.push_back(in);
      continue;
    }
    if (storage == spv::StorageClassOutput) {
      if (!hasDecoration(id, spv::DecorationBuiltIn)) r.outputLocations.push_back(decoration(id, spv::DecorationLocation, 0));
      continue;
    }
    if (!hasDecoration(id, spv::DecorationBinding)) continue;
    ShaderBinding b;
    b.binding = decoration(id, spv::DecorationBinding, 0);
    switch (opOf(*type)) {
      case spv::OpTypeSampler: b.kind = BindingKind::kSampler; break;
      case spv::OpTypeImage:
        // OpTypeImage word 3 is the dimension, word 7 the Sampled operand (2 means storage), and
        // word 8 the format.
        if ((*type)[3] == spv::DimBuffer) {
          b.kind = BindingKind::kTexelBuffer;
        } else if ((*type)[7] == 2) {
          b.kind = BindingKind::kStorageImage;
          b.spirvFormat = (*type)[8];
          b.read = readImages.count(id) != 0;
          if (writtenImages.count(id)) r.writesStorage = true;
        } else {
          b.kind = BindingKind::kSampledImage;
        }
        break;
      case spv::OpTypeStruct:
        // Storage buffers count as writing storage whether or not the shader stores to them.
        if (storage == spv::StorageClassStorageBuffer || hasDecoration((*pointer)[3], spv::DecorationBufferBlock)) {
          b.kind = BindingKind::kStorageBuffer;
          r.writesStorage = true;
        } else {
          b.kind = BindingKind::kUniformBuffer;
        }
        break;
      // This continue skips the variable through the enclosing loop.
      default: continue;
    }
    r.bindings.push_back(b);
  }
  std::sort(r.bindings.begin(), r.bindings.end(), [](auto& a, auto& b) { return a.binding < b.binding; });
  // Declaration order of the signature: built-ins (the position) first, then by location.
  std::stable_sort(r.inputs.begin(), r.inputs.end(), [](const ShaderInput& a, const ShaderInput& b) {
    if (a.builtIn != b.builtIn) return a.builtIn;
    return a.location < b.location;
  });
  std::sort(r.outputLocations.begin(), r.outputLocations.end());
  return r;
}

// Drops the user-semantic and user-type string decorations together with the extensions that
// declare them.
void SpirvModule::stripSemanticDecorations() {
  std::erase_if(insts_, [](const Inst& inst) {
    uint32_t op = opOf(inst);
    if (op == spv::OpDecorateString || op == spv::OpMemberDecorateString) {
      uint32_t dec = inst[op == spv::OpDecorateString ? 2 : 3];
      return dec == spv::DecorationUserSemantic || dec == spv::DecorationUserTypeGOOGLE;
    }
    if (op == spv::OpExtension) {
      std::string name = literalString(inst, 1);
      return name == "SPV_GOOGLE_hlsl_functionality1" || name == "SPV_GOOGLE_user_type" ||
             name == "SPV_GOOGLE_decorate_string";
    }
    return false;
  });
}

void SpirvModule::shiftBindings(uint32_t offset) {
  for (Inst& inst : insts_) {
    if (opOf(inst) == spv::OpDecorate && inst.size() >= 4 && inst[2] == spv::DecorationBinding) inst[3] += offset;
  }
}

// Sets the format of the storage image at binding. If other variables share its image type, the
// type and its pointer are cloned under new ids so that those variables keep their format.
void SpirvModule::setStorageImageFormat(uint32_t binding, uint32_t spirvFormat) {
  uint32_t variable = variableWithBinding(binding);
  if (variable == 0) return;
  Inst* varInst = nullptr;
  for (Inst& inst : insts_) {
    if (opOf(inst) == spv::OpVariable && inst[2] == variable) varInst = &inst;
  }
  if (!varInst) return;
  uint32_t pointerId = (*varInst)[1];
  const Inst* pointer = definition(pointerId);
  if (!pointer) return;
  uint32_t imageId = (*pointer)[3];
  const Inst* image = definition(imageId);
  if (!image || opOf(*image) != spv::OpTypeImage) return;
  if ((*image)[8] == spirvFormat) goto capability;
  {
    // Is the image type (or its pointer type) used by another variable?
    int users = 0;
    // The count includes the variable being changed, so 1 means the type can be rewritten in
    // place.
    for (const Inst& inst : insts_) {
      if (opOf(inst) == spv::OpVariable) {
        const Inst* p = definition(inst[1]);
        if (p && (*p)[3] == imageId) ++users;
      }
    }
    if (users <= 1) {
      for (Inst& inst : insts_) {
        if (opOf(inst) == spv::OpTypeImage && inst[1] == imageId) inst[8] = spirvFormat;
      }
    } else {
      uint32_t newImage = newId(), newPointer = newId();
      Inst imageCopy = *image;
      imageCopy[1] = newImage;
      imageCopy[8] = spirvFormat;
      // The copies go right after the original pointer type, which already follows the image type,
      // so each is declared before use.
      Inst pointerCopy = makeInst(spv::OpTypePointer, {newPointer, (*pointer)[2], newImage});
      auto at = std::find_if(insts_.begin(), insts_.end(), [&](const Inst& inst) {
        return opOf(inst) == spv::OpTypePointer && inst[1] == pointerId;
      });
      at = insts_.insert(at + 1, imageCopy);
      insts_.insert(at + 1, pointerCopy);
      // Loads from the variable now yield the new image type, matching its retyped pointer.
      for (Inst& inst : insts_) {
        if (opOf(inst) == spv::OpVariable && inst[2] == variable) inst[1] = newPointer;
        if (opOf(inst) == spv::OpLoad && inst[3] == variable && inst[1] == imageId) inst[1] = newImage;
      }
    }
  }
capability:
  // Formats beyond the base set need their capability declared.
  static const std::set<uint32_t> kExtended = {6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20,
                                               25, 26, 27, 28, 29, 34, 35, 36, 37, 38, 39};
  // Capabilities go at the front of the list, where SPIR-V requires them, and only if they are
  // absent.
  if (kExtended.count(spirvFormat)) {
    bool present = std::any_of(insts_.begin(), insts_.end(), [](const Inst& inst) {
      return opOf(inst) == spv::OpCapability && inst[1] == spv::CapabilityStorageImageExtendedFormats;
    });
    if (!present) insts_.insert(insts_.begin(), makeInst(spv::OpCapability, {spv::CapabilityStorageImageExtendedFormats}));
  }
  if (spirvFormat == 0) {
    bool present = std::any_of(insts_.begin(), insts_.end(), [](const Inst& inst) {
      return opOf(inst) == spv::OpCapability && inst[1] == spv::CapabilityStorageImageWriteWithoutFormat;
    });
    if (!present) insts_.insert(insts_.begin(), makeInst(spv::OpCapability, {spv::CapabilityStorageImageWriteWithoutFormat}));
  }
}

// Every store to the four-component output at location gets an OpVectorShuffle inserted before it
// that repeats component 3 four times into a new id, which the store then writes instead.
void SpirvModule::broadcastOutputAlpha(uint32_t location) {
  uint32_t output = outputWithLocation(location);
  if (output == 0) return;
  const Inst* var = definition(output);
  const Inst* pointer = var ? definition((*var)[1]) : nullptr;
  const Inst* type = pointer ? definition((*pointer)[3]) : nullptr;
  if (!type || opOf(*type) != spv::OpTypeVector || (*type)[3] != 4) return;
  uint32_t vectorType = (*type)[1];
  for (size_t i = 0; i < insts_.size(); ++i) {
    if (opOf(insts_[i]) != spv::OpStore || insts_[i][1] != output) continue;
    uint32_t value = insts_[i][2], alpha = newId();
    insts_[i][2] = alpha;
    insts_.insert(insts_.begin() + static_cast<std::ptrdiff_t>(i),
                  makeInst(spv::OpVectorShuffle, {vectorType, alpha, value, value, 3, 3, 3, 3}));
    // Steps over the store that the insertion moved down, so it is not handled twice.
    ++i;
  }
}

// Moves the location-1 output to location 0 with Index 1, which is how Vulkan expresses the second
// dual-source blend colour.
void SpirvModule::makeDualSource() {
  uint32_t second = outputWithLocation(1);
  if (second == 0) return;
  for (size_t i = 0; i < insts_.size(); ++i) {
    Inst& inst = insts_[i];
    if (opOf(inst) == spv::OpDecorate && inst[1] == second && inst[2] == spv::DecorationLocation) {
      inst[3] = 0;
      insts_.insert(insts_.begin() + static_cast<std::ptrdiff_t>(i) + 1,
                    makeInst(spv::OpDecorate, {second, spv::DecorationIndex, 1}));
      return;
    }
  }
}

}  // namespace Gpu
