/*
 * Provides a gtest fixture that gives each test its own GPU device, along with helpers that
 * compile shaders, create textures, views and constant buffers, and read textures back to the CPU.
 * SetUp creates the device with default options. TearDown first finishes the immediate context. It
 * then fails the test on any validation message, whether counted by the device or recorded by the
 * LogCapture member under the Gpu::Validation place. The helpers check their results with EXPECT,
 * so a failed creation is recorded but the test keeps running. readBack copies through a
 * CPU-readable staging texture on the same immediate context the test draws with.
 */
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/gpu/Buffer.h"
#include "platform/gpu/Context.h"
#include "platform/gpu/Device.h"
#include "platform/gpu/RenderTargetView.h"
#include "platform/gpu/Shader.h"
#include "platform/gpu/ShaderCompiler.h"
#include "platform/gpu/ShaderResourceView.h"
#include "platform/gpu/Texture2D.h"
#include "platform/gpu/UnorderedAccessView.h"
#include "support/LogCapture.h"

namespace kvtest {

// A device on the machine's Vulkan driver for one test. With KV_GPU_VALIDATION=1 the validation layer is on and
// any message it reports fails the test.
class GpuTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A fatal assertion here makes gtest skip the test body, but TearDown still runs.
    ASSERT_EQ(Gpu::Device::create(Gpu::Device::defaultOptions(), &device), Gpu::kOk);
  }
  void TearDown() override {
    // SetUp's assertion can leave device null when TearDown runs.
    if (!device) return;
    // Finishing the context before the checks lets work recorded by the test report its messages
    // to the counter and the log first.
    device->immediateContext().finish();
    EXPECT_EQ(device->validationMessageCount(), 0) << "the Vulkan validation layer reported messages";
    // Each validation record becomes a separate failure carrying its text, so every message
    // appears in the test output.
    for (const auto& r : log.records()) {
      if (r.place == "Gpu::Validation") ADD_FAILURE() << r.text;
    }
  }

  Gpu::Context& context() { return device->immediateContext(); }

  std::shared_ptr<Gpu::Shader> compile(Gpu::ShaderStage stage, const std::string& hlsl,
                                       const std::vector<Gpu::InputElement>& layout = {}) {
    Gpu::ShaderCompiler::Output out;
    // The entry point is always main, and the compiler's messages are attached to any failure.
    Gpu::Result r = Gpu::ShaderCompiler::compile("test.hlsl", hlsl, "main", stage, true, &out);
    EXPECT_EQ(r, Gpu::kOk) << out.messages;
    std::shared_ptr<Gpu::Shader> shader;
    // The SPIR-V words go to the device together with the optional vertex input layout; this call
    // runs even when compilation failed.
    EXPECT_EQ(device->createShader(stage, out.spirv.data(), out.spirv.size(), &shader, layout), Gpu::kOk);
    return shader;
  }

  // A full-frame triangle from the vertex id, in Direct3D's clip space (y up).
  std::shared_ptr<Gpu::Shader> fullFrameVertexShader() {
    // Ids 0, 1 and 2 give uv (0,0), (2,0) and (0,2), which map to positions (-1,1), (3,1) and
    // (-1,-3): one triangle that covers the whole [-1,1] square.
    return compile(Gpu::ShaderStage::kVertex,
                   "float4 main(uint id : SV_VertexID) : SV_Position {\n"
                   "  float2 uv = float2((id << 1) & 2, id & 2);\n"
                   "  return float4(uv * float2(2, -2) + float2(-1, 1), 0, 1);\n"
                   "}\n");
  }

  std::shared_ptr<Gpu::Texture2D> texture(uint32_t w, uint32_t h, int format, uint32_t bind,
                                          const void* data = nullptr, uint32_t pitch = 0, uint32_t samples = 1) {
    Gpu::Texture2DDesc desc;
    desc.width = w;
    desc.height = h;
    desc.format = format;
    desc.bindFlags = bind;
    desc.sample.count = samples;
    // Initial data is passed only when data is non-null; pitch is the byte distance between its
    // rows.
    Gpu::SubresourceData init{data, pitch};
    std::shared_ptr<Gpu::Texture2D> t;
    EXPECT_EQ(device->createTexture2D(desc, data ? &init : nullptr, &t), Gpu::kOk);
    return t;
  }
  std::shared_ptr<Gpu::RenderTargetView> rtv(const std::shared_ptr<Gpu::Texture2D>& t) {
    std::shared_ptr<Gpu::RenderTargetView> v;
    EXPECT_EQ(device->createRenderTargetView(t, &v), Gpu::kOk);
    return v;
  }
  std::shared_ptr<Gpu::ShaderResourceView> srv(const std::shared_ptr<Gpu::Texture2D>& t) {
    std::shared_ptr<Gpu::ShaderResourceView> v;
    EXPECT_EQ(device->createShaderResourceView(t, &v), Gpu::kOk);
    return v;
  }
  std::shared_ptr<Gpu::UnorderedAccessView> uav(const std::shared_ptr<Gpu::Texture2D>& t) {
    std::shared_ptr<Gpu::UnorderedAccessView> v;
    EXPECT_EQ(device->createUnorderedAccessView(t, &v), Gpu::kOk);
    return v;
  }
  std::shared_ptr<Gpu::Buffer> constants(const void* data, uint32_t size) {
    std::shared_ptr<Gpu::Buffer> b;
    EXPECT_EQ(device->createBuffer({size, Gpu::kBindConstantBuffer}, data, &b), Gpu::kOk);
    return b;
  }

  // The texture's bytes, rows packed without padding.
  std::vector<uint8_t> readBack(const std::shared_ptr<Gpu::Texture2D>& t, uint32_t bytesPerTexel) {
    Gpu::Texture2DDesc desc = t->desc();
    // The staging texture keeps the source's size, format and sample count, but it drops every
    // bind flag and asks for CPU reads so it can be mapped.
    desc.bindFlags = 0;
    desc.cpuRead = true;
    std::shared_ptr<Gpu::Texture2D> staging;
    EXPECT_EQ(device->createTexture2D(desc, nullptr, &staging), Gpu::kOk);
    // The copy is issued on the immediate context before map, so the mapping sees the copied
    // texels.
    context().copyResource(staging, t);
    Gpu::MappedSubresource m;
    EXPECT_EQ(context().map(staging, &m), Gpu::kOk);
    // For format 69, a row takes four bytes per pair of texels, with odd widths rounded up: width
    // 5 gives (5+1)/2*4 = 12 bytes. Other formats use width times bytesPerTexel.
    uint32_t rowBytes = (desc.format == 69 ? (desc.width + 1) / 2 * 4 : desc.width * bytesPerTexel);
    std::vector<uint8_t> out(size_t(rowBytes) * desc.height);
    for (uint32_t y = 0; y < desc.height; ++y) {
      // Mapped rows may be padded out to rowPitch, so each row is copied separately into the
      // packed output.
      std::memcpy(out.data() + size_t(y) * rowBytes, static_cast<uint8_t*>(m.data) + size_t(y) * m.rowPitch, rowBytes);
    }
    context().unmap(staging);
    return out;
  }

  LogCapture log;
  std::shared_ptr<Gpu::Device> device;
};

}  // namespace kvtest
