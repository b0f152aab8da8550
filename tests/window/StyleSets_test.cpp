/*
 * Checks style values read by the settings service: the layout sizes of StyleMetrics, the brushes
 * of StyleBrushSet made from colour keys, and the icons of IconBitmapSet. Each test writes a
 * style.conf into the data folder, whose keys override the installed style, then acquires the
 * settings service through Settings, which first makes sure the Qt widgets application exists. The
 * brush and icon tests also hold the Direct2D service, and the icon test the image service, for
 * their scope.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <stdexcept>

#include "media/draw/Direct2DService.h"
#include "media/decode/ImageService.h"
#include "media/draw/RenderTargetWindow.h"
#include "platform/qt/DrawBitmap.h"
#include "platform/qt/DrawBrush.h"
#include "platform/qt/QtApplication.h"
#include "support/TestEnv.h"
#include "system/Service.h"
#include "system/SettingService.h"
#include "window/IconBitmapSet.h"
#include "window/StyleBrushSet.h"
#include "window/StyleMetrics.h"

namespace {

using Window::StyleMetrics;

// A style file of the data folder overrides single keys of the installed one.
void writeStyle(const std::string& text) { kvtest::writeFile(kvtest::dataRoot() + "/style.conf", text); }

struct Settings {
  // Holds the settings service for one test's scope and releases it at the end, so each test reads
  // its own style file.
  Settings() {
    Platform::QtApplication::ensureWidgets();
    System::Service<Setting::SettingService>::acquire();
  }
  ~Settings() { System::Service<Setting::SettingService>::release(); }
};

void expectColor(const System::ColorRGBA& c, float r, float g, float b, float a) {
  // Components are compared as floats within 1e-6, so 8-bit values are given as n / 255.
  EXPECT_NEAR(c.r, r, 1e-6);
  EXPECT_NEAR(c.g, g, 1e-6);
  EXPECT_NEAR(c.b, b, 1e-6);
  EXPECT_NEAR(c.a, a, 1e-6);
}

}  // namespace

TEST(StyleMetricsTest, LayoutSizesComeFromTheStyleWithTheirDefaults) {
  writeStyle("[Layout]\r\nWindowSeparatorSize=\r\nFooterHeight=30\r\nSettingItemHeight=18\r\n");
  Settings settings;
  // FooterHeight and SettingItemHeight come from this file, while the empty WindowSeparatorSize
  // keeps its default.
  EXPECT_EQ(StyleMetrics::windowSeparatorSize, 5);  // empty: the default
  EXPECT_EQ(StyleMetrics::footerHeight, 30);
  EXPECT_EQ(StyleMetrics::settingItemHeight, 18);
  EXPECT_EQ(StyleMetrics::settingItemRowHeight, 20);
  EXPECT_GT(StyleMetrics::listItemHeight, 0);  // from the installed style
}

TEST(StyleMetricsTest, AMissingRequiredSizeOrAMalformedOneStopsTheSettingsService) {
  const std::pair<const char*, const char*> cases[] = {
      {"[Layout]\r\nSettingItemHeight=\r\n", "ini file parameter invalid format(int) or undefined."},
      {"[Layout]\r\nFooterHeight=tall\r\n", "ini file parameter invalid format(int)."},
  };
  // Each style must make acquire throw the given message, and get must then give null, so no
  // half-made service is left.
  for (const auto& [style, message] : cases) {
    SCOPED_TRACE(style);
    writeStyle(style);
    Platform::QtApplication::ensureWidgets();
    try {
      System::Service<Setting::SettingService>::acquire();
      // release is reached only when acquire did not throw, which then counts as a failure.
      System::Service<Setting::SettingService>::release();
      ADD_FAILURE() << "no exception";
    } catch (const std::exception& e) {
      EXPECT_NE(std::string(e.what()).find(message), std::string::npos) << e.what();
    }
    EXPECT_EQ(System::Service<Setting::SettingService>::get(), nullptr);
  }
}

TEST(StyleBrushSetTest, BrushesFollowTheirKindsOfColourKeys) {
  writeStyle(
      "[Color]\r\nBackground=ff000080\r\nWindowBorder=00ff00\r\nBorder=0000ff\r\nFooterProgress=336699\r\n"
      "ObjectVideo=ff0000,00ff00,0000ff\r\nObjectAudio=ff0000, 00ff0080\r\nObjectControl=123456\r\n"
      "ClippingObject=zz\r\n");
  Settings settings;
  System::ServiceRef<Media::Direct2DService> draw;
  Media::RenderTargetWindow target(8, 8, nullptr);
  Window::StyleBrushSet brushes(target);

  // Eight digits carry alpha last, so ff000080 is red at 128/255; six digits give an opaque
  // colour.
  expectColor(brushes.background.get()->color(), 1, 0, 0, 128 / 255.0f);
  expectColor(brushes.windowBorder.get()->color(), 0, 1, 0, 1);
  // borderHalf is the Border colour at half alpha.
  expectColor(brushes.borderHalf.get()->color(), 0, 0, 1, 0.5f);
  // One colour serves both the progress background and the bar.
  expectColor(brushes.footerProgressBack.get()->color(), 0x33 / 255.0f, 0x66 / 255.0f, 0x99 / 255.0f, 1);
  expectColor(brushes.footerProgressBar.get()->color(), 0x33 / 255.0f, 0x66 / 255.0f, 0x99 / 255.0f, 1);
  // Gradients run from the first listed colour to the last; one colour gives a flat one.
  const auto& video = brushes.objectVideo.get()->stops();
  ASSERT_EQ(video.size(), 2u);
  expectColor(video[0].color, 1, 0, 0, 1);
  expectColor(video[1].color, 0, 0, 1, 1);
  const auto& control = brushes.objectControl.get()->stops();
  // A single colour gives two stops of the same opaque colour.
  expectColor(control[0].color, control[1].color.r, control[1].color.g, control[1].color.b, 1);
  // A fade goes from the last colour to the same colour transparent.
  const auto& fade = brushes.objectAudioFade.get()->stops();
  EXPECT_EQ(fade[0].position, 0.0f);
  expectColor(fade[0].color, 0, 1, 0, 128 / 255.0f);
  expectColor(fade[1].color, 0, 1, 0, 0);
  // A malformed colour fails when its brush is first used.
  try {
    // ClippingObject=zz is parsed only when the clipping fade brush is first asked for, so
    // creating the set did not throw.
    brushes.clippingObjectFade.get();
    ADD_FAILURE() << "no exception";
  } catch (const std::exception& e) {
    EXPECT_NE(std::string(e.what()).find("ini file parameter invalid format(RGB) or undefined."), std::string::npos);
  }
  // Every other brush of the installed style is made without error.
  EXPECT_NO_THROW(brushes.outsideDisplay.get());
  EXPECT_NO_THROW(brushes.anchorHover.get());
}

TEST(IconBitmapSetTest, EveryIconIsAThirtyTwoPixelPictureOfTheProgram) {
  Settings settings;
  System::ServiceRef<Media::Direct2DService> draw;
  System::ServiceRef<Media::ImageService> images;
  Window::IconBitmapSet icons;
  for (int i = 0; i < Window::IconBitmapSet::Count; ++i) {
    // Each index from 0 to Count - 1 is loaded, and the trace names its resource id.
    SCOPED_TRACE(Window::IconBitmapSet::kResourceIds[static_cast<size_t>(i)]);
    Platform::DrawBitmap* bitmap = icons.get(static_cast<Window::IconBitmapSet::Index>(i));
    ASSERT_NE(bitmap, nullptr);
    EXPECT_EQ(bitmap->width(), 32);
    EXPECT_EQ(bitmap->height(), 32);
    // Something is drawn on it.
    std::vector<uint32_t> pixels(32 * 32);
    bitmap->readPixels(pixels.data(), 32 * 4);
    // The top byte of each 32-bit pixel is taken as alpha, and more than 40 pixels that are not
    // fully transparent count as a drawn picture.
    EXPECT_GT(std::count_if(pixels.begin(), pixels.end(), [](uint32_t p) { return (p >> 24) != 0; }), 40);
  }
}
