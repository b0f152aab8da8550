#include <gtest/gtest.h>

#include <cmath>

#include "effects/EffectsTestSupport.h"
#include "effects/OptionList.h"
#include "effects/camera/CameraControl.h"
#include "effects/camera/CameraLight.h"
#include "effects/camera/CameraLightAmbient.h"
#include "effects/camera/CameraOption.h"
#include "media/gpu/ResourceBuffer.h"
#include "render/VideoRenderContext.h"
#include "system/Text.h"

// The camera, group, part-filter, scene-change and particle classes in the catalogue, the light records, the
// facing option and the camera's focal length.
namespace {

using Catalogue = kvtest::CatalogueTest;

TEST_F(Catalogue, SceneClassesRegisterWithTheirHeaders) {
  struct Case {
    const wchar_t* name;
    int32_t order;
    uint8_t kind, media, type;
    const wchar_t* category;
    size_t items;
  } cases[] = {
      {L"パーティクル出力", 20, 2, 1, 1, L"", 21},
      {L"部分フィルタ", 21, 4, 1, 1, L"", 9},
      {L"グループ制御", 22, 4, 1, 1, L"オブジェクト制御", 8},
      {L"グループ制御(音声)", 23, 4, 2, 2, L"オブジェクト制御", 3},
      {L"カメラ制御", 24, 4, 1, 4, L"オブジェクト制御", 10},
      {L"シーンチェンジ", 67, 4, 1, 5, L"シーンチェンジ", 7},
      {L"並行光源(カメラ制御)", 70, 3, 4, 4, L"カメラ制御", 5},
      {L"環境光(カメラ制御)", 71, 3, 4, 4, L"カメラ制御", 2},
      {L"ライトブルーム(カメラ制御)", 72, 3, 4, 4, L"カメラ制御", 2},
      {L"材質設定(カメラ制御)", 73, 3, 1, 1, L"カメラ制御", 1},
      {L"カメラ制御オプション", 74, 3, 1, 1, L"カメラ制御", 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << System::wideToUtf8(c.name));
    EXPECT_EQ(registry->findEffect(c.name).order, c.order);
    auto effect = create(c.name);
    ASSERT_TRUE(effect);
    EXPECT_EQ(effect->kind, c.kind);
    EXPECT_EQ(effect->media, c.media);
    EXPECT_EQ(effect->type, c.type);
    EXPECT_EQ(std::wstring(effect->category), c.category);
    EXPECT_EQ(effect->items.size(), c.items);
  }
}

// A directional light points towards where it comes from; its fourth colour component is the unlit share it
// leaves, an ambient light leaves none.
TEST_F(Catalogue, LightsMakeTheirRecords) {
  auto light = make<Effect::CameraLight>(Effect::CameraLight::kName);
  Render::RenderContext context;
  struct Case {
    double latitude, longitude, brightness;
    float pos[3];
    float col[4];
  } cases[] = {
      {0, 0, 50, {0, 0, -1}, {0.5f, 0.5f, 0.5f, 0.5f}},
      {0, 0, 0, {0, 0, -1}, {0, 0, 0, 1}},  // still a record: black, all of the unlit share left
      {0, 0, 150, {0, 0, -1}, {1.5f, 1.5f, 1.5f, 0}},
      {30, 0, 100, {0, -0.5f, -0.8660254f}, {1, 1, 1, 0}},  // from above (y points down)
      {30, 90, 100, {0.8660254f, -0.5f, 0}, {1, 1, 1, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.latitude << ", " << c.longitude << ", " << c.brightness);
    light->latitude.setValueAt(c.latitude, 0);
    light->longitude.setValueAt(c.longitude, 0);
    light->brightness.setValueAt(c.brightness, 0);
    const Effect::LightSource record = light->makeLight(context);
    EXPECT_EQ(record.type, Effect::LightSource::kDirectional);
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(record.pos[k], c.pos[k], 1e-5f) << k;
    for (int k = 0; k < 4; ++k) EXPECT_NEAR(record.col[k], c.col[k], 1e-5f) << k;
  }
  light->color.setColor(255, 0, 51);
  light->brightness.setValueAt(50, 0);
  const Effect::LightSource tinted = light->makeLight(context);
  EXPECT_NEAR(tinted.col[0], 0.5f, 1e-6f);
  EXPECT_NEAR(tinted.col[2], 0.1f, 1e-6f);

  auto ambient = make<Effect::CameraLightAmbient>(Effect::CameraLightAmbient::kName);
  ambient->brightness.setValueAt(20, 0);
  const Effect::LightSource a = ambient->makeLight(context);
  EXPECT_EQ(a.type, Effect::LightSource::kAmbient);
  EXPECT_EQ(a.pos[2], 0.0f);
  EXPECT_NEAR(a.col[1], 0.2f, 1e-6f);
  EXPECT_EQ(a.col[3], 0.0f);
  EXPECT_EQ(sizeof(Effect::LightSource), 32u);
}

// The facing option stores the list's value (3); files written with the older value 1 read back as 3.
TEST_F(Catalogue, FacingTheCameraIsStoredAsTheListsValue) {
  auto option = make<Effect::CameraOption>(Effect::CameraOption::kName);
  Effect::FacingSelect& facing = option->facing;
  EXPECT_EQ(facing.value, 0);
  facing.fromString("カメラの方を向く");
  EXPECT_EQ(facing.value, Effect::OptionList::kFacingCamera);
  EXPECT_EQ(facing.toString(), "カメラの方を向く");
  struct Case {
    const char* text;
    bool legacy;
    int32_t value;
  } cases[] = {{"1", false, 3}, {"1", true, 3}, {"3", true, 3}, {"0", true, 0}, {"標準", false, 0}, {"2", true, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    facing.value = c.value == 0 ? 3 : 0;
    if (c.legacy) {
      facing.fromLegacyString(c.text, "オブジェクトの向き", option->name, false);
    } else {
      facing.fromString(c.text);
    }
    EXPECT_EQ(facing.value, c.value);
  }
  // A copy keeps the older form's reading.
  auto copy = facing.clone();
  copy->fromString("1");
  EXPECT_EQ(dynamic_cast<Effect::FacingSelect&>(*copy).value, 3);
}

// The camera option and the material only set drawing fields; the image passes through.
TEST_F(Catalogue, OptionsSetTheDrawingFieldsOnly) {
  auto option = make<Effect::CameraOption>(Effect::CameraOption::kName);
  option->facing.value = Effect::OptionList::kFacingCamera;
  option->hideBackFace.value = true;
  Render::VideoRenderContext context;
  Effect::EffectBase::ImageHolder result;
  auto& out = option->filterVideo(result, context, nullptr);
  EXPECT_EQ(out, nullptr);
  EXPECT_EQ(context.transform.facing, Render::ObjectTransform::kFacingCamera);
  EXPECT_EQ(context.transform.backFace, 1);
}

// Field of view 0 keeps the default focal length; 60 degrees on a 1080-pixel frame gives 540 / tan 30.
TEST(CameraFocal, FollowsTheVerticalFieldOfView) {
  EXPECT_EQ(Effect::CameraControl::focalLength(0, 1080), 1024.0f);
  EXPECT_NEAR(Effect::CameraControl::focalLength(60, 1080), 935.3f, 0.05f);
  EXPECT_NEAR(Effect::CameraControl::focalLength(90, 36), 18.0f, 1e-4f);
}

// The default camera's matrix puts the picture plane where the plain drawing does; eye on the target looks along
// +z.
TEST(CameraMatrix, TheDefaultViewIsThePlainPicture) {
  Effect::CameraControl::View view;
  const System::Matrix4 m = Effect::CameraControl::viewTilt(view) * Effect::CameraControl::projection(1024, 64, 36);
  const System::Vector4 p = m.transformPoint(10, -5, 0);
  EXPECT_NEAR(p.x / p.w * 32, 10, 1e-4);
  EXPECT_NEAR(-p.y / p.w * 18, -5, 1e-4);
  EXPECT_NEAR(p.z / p.w, 0.05, 1e-6);  // F / 20 / z
  view.target = view.eye;
  const System::Vector4 q = Effect::CameraControl::viewTilt(view).transformPoint(0, 0, 0);
  EXPECT_NEAR(q.z, 1024, 1e-3);
  EXPECT_TRUE(std::isfinite(q.x));
  view = {};
  view.tilt = 90;
  const System::Vector4 r = Effect::CameraControl::viewTilt(view).transformPoint(10, 0, 0);
  EXPECT_NEAR(r.x, 0, 1e-4);
  EXPECT_NEAR(std::fabs(r.y), 10, 1e-4);
}

}  // namespace
