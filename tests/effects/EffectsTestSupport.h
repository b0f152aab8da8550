#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "effect/EffectService.h"
#include "effects/EffectCatalogue.h"
#include "system/File.h"
#include "system/FileName.h"
#include "system/Service.h"
#include "system/SettingService.h"

namespace kvtest {

// The main ini store starts empty and the registry is built from the built-in catalogue.
struct BuiltInCatalogue {
  BuiltInCatalogue() {
    System::File::removeFile(System::FileName::getExpandedPath(L"%AppData%/korvane2.ini"));
    Effect::EffectCatalogue::install();
  }
};

// The settings service and a registry of the built-in classes.
class CatalogueTest : public ::testing::Test {
 protected:
  std::shared_ptr<Effect::EffectBase> create(const std::wstring& name) {
    auto effect = registry->createEffect(name);
    EXPECT_TRUE(effect) << "not registered";
    return effect;
  }
  template <class T>
  std::shared_ptr<T> make(const std::wstring& name) {
    return std::dynamic_pointer_cast<T>(create(name));
  }

  BuiltInCatalogue catalogue;
  System::ServiceRef<Setting::SettingService> settings;
  System::ServiceRef<Effect::EffectService> registry;
};

}  // namespace kvtest
