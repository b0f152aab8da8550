#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "effects/RenderTestSupport.h"
#include "effects/SourceObjectTest.h"
#include "support/TestEnv.h"
#include "system/Text.h"

namespace {

using kvtest::Rgba;

// The source-object fixture's services and scene, with the test picture source in the catalogue.
class SceneRendering : public kvtest::SourceObjectTest {
 protected:
  SceneRendering() {
    Effect::EffectService::setCatalogue({[](Effect::EffectService& registry) {
                                           Effect::EffectCatalogue::registerFirstEffects(registry);
                                           registry.registerEffect<kvtest::TestImageSource>();
                                         },
                                         {},
                                         &Effect::EffectCatalogue::registerLastEffects});
  }
};

void expectNear(const Rgba& actual, const Rgba& expected) {
  for (int k = 0; k < 4; ++k) EXPECT_NEAR(actual[k], expected[k], kvtest::pictureTolerance(3e-3f)) << "channel " << k;
}

// A project of five objects read from its file: a background, an added red square at half opacity, a green
// square grown by margins and scaled, moved by a filter object and multiplied, and a ramp drawn pixel for pixel
// as a difference. The frame shows what the items define.
TEST_F(SceneRendering, ASavedProjectRendersToThePictureItsItemsDefine) {
  const std::string text =
      "[project]\r\ndisplay.scene=0\r\n"
      "[scene.0]\r\nscene=0\r\nvideo.width=64\r\nvideo.height=36\r\nvideo.rate=30\r\nvideo.scale=1\r\n"
      // Background.
      "[0]\r\nlayer=0\r\nframe=0,59\r\n"
      "[0.0]\r\neffect.name=テスト画像\r\n幅=64\r\n高さ=36\r\nR=0.2\r\nG=0.4\r\nB=0.6\r\n"
      "[0.1]\r\neffect.name=標準描画\r\n"
      // Red 16 x 16 at x -16, added at half opacity.
      "[1]\r\nlayer=1\r\nframe=0,59\r\n"
      "[1.0]\r\neffect.name=テスト画像\r\n幅=16\r\n高さ=16\r\nR=1\r\nG=0\r\nB=0\r\n"
      "[1.1]\r\neffect.name=標準描画\r\nX=-16\r\n合成モード=加算\r\n"
      "[1.2]\r\neffect.name=透明度\r\n透明度=50\r\n"
      // Green 8 x 8 with 4-pixel transparent margins, doubled, at x 16, multiplied.
      "[2]\r\nlayer=2\r\nframe=0,59\r\n"
      "[2.0]\r\neffect.name=テスト画像\r\n幅=8\r\n高さ=8\r\nR=0\r\nG=1\r\nB=0\r\n"
      "[2.1]\r\neffect.name=標準描画\r\nX=16\r\n拡大率=200\r\n合成モード=乗算\r\n"
      "[2.2]\r\neffect.name=領域拡張\r\n上=4\r\n下=4\r\n左=4\r\n右=4\r\n"
      // A filter object that moves the object below it up by 8.
      "[3]\r\nlayer=3\r\nframe=0,59\r\n"
      "[3.0]\r\neffect.name=座標\r\nY=-8\r\n"
      // An 8 x 4 ramp (red (x + 0.5) / 8) drawn unscaled as a difference.
      "[4]\r\nlayer=4\r\nframe=0,59\r\n"
      "[4.0]\r\neffect.name=テスト画像\r\n幅=8\r\n高さ=4\r\nG=0\r\nB=0\r\n模様=1\r\n"
      "[4.1]\r\neffect.name=基本出力\r\n合成モード=差分\r\n";
  kvtest::TempDir dir;
  const std::string file = dir.file("scene.kvp2");
  kvtest::writeFile(file, text);
  ASSERT_TRUE(edit->loadProject(System::utf8ToWide(file), false, true));

  const kvtest::Pixels frame = renderFrame(10);
  const Rgba background = {0.2f, 0.4f, 0.6f, 1};
  expectNear(frame.at(2, 30), background);
  // Added: (red + background) x 0.5 + background x 0.5.
  expectNear(frame.at(16, 18), {0.7f, 0.4f, 0.6f, 1});
  expectNear(frame.at(9, 11), {0.7f, 0.4f, 0.6f, 1});
  expectNear(frame.at(7, 18), background);
  // Multiplied: green x background, its 16 x 16 core centred at (48, 10); the margins leave the frame as it was.
  expectNear(frame.at(48, 10), {0, 0.4f, 0, 1});
  expectNear(frame.at(42, 4), {0, 0.4f, 0, 1});
  expectNear(frame.at(34, 10), background);
  expectNear(frame.at(48, 26), background);
  // Difference, pixel for pixel at frame x 28 .. 35, y 16 .. 19.
  for (int x = 28; x < 36; ++x) {
    const float r = (x - 28 + 0.5f) / 8;
    expectNear(frame.at(x, 17), {std::fabs(0.2f - r), 0.4f, 0.6f, 1});
  }
  expectNear(frame.at(27, 17), background);
  expectNear(frame.at(30, 20), background);
}

}  // namespace
