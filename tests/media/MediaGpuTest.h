#pragma once

#include <gtest/gtest.h>

#include "media/Direct3DService.h"
#include "platform/gpu/Context.h"
#include "platform/gpu/Device.h"
#include "support/LogCapture.h"
#include "system/Service.h"

namespace kvtest {

// Holds the Direct3D service for one test; with KV_GPU_VALIDATION=1 any validation message fails the test.
class MediaGpuTest : public ::testing::Test {
 protected:
  void SetUp() override { service = &System::Service<Media::Direct3DService>::acquire(); }
  void TearDown() override {
    service->context->finish();
    EXPECT_EQ(service->device->validationMessageCount(), 0);
    for (const auto& r : log.records()) {
      if (r.place == "Gpu::Validation") ADD_FAILURE() << r.text;
    }
    System::Service<Media::Direct3DService>::release();
  }
  LogCapture log;
  Media::Direct3DService* service = nullptr;
};

}  // namespace kvtest
