#include <gtest/gtest.h>

#include "effect/script/ScriptLoader.h"
#include "effects/EffectCatalogue.h"
#include "effects/camera/CameraControl.h"
#include "plugin/ScriptService.h"
#include "render/RenderTestSupport.h"
#include "support/TestEnv.h"
#include "system/FileName.h"

// Camera scripts and scene-change scripts in the walk: a camera script runs when its camera sets up; a
// scene-change script gets the before picture and the progress; a script that fails is logged and the frame
// goes on.
namespace {

using kvtest::Rgba;
using namespace kvtest::render;

void registerWithScripts(Effect::EffectService& registry) {
  Effect::EffectCatalogue::registerFirstEffects(registry);
  registry.registerEffect<ColorSource>();
  Effect::ScriptLoader::loadScripts(registry);
  Effect::EffectCatalogue::registerLastEffects(registry);
}

void writeScript(const std::string& name, const std::string& text) {
  const std::wstring path = System::FileName::getExpandedPath(L"%Script%/" + System::utf8ToWide(name));
  System::File::createDirectory(System::FileName::getDirectory(path));
  kvtest::writeFile(System::wideToUtf8(path), text);
}

class SceneScripts : public RenderFixture {
 protected:
  SceneScripts() : RenderFixture(&registerWithScripts) {
    Effect::EffectCatalogue::installScriptClasses();
    writeScript("Print.cam2", "debug_print(\"camera set up\")\n");
    writeScript("Broken.cam2", "error(\"no camera today\")\n");
    writeScript("Param.cam2",
                "local p = obj.getoption('camera_param')\n"
                "debug_print(string.format('camera %g %g %g %g %g %g', p.x, p.z, p.d, p.tz, p.uy, p.rz))\n"
                "p.z = -2048 p.uy = 1 p.rz = 30\n"
                "obj.setoption('camera_param', p)\n");
    writeScript("Progress.scn2", "debug_print(string.format(\"progress %.2f\", obj.getvalue(\"scenechange\")))\n");
  }
  void SetUp() override {
    scripts_ = &Plugin::ScriptService::acquire();
    RenderFixture::SetUp();
  }
  void TearDown() override {
    RenderFixture::TearDown();
    Plugin::ScriptService::release();
  }
  bool logged(const std::string& level, const std::string& text) const {
    for (const auto& r : log.records()) {
      if (r.level == level && r.text.find(text) != std::string::npos) return true;
    }
    return false;
  }

  Plugin::ScriptService* scripts_ = nullptr;
};

TEST_F(SceneScripts, CameraScriptsRunWhenTheCameraSetsUp) {
  auto [camera, control] = add<Effect::CameraControl>(Effect::CameraControl::kName, 0, 0, 30);
  ASSERT_TRUE(camera->addEffect(L"Print", nullptr));
  ASSERT_TRUE(camera->addEffect(L"Broken", nullptr));
  auto [object, source] = add<ColorSource>(names::kColor, 1, 0, 30);
  const kvtest::Pixels frame = render(0);
  EXPECT_TRUE(logged("SCRIPT", "camera set up"));
  EXPECT_TRUE(logged("SCRIPT", "no camera today"));  // the script's error, under the script's name
  EXPECT_TRUE(kvtest::near(frame.at(32, 18), {1, 0, 0, 1}));  // the frame goes on
}

// camera_param reads the camera the control sets up from its items (its up as scripts see it, y pointing up the
// screen) and a change made there is the camera of the frame.
TEST_F(SceneScripts, CameraScriptsReadAndSetTheCamera) {
  auto [camera, control] = add<Effect::CameraControl>(Effect::CameraControl::kName, 0, 0, 30);
  control->x.setValueAt(5, 0);
  ASSERT_TRUE(camera->addEffect(L"Param", nullptr));
  add<ColorSource>(names::kColor, 1, 0, 30);
  render(0);
  EXPECT_TRUE(logged("SCRIPT", "camera 5 -1024 1024 0 -1 0"));
  EXPECT_EQ(control->viewInForce.eye.x, 5.0f);
  EXPECT_EQ(control->viewInForce.eye.z, -2048.0f);
  EXPECT_EQ(control->viewInForce.up.y, -1.0f);
  EXPECT_EQ(control->viewInForce.tilt, 30.0f);
  EXPECT_EQ(control->viewInForce.focal, 1024.0f);
}

TEST_F(SceneScripts, SceneChangeScriptsGetTheProgress) {
  auto [before, first] = add<ColorSource>(names::kColor, 0, 0, 9);
  auto [after, second] = add<ColorSource>(names::kColor, 0, 10, 40);
  auto [change, script] = add<Effect::EffectBase>(L"Progress", 1, 10, 19);
  ASSERT_NE(script, nullptr);
  EXPECT_EQ(script->type, Effect::EffectBase::kSceneChange);
  render(14);
  EXPECT_TRUE(logged("SCRIPT", "progress 0.50"));
  render(19);
  EXPECT_TRUE(logged("SCRIPT", "progress 1.00"));
}

}  // namespace
