/*
 * Creates the settings service against the test data root and checks what it loads: the main
 * configuration, frame rates, key codes, layout, colours, fonts, formats and the effect store. The
 * user's copies in the data root override the installed ones key by key, high-DPI mode scales
 * layout and font sizes, and input metrics come from a replaceable provider. Style-bound values
 * are registered during static initialisation and filled in the order they were bound when the
 * service is created. A failed start-up must leave neither the service nor the main store behind.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "support/TestEnv.h"
#include "system/Config.h"
#include "system/FileName.h"
#include "system/Logger.h"
#include "system/Service.h"
#include "system/SettingService.h"

using Setting::SettingService;

namespace {

// Style-bound values declared as other parts declare them: registered during static initialisation.
int settingItemRowHeight = 0;
std::wstring defaultFamily;
std::vector<int> initializerOrder;
// The initialiser runs when the service loads its settings and stores its result in
// settingItemRowHeight; the order list records that it runs before the one bound after it.
const bool rowHeightBound = SettingService::bindStyleValue<int>(settingItemRowHeight, [](SettingService& s) {
  initializerOrder.push_back(1);
  return s.layout().getValue("SettingItemHeight").toInt() + 2;
});
const bool familyBound = SettingService::bindStyleValue<std::wstring>(defaultFamily, [](SettingService& s) {
  initializerOrder.push_back(2);
  return s.font().getValue("DefaultFamily").toString(L"Yu Gothic UI");
});

std::string dataFile(const std::string& name) { return kvtest::dataRoot() + "/" + name; }

struct Settings {
  // The service is acquired on construction and released on destruction, so each test works with
  // its own instance.
  SettingService& service = System::Service<SettingService>::acquire();
  ~Settings() { System::Service<SettingService>::release(); }
};

}  // namespace

TEST(SettingService, AFreshDataRootGetsACompleteConfigurationFromTheShippedDefaults) {
  // The test relies on a data root with no user ini, so the service starts from the installed
  // defaults alone.
  ASSERT_FALSE(std::filesystem::exists(dataFile("korvane2.ini")));
  {
    Settings settings;
    SettingService& s = settings.service;
    for (const char* key : {"MainThreadPriority", "WorkerThreadPriority", "PixelFormat", "MaskFormat", "TemporaryImageCacheSize"})
      EXPECT_NO_THROW(s.config().getValue(key).toInt()) << key;
    EXPECT_EQ(s.config().getValue("PixelFormat").toInt(), 10);
    EXPECT_EQ(s.config().getValue("MaskFormat").toInt(), 65);
    for (const auto& zoom : s.config().getValue("PreviewZoom").split(",")) EXPECT_NO_THROW(zoom.toInt());
    // Frame rate names map to exact fractions, here 29.97 to 30000/1001.
    EXPECT_EQ(s.frameRate().ref().getValue("29.97").text, "30000/1001");
    EXPECT_FALSE(s.keyCode().ref().keys().empty());

    for (const char* key : {"WindowSeparatorSize", "FooterHeight", "ScrollBarSize", "TitleHeaderHeight", "SettingItemHeight",
                            "SettingHeaderHeight", "SettingItemHeaderWidth", "SettingItemMarginWidth", "ExplorerWindowNum",
                            "ExplorerHeaderHeight", "ListItemHeight", "LayerHeight", "LayerHeaderWidth", "TimeGaugeHeight",
                            "PlayerControlHeight"})
      EXPECT_GT(s.layout().ref().getValue(key).toInt(), 0) << key;
    for (const char* key :
         {"Background", "WindowBorder", "WindowSeparator", "Grouping", "GroupingHover", "GroupingSelect", "Border",
          "BorderFocus", "BorderSelect", "Footer", "FooterProgress", "TitleHeader", "Text", "TextDisable", "TextSelect",
          "ButtonBody", "ButtonBodyHover", "ButtonBodyPress", "ButtonBodyDisable", "ButtonBodySelect", "SliderCursor",
          "TrackBarRange", "ZoomGauge", "ZoomGaugeHover", "ZoomGaugeOff", "ZoomGaugeOffHover", "Layer", "LayerHeader",
          "LayerHover", "LayerDisable", "LayerRange", "LayerRangeFrame", "ObjectVideo", "ObjectVideoSelect",
          "ObjectVideoFilter", "ObjectVideoFilterSelect", "ObjectAudio", "ObjectAudioSelect", "ObjectAudioFilter",
          "ObjectAudioFilterSelect", "ObjectControl", "ObjectControlSelect", "ClippingObject", "ClippingObjectMask",
          "ObjectHover", "ObjectSection", "FrameCursor", "FrameCursorWide", "PlayerCursor", "GuideLine", "Anchor",
          "AnchorLine", "AnchorIn", "AnchorOut", "AnchorSelect", "AnchorHover", "AnchorEdge", "HandleX", "HandleY",
          "HandleZ", "HandleXHover", "HandleYHover", "HandleZHover", "OutsideDisplay", "CenterGroup"})
      for (const auto& colour : s.color().ref().getValue(key).split(",")) EXPECT_NO_THROW(colour.toRGBA()) << key;
    for (const char* key : {"Control", "EditControl", "LayerObject", "PreviewTime", "TimeGauge", "Footer", "TextEdit", "Log"})
      EXPECT_GT(s.font().ref().getValue(key).split(",")[0].toFloat(), 0) << key;
    for (const char* key : {"FooterLeft", "FooterRight"}) EXPECT_FALSE(s.format().ref().getValue(key).text.empty());
    EXPECT_TRUE(s.getEffectStore().hasSection("OldScript.trackmode"));

    // Both bound initialisers ran once, in the order they were bound.
    EXPECT_EQ(initializerOrder, (std::vector<int>{1, 2}));
    EXPECT_EQ(settingItemRowHeight, s.layout().getValue("SettingItemHeight").toInt() + 2);
    EXPECT_FALSE(defaultFamily.empty());
    EXPECT_GT(s.metrics().installedMemory, 0);
    EXPECT_FLOAT_EQ(s.getDpiScale(), 1.0f);

    // The logger is acquired and released while the settings are alive, and afterwards the ini
    // holds its section.
    System::Service<System::Log::Logger>::acquire();
    System::Service<System::Log::Logger>::release();
  }
  // After the last release the main store is gone and the ini has been written with CRLF line
  // ends.
  EXPECT_EQ(System::Config::mainStore(), nullptr);
  std::string ini = kvtest::readFile(dataFile("korvane2.ini"));
  EXPECT_NE(ini.find("[Logger]\r\nMaxViewLine=200\r\n"), std::string::npos) << ini;
  // HighDpiMode is read at start and, since it was absent, is added with an empty value.
  EXPECT_NE(ini.find("[Direct3D]\r\nHighDpiMode=\r\n"), std::string::npos) << ini;  // read at start, added empty
  // The installed conf files are only read, and no copy of them is written into the data root.
  for (const char* conf : {"system.conf", "style.conf", "effect.conf"}) EXPECT_FALSE(std::filesystem::exists(dataFile(conf)));
}

TEST(SettingService, TheUsersCopyWinsAndTheInstalledCopyFillsTheRest) {
  System::FileName::initializeVariableList();
  kvtest::writeFile(dataFile("style.conf"), "[Layout]\r\nLayerHeight=40\r\nOwnKey=7\r\n");
  kvtest::writeFile(dataFile("korvane2.ini"), "[Logger]\r\nMaxFileNum=9\r\n");
  Settings settings;
  // The user's style.conf sets LayerHeight and adds OwnKey, while FooterHeight still comes from
  // the installed copy.
  EXPECT_EQ(settings.service.layout().getValue("LayerHeight").toInt(), 40);
  EXPECT_EQ(settings.service.layout().getValue("OwnKey").toInt(), 7);
  EXPECT_EQ(settings.service.layout().getValue("FooterHeight").toInt(), 24);
  auto& logger = System::Service<System::Log::Logger>::acquire();
  // The MaxFileNum in the user ini reaches the logger created afterwards.
  EXPECT_EQ(logger.maxFileNum, 9);
  System::Service<System::Log::Logger>::release();
}

TEST(SettingService, HighDpiModeScalesLayoutAndFontSizes) {
  struct Case {
    int dpi;
    const char* layout20;
    const char* font9;
    float scale;
  } cases[] = {{144, "30", "14,Meiryo", 1.5f}, {192, "40", "18,Meiryo", 2.0f}, {96, "20", "9,Meiryo,third", 1.0f}};
  System::FileName::initializeVariableList();
  for (const auto& c : cases) {
    kvtest::writeFile(dataFile("style.conf"), "[Layout]\nA=20\nZero=0\nText=abc\n[Font]\nF=9,Meiryo,third\nG=x,y\n");
    // These files use bare line feeds, and they must load as well as CRLF files do.
    kvtest::writeFile(dataFile("korvane2.ini"), "[Direct3D]\nHighDpiMode=1\n");
    // The provider captures the current case by reference and runs when the service is acquired on
    // the next line.
    SettingService::setMetricsProvider([&](Setting::InputMetrics& m) { m.systemDpi = c.dpi; });
    Settings settings;
    SettingService& s = settings.service;
    EXPECT_EQ(s.layout().getValue("A").text, c.layout20) << c.dpi;
    // A scaled zero becomes 1, while at scale 1.0 it stays 0.
    EXPECT_EQ(s.layout().getValue("Zero").text, c.dpi == 96 ? "0" : "1") << c.dpi;
    EXPECT_EQ(s.layout().getValue("Text").text, "abc");
    // When scaled, a font value keeps only its size and first name, so "third" is dropped; at 96
    // the value is left whole.
    EXPECT_EQ(s.font().getValue("F").text, c.font9) << c.dpi;
    // A font value whose size is not a number is left as it is.
    EXPECT_EQ(s.font().getValue("G").text, "x,y");
    EXPECT_FLOAT_EQ(s.getDpiScale(), c.scale);
  }
  // Restores the default provider so later tests do not get this DPI.
  SettingService::setMetricsProvider(nullptr);
}

TEST(SettingService, AMalformedHighDpiModeStopsStartUpAndReleasesTheMainStore) {
  System::FileName::initializeVariableList();
  // "on" is not an integer, so reading HighDpiMode at start-up throws.
  kvtest::writeFile(dataFile("korvane2.ini"), "[Direct3D]\nHighDpiMode=on\n");
  try {
    System::Service<SettingService>::acquire();
    FAIL() << "no exception";
  } catch (const std::exception& e) {
    EXPECT_EQ(std::string(e.what()).rfind("ini file parameter invalid format(int).\n\n[Note]\nfile=", 0), 0u) << e.what();
  }
  // The throw leaves no service and no main store behind.
  EXPECT_EQ(System::Service<SettingService>::get(), nullptr);
  EXPECT_EQ(System::Config::mainStore(), nullptr);
}

TEST(SettingService, MetricsComeFromTheProviderWithTheDragFloor) {
  SettingService::setMetricsProvider([](Setting::InputMetrics& m) {
    m.dragWidth = 0;
    m.dragHeight = 7;
    m.doubleClickTime = 300;
  });
  Settings settings;
  // A drag width of 0 is raised to the floor of 1, while a height of 7 passes unchanged.
  EXPECT_EQ(settings.service.metrics().dragWidth, 1);
  EXPECT_EQ(settings.service.metrics().dragHeight, 7);
  EXPECT_EQ(settings.service.metrics().doubleClickTime, 300);
  // The provider did not set keyRepeatDelay, so it keeps its default of 500.
  EXPECT_EQ(settings.service.metrics().keyRepeatDelay, 500);
  SettingService::setMetricsProvider(nullptr);
}
