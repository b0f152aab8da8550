#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "effect/EffectBase.h"
#include "effect/EffectItemNumber.h"
#include "effect/EffectService.h"
#include "render/RenderContext.h"
#include "system/SettingService.h"
#include "system/File.h"
#include "system/FileName.h"
#include "system/Service.h"

namespace kvtest {

// Removes the main ini store's file, so that each test starts with the entries' default menu settings even when
// the tests of a program share one data folder.
struct FreshMainStore {
  FreshMainStore() { System::File::removeFile(System::FileName::getExpandedPath(L"%AppData%/korvane2.ini")); }
};

// The settings service and an effect registry with the built-in movements and no effect catalogue.
class RegistryTest : public ::testing::Test {
 protected:
  RegistryTest() { Effect::EffectService::setCatalogue({}); }

  FreshMainStore fresh;
  System::ServiceRef<Setting::SettingService> settings;
  Effect::EffectService registry;
};

// An object's frames and a render context positioned at a frame of it.
struct ObjectAt {
  std::vector<int32_t> sections;
  Render::RenderContext context;

  ObjectAt(const ObjectAt&) = delete;
  ObjectAt(int32_t start, int32_t end, std::vector<int32_t> boundaries) : sections(std::move(boundaries)) {
    context.objectFrames = {start, end, sections};
  }
  Render::RenderContext& at(double frame) {
    context.frame = static_cast<int32_t>(frame);
    context.frameD = frame;
    context.position = Render::FramePosition::calculate(context.objectFrames, context.frame, frame);
    return context;
  }
  const Render::ObjectFrames& frames() const { return context.objectFrames; }
};

}  // namespace kvtest
