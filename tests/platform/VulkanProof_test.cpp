// The stack is real: a device on the machine's Vulkan driver, an HLSL pixel shader compiled at run time, a draw,
// and one pixel read back.
#include "GpuTestDevice.h"

namespace {

using GpuVulkanProof = kvtest::GpuTest;

TEST_F(GpuVulkanProof, RuntimeHlslPixelShaderDrawsAndReadsBack) {
  auto vs = fullFrameVertexShader();
  auto ps = compile(Gpu::ShaderStage::kPixel,
                    "float4 main(float4 pos : SV_Position) : SV_Target {\n"
                    "  return float4(pos.x / 4.0, 0.5, 1.0, 1.0);\n"
                    "}\n");
  ASSERT_TRUE(vs && ps);
  auto target = texture(4, 4, Gpu::Format::kR8G8B8A8Unorm, Gpu::kBindRenderTarget | Gpu::kBindShaderResource);
  auto view = rtv(target);
  Gpu::Context& c = context();
  c.setRenderTargets(1, &view);
  c.setViewport({0, 0, 4, 4, 0, 1});
  c.setPrimitiveTopology(Gpu::kTopologyTriangleList);
  c.setShader(Gpu::ShaderStage::kVertex, vs);
  c.setShader(Gpu::ShaderStage::kPixel, ps);
  c.draw(3, 0);
  std::vector<uint8_t> pixels = readBack(target, 4);
  // Pixel (2, 1): centre x 2.5 -> red 2.5 / 4.
  const uint8_t* p = &pixels[(1 * 4 + 2) * 4];
  EXPECT_NEAR(p[0], 2.5 / 4 * 255, 1);
  EXPECT_NEAR(p[1], 128, 1);
  EXPECT_EQ(p[2], 255);
  EXPECT_EQ(p[3], 255);
  EXPECT_FALSE(device->adapter().name.empty());
}

}  // namespace
