/*
 * Tests the SPIR-V patch that adds ordered pixel interlock to a compiled pixel shader. The test
 * compiles HLSL with a rasterizer-ordered view and applies the patch twice. It then walks the word
 * stream one instruction at a time, counting capability, extension, execution-mode, begin and end
 * instructions. It also checks that sections never nest and that no return falls inside one. When
 * spirv-val is installed, it validates the patched module.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/gpu/ShaderCompiler.h"
#include "platform/gpu/SpirvModule.h"
#include "support/TestEnv.h"

namespace {

// Opcodes and operands of the SPIR-V words the interlock patch adds.
constexpr uint32_t kOpCapability = 17, kOpExtension = 10, kOpExecutionMode = 16, kOpReturn = 253, kOpReturnValue = 254,
                   kOpBegin = 5364, kOpEnd = 5365, kCapabilityPixelInterlock = 5378, kModePixelInterlockOrdered = 5366;

std::vector<std::vector<uint32_t>> instructions(const std::vector<uint32_t>& words) {
  std::vector<std::vector<uint32_t>> out;
  // Words 0 to 4 are the SPIR-V header. Each instruction's first word holds its word count in the
  // high 16 bits and its opcode in the low 16 bits, so at advances by that count.
  for (size_t at = 5; at < words.size(); at += words[at] >> 16) {
    out.emplace_back(words.begin() + long(at), words.begin() + long(at + (words[at] >> 16)));
  }
  return out;
}

// A pixel shader that reads and writes an ordered view and may discard: the body becomes one critical section
// that every invocation enters once and leaves once, and the module stays valid SPIR-V for Vulkan 1.3.
TEST(SpirvInterlock, PixelShaderBodyBecomesOneOrderedCriticalSection) {
  Gpu::ShaderCompiler::Output out;
  ASSERT_EQ(Gpu::ShaderCompiler::compile("ordered.hlsl",
                                         "RasterizerOrderedTexture2D<float> depth : register(u1);\n"
                                         "float4 main(float4 p : SV_Position) : SV_Target {\n"
                                         "  float d = depth[int2(p.xy)];\n"
                                         "  if (d < p.z) discard;\n"
                                         "  depth[int2(p.xy)] = p.z;\n"
                                         "  return float4(d, 0, 0, 1);\n"
                                         "}\n",
                                         "main", Gpu::ShaderStage::kPixel, true, &out),
            Gpu::kOk)
      << out.messages;
  Gpu::SpirvModule module;
  ASSERT_TRUE(module.parse(out.spirv.data(), out.spirv.size()));
  module.addPixelInterlock();
  // The second call must add nothing, which the expected counts of one check.
  module.addPixelInterlock();  // once is enough
  std::vector<uint32_t> words = module.words();
  int capabilities = 0, extensions = 0, modes = 0, begins = 0, ends = 0, returns = 0;
  bool insideSection = false, orderedCorrectly = true;
  for (const auto& inst : instructions(words)) {
    uint32_t op = inst[0] & 0xffff;
    if (op == kOpCapability && inst[1] == kCapabilityPixelInterlock) ++capabilities;
    if (op == kOpExtension) {
      // The extension name is a nul-terminated string packed into the operand words starting at
      // inst[1].
      std::string name(reinterpret_cast<const char*>(&inst[1]));
      if (name == "SPV_EXT_fragment_shader_interlock") ++extensions;
    }
    if (op == kOpExecutionMode && inst[2] == kModePixelInterlockOrdered) ++modes;
    if (op == kOpBegin) {
      ++begins;
      // A begin inside an open section, an end outside one, or a return inside one clears
      // orderedCorrectly.
      orderedCorrectly = orderedCorrectly && !insideSection;
      insideSection = true;
    }
    if (op == kOpEnd) {
      ++ends;
      orderedCorrectly = orderedCorrectly && insideSection;
      insideSection = false;
    }
    if (op == kOpReturn || op == kOpReturnValue) {
      ++returns;
      orderedCorrectly = orderedCorrectly && !insideSection;
    }
  }
  EXPECT_EQ(capabilities, 1);
  EXPECT_EQ(extensions, 1);
  EXPECT_EQ(modes, 1);
  EXPECT_EQ(begins, 1);
  // Each return path closes the section, so there is one end per return even though there is only
  // one begin.
  EXPECT_EQ(ends, returns);
  EXPECT_TRUE(orderedCorrectly);

  // The driver here has no interlock; the SPIR-V validator checks the patched module.
  if (std::system("command -v spirv-val > /dev/null 2>&1") != 0) GTEST_SKIP() << "spirv-val is not installed";
  kvtest::TempDir dir;
  std::string file = dir.file("ordered.spv");
  kvtest::writeFile(file, std::string(reinterpret_cast<const char*>(words.data()), words.size() * 4));
  // The words are written as raw bytes, and an exit status of 0 means the validator accepted the
  // module for Vulkan 1.3.
  EXPECT_EQ(std::system(("spirv-val --target-env vulkan1.3 " + file).c_str()), 0);
}

}  // namespace
