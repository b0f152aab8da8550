/*
 * Tests drawing resources built from the style settings. The fixture writes a style.conf into the
 * directory named by KORVANE2_APPDATA before acquiring SettingService, so colours and fonts come
 * from that file. The tests cover solid and gradient brushes from [Color] keys, the fixed stroke
 * style list, the caching in TextFormat and the measuring in TextLayout, a failing format size,
 * and the GDI font list built from [Font] Control.
 */
#include <cstdlib>

#include "media/draw/Draw2DTest.h"
#include "media/draw/ColorBrush.h"
#include "media/draw/GdiFontList.h"
#include "media/draw/GradientBrush.h"
#include "media/draw/RenderTargetWindow.h"
#include "media/draw/StrokeStyleList.h"
#include "media/draw/TextFormat.h"
#include "media/draw/TextLayout.h"
#include "platform/qt/ControlFont.h"
#include "platform/qt/DrawBrush.h"
#include "platform/qt/StrokeStyle.h"
#include "platform/qt/TextLayout.h"
#include "support/TestEnv.h"
#include "system/SettingService.h"

namespace {

class StyleResources : public kvtest::Draw2DTest {
 protected:
  void SetUp() override {
    // The file must exist before SettingService is acquired. FooterProgress, Three and Fade are
    // valid colours, Bad has only five hex digits, and Control gives a fractional size and a
    // family.
    kvtest::writeFile(std::string(std::getenv("KORVANE2_APPDATA")) + "/style.conf",
                      "[Color]\r\nFooterProgress=336699\r\nThree=ff0000,00ff00,0000ff\r\nFade=11223380\r\n"
                      "Bad=12345\r\n[Font]\r\nControl=16.7,DejaVu Sans\r\nLog=12\r\n");
    System::Service<Setting::SettingService>::acquire();
    kvtest::Draw2DTest::SetUp();
  }
  // Tears down in the reverse order of SetUp, so SettingService outlives the drawing base.
  void TearDown() override {
    kvtest::Draw2DTest::TearDown();
    System::Service<Setting::SettingService>::release();
  }
  Media::RenderTargetWindow window{10, 10, nullptr};
};

void expectColor(const System::ColorRGBA& c, float r, float g, float b, float a) {
  EXPECT_NEAR(c.r, r, 1e-6);
  EXPECT_NEAR(c.g, g, 1e-6);
  EXPECT_NEAR(c.b, b, 1e-6);
  EXPECT_NEAR(c.a, a, 1e-6);
}

}  // namespace

TEST_F(StyleResources, StyleColoursMakeSolidAndGradientBrushes) {
  std::shared_ptr<Platform::SolidColorBrush> solid;
  // Fade's fourth byte is the alpha: 0x80 / 255 ≈ 0.502.
  Resource::ColorBrush::createStyleColor(window, "Fade", &solid);
  expectColor(solid->color(), 0x11 / 255.0f, 0x22 / 255.0f, 0x33 / 255.0f, 0x80 / 255.0f);
  // One colour serves every index of the list.
  for (int index : {0, 1}) {
    // Both indices give FooterProgress's 336699 with alpha 1, since only one colour is configured.
    Resource::ColorBrush::createStyleColorList(window, index, &solid);
    expectColor(solid->color(), 0x33 / 255.0f, 0x66 / 255.0f, 0x99 / 255.0f, 1);
  }
  // Three colours: the gradient runs from the first to the last.
  std::shared_ptr<Platform::LinearGradientBrush> gradient;
  Resource::GradientBrush::createStyleColor(window, "Three", &gradient);
  // Three colours give only two stops, the first (red) and the last (blue); the green in the
  // middle is not a stop.
  ASSERT_EQ(gradient->stops().size(), 2u);
  expectColor(gradient->stops()[0].color, 1, 0, 0, 1);
  expectColor(gradient->stops()[1].color, 0, 0, 1, 1);
  // A fade starts fully transparent and ends at the colour's own alpha.
  Resource::GradientBrush::createStyleColorFade(window, "Fade", 0.0f, &gradient);
  expectColor(gradient->stops()[0].color, 0x11 / 255.0f, 0x22 / 255.0f, 0x33 / 255.0f, 0);
  expectColor(gradient->stops()[1].color, 0x11 / 255.0f, 0x22 / 255.0f, 0x33 / 255.0f, 0x80 / 255.0f);
  // A missing key or a text that is not a colour makes no brush.
  for (const char* key : {"Missing", "Bad", "Three"}) {
    solid.reset();
    try {
      Resource::ColorBrush::createStyleColor(window, key, &solid);
      ADD_FAILURE() << key;
    } catch (const std::exception& e) {
      EXPECT_NE(std::string(e.what()).find("ini file parameter invalid format(RGB) or undefined."), std::string::npos);
    }
    EXPECT_EQ(solid, nullptr);
  }
}

TEST_F(StyleResources, StrokeStylesAreMadeOnceWithTheirRows) {
  Resource::StrokeStyleList list;
  // The style is made only on the first get; the second get returns the same pointer.
  EXPECT_EQ(list.styles[0].resource, nullptr);
  Platform::StrokeStyle* dashed = list.styles[0].get();
  EXPECT_EQ(list.styles[0].get(), dashed);
  // Style 0 is a custom dash of 3 on, 3 off, with miter limit 10.
  EXPECT_EQ(dashed->pattern(), (std::vector<float>{3.0f, 3.0f}));
  EXPECT_EQ(dashed->properties().dashStyle, Platform::DashStyle::Custom);
  EXPECT_FLOAT_EQ(dashed->properties().miterLimit, 10.0f);
  EXPECT_EQ(list.styles[1].get()->properties().dashStyle, Platform::DashStyle::Dash);
  EXPECT_EQ(list.styles[2].get()->properties().startCap, Platform::CapStyle::Round);
  EXPECT_EQ(list.styles[2].get()->properties().lineJoin, Platform::LineJoin::Round);
  EXPECT_EQ(list.styles[3].get()->properties().lineJoin, Platform::LineJoin::Bevel);
}

TEST_F(StyleResources, TextFormatsCacheTheirHeightAndSignAndLayoutsMeasureWhatTheyAreGiven) {
  int made = 0;
  Resource::TextFormat format([&](std::shared_ptr<Platform::TextFormat>* out) {
    ++made;
    *out = Resource::TextFormat::create(L"DejaVu Sans", 20.0f);
  });
  EXPECT_EQ(format.getName(), L"DejaVu Sans");
  EXPECT_EQ(format.get()->wordWrapping(), Platform::WordWrapping::NoWrap);
  const float height = format.getHeight();
  EXPECT_GT(height, 20.0f);
  // A nonzero height is returned as stored. Setting it back to 0 makes getHeight measure again,
  // giving the same value without recreating the format.
  format.height = 7.0f;  // a measured height is not measured again
  EXPECT_EQ(format.getHeight(), 7.0f);
  format.height = 0.0f;
  EXPECT_EQ(format.getHeight(), height);
  const auto& sign = format.getTrimmingSign();
  EXPECT_EQ(format.getTrimmingSign(), sign);
  EXPECT_EQ(made, 1);

  // Length 0 measures up to the terminating zero; an explicit length takes that many characters.
  Resource::TextLayout three, two;
  // With no length given, the text is taken up to its terminating zero; with length 2 only "ab" is
  // laid out, so it measures narrower.
  three.resource = Resource::TextLayout::create(*format.get(), L"abc");
  two.resource = Resource::TextLayout::create(*format.get(), L"abc", 2);
  EXPECT_EQ(three.resource->shownText(), L"abc");
  EXPECT_EQ(two.resource->shownText(), L"ab");
  EXPECT_LT(two.getMetrics().width, three.getMetrics().width);
  // A layout made without a width reports a layout width of 65536.
  EXPECT_EQ(three.getMetrics().layoutWidth, 65536.0f);
  // A negative width is clamped to a max width of 0, so nothing of the text fits and only the
  // trimming sign's text is shown.
  three.setTrimming(-5, sign);
  EXPECT_EQ(three.resource->maxWidth(), 0.0f);
  EXPECT_EQ(three.resource->shownText(), sign->text());
}

TEST_F(StyleResources, CreatingAFormatWithABadSizeFails) {
  // A size of 0 makes create throw std::runtime_error.
  EXPECT_THROW(Resource::TextFormat::create(L"DejaVu Sans", 0.0f), std::runtime_error);
}

TEST_F(StyleResources, ControlsGetTheStyleFontAtItsCharacterHeight) {
  Resource::GdiFontList fonts;
  EXPECT_EQ(fonts.font->family(), L"DejaVu Sans");
  // Control=16.7 gives a pixel height of 16.
  EXPECT_EQ(fonts.font->pixelHeight(), 16);  // the fraction is dropped
}
