#pragma once

#include <gtest/gtest.h>

#include "media/gpu/Direct3DService.h"
#include "media/resource/ResourceService.h"
#include "platform/gpu/Context.h"
#include "platform/gpu/Device.h"
#include "support/LogCapture.h"
#include "system/Service.h"

namespace kvtest {

// Holds the Direct3D service and the shared drawing resources for one test, acquired and released in the
// program's order; with KV_GPU_VALIDATION=1 any validation message fails the test.
class MediaGpuTest : public ::testing::Test {
 protected:
  void SetUp() override {
    service = &System::Service<Media::Direct3DService>::acquire();
    resources = &System::Service<Resource::ResourceService>::acquire();
  }
  void TearDown() override {
    service->context->finish();
    EXPECT_EQ(service->device->validationMessageCount(), 0);
    for (const auto& r : log.records()) {
      if (r.place == "Gpu::Validation") ADD_FAILURE() << r.text;
    }
    System::Service<Resource::ResourceService>::release();
    System::Service<Media::Direct3DService>::release();
  }
  Media::PixelShader& builtIn(int index) { return resources->shaders.pixelShader(index); }

  LogCapture log;
  Media::Direct3DService* service = nullptr;
  Resource::ResourceService* resources = nullptr;
};

}  // namespace kvtest
