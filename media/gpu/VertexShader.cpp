/*
 * Creates a vertex shader from compiled code, then re-creates it with an input layout built from
 * the code's reflected inputs. Each non-built-in input becomes one slot-0 element, formatted by
 * inputFormat and packed right after the previous one. Either failure throws.
 */
#include "media/gpu/VertexShader.h"

#include "platform/gpu/Device.h"
#include "platform/gpu/Shader.h"
#include "system/Exception.h"

namespace Media {
namespace {

// True for POSITION or NORMAL with any digit suffix, for example NORMAL1.
bool isPositionOrNormal(const std::string& semantic) {
  std::string name = semantic;
  while (!name.empty() && name.back() >= '0' && name.back() <= '9') name.pop_back();
  return name == "POSITION" || name == "NORMAL";
}

}  // namespace

// A failed first creation leaves no shader and no layout.
void VertexShader::loadFromMemory(const uint32_t* code, size_t words) {
  shader.reset();
  inputLayout.clear();
  Direct3D.forgetBinding(this);
  if (Gpu::Result r = Direct3D.device->createShader(Gpu::ShaderStage::kVertex, code, words, &shader); Gpu::failed(r)) {
    throw System::Exception::fromHResult("Direct3D.device->CreateVertexShader", "Media::VertexShader::loadFromMemory",
                                         r);
  }
  createInputLayout(code, words);
}

// The row is the component count minus one and the column is the type, so a signed int2 gives row
// 1, column 1, code 18. Other types or counts give 0.
int VertexShader::inputFormat(const Gpu::ShaderInput& input) {
  // Columns: 32-bit unsigned, signed, float.
  static constexpr int kFormats[4][3] = {{42, 43, 41}, {17, 18, 16}, {7, 8, 6}, {3, 4, 2}};
  int column = input.isFloat ? 2 : input.isInteger ? (input.isSigned ? 1 : 0) : -1;
  if (column < 0 || input.components < 1 || input.components > 4) return 0;
  int row = static_cast<int>(input.components) - 1;
  // A four-component position or normal reads three floats, as the vertex records store them.
  if (row == 3 && isPositionOrNormal(input.semantic)) row = 2;
  return kFormats[row][column];
}

void VertexShader::createInputLayout(const uint32_t* code, size_t words) {
  constexpr const char* place = "Media::VertexShader::createInputLayout";
  Gpu::ShaderReflection reflection = getShaderReflection(code, words);
  std::vector<Gpu::InputElement> elements;
  // Elements are packed in input order, so a float4 POSITION and a float4 TEXCOORD get offsets 0
  // and 12, 28 bytes in all.
  uint32_t offset = 0;
  for (const Gpu::ShaderInput& input : reflection.inputs) {
    if (input.builtIn) continue;  // vertex and instance numbers come from the draw, not the buffer
    Gpu::InputElement e;
    e.semanticName = input.semantic;
    std::string digits;
    while (!e.semanticName.empty() && e.semanticName.back() >= '0' && e.semanticName.back() <= '9') {
      digits.insert(digits.begin(), e.semanticName.back());
      e.semanticName.pop_back();
    }
    // TEXCOORD12 splits into the name TEXCOORD and index 12; a name with no digits gets index 0.
    e.semanticIndex = digits.empty() ? 0 : static_cast<uint32_t>(std::stoul(digits));
    e.format = inputFormat(input);
    e.inputSlot = 0;
    e.alignedByteOffset = offset;
    // An unsupported input stops the whole layout.
    if (e.format == 0) {
      throw System::Exception::fromHResult("Direct3D.device->CreateInputLayout", place, Gpu::kInvalidArgument);
    }
    // Every element format is of 32-bit components: the next follows right after.
    offset += 4 * (e.format == 41 || e.format == 42 || e.format == 43   ? 1
                   : e.format == 16 || e.format == 17 || e.format == 18 ? 2
                   : e.format == 6 || e.format == 7 || e.format == 8    ? 3
                                                                        : 4);
    elements.push_back(std::move(e));
  }
  inputLayout.clear();
  std::shared_ptr<Gpu::Shader> withLayout;
  if (Gpu::Result r = Direct3D.device->createShader(Gpu::ShaderStage::kVertex, code, words, &withLayout, elements);
      Gpu::failed(r)) {
    throw System::Exception::fromHResult("Direct3D.device->CreateInputLayout", place, r);
  }
  // The new shader is stored only after the second creation succeeds.
  Direct3D.forgetBinding(this);
  shader = std::move(withLayout);
  inputLayout = std::move(elements);
}

}  // namespace Media
