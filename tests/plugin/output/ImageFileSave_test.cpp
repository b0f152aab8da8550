#include <cstdlib>
#include <filesystem>

#include "plugin/output/ExportTestSupport.h"
#include "plugin/output/JpgFileSave.h"
#include "plugin/output/PngFileSave.h"
#include "window/FooterBar.h"

namespace {

using namespace kvtest::output;

class ImageExport : public ExportFixture {
 protected:
  // Exports the cursor frame with the writer into the file and returns the tool's decoding as rgb24 or rgba.
  std::string exportImage(Plugin::OutputPlugin& writer, const std::string& name, const std::string& pixels) {
    const std::string path = dataFolder() + "/" + name;
    std::filesystem::remove(path);
    EXPECT_TRUE(exportFile(writer.makeFile(System::utf8ToWide(path))));
    EXPECT_EQ(output().lastOutcome(), Plugin::OutputService::Outcome::Completed);
    return decode(path, {"-f", "rawvideo", "-pix_fmt", pixels}, dataFolder());
  }
  static const uint8_t* pixel(const std::string& image, int x, int y, int channels) {
    return reinterpret_cast<const uint8_t*>(image.data()) + (size_t(y) * kWidth + x) * channels;
  }
};

// The PNG writer saves the frame at the edit cursor: opaque, exactly the rendered picture; with alpha, the
// colours straight and the uncovered pixels transparent.
TEST_F(ImageExport, ThePngWriterSavesTheCursorFrameWithOrWithoutAlpha) {
  makeScene(4);
  // A half-transparent square alone on frame 4.
  auto square = scene().createObjectByName(names::kColor, 3, 4, 4);
  dynamic_cast<ColorSource*>(square->effects.front().get())->color = {200 / 255.0f, 100 / 255.0f, 50 / 255.0f, 0.5f};
  scene().relayout();
  auto& png = plugin<Plugin::PngFileSave>();

  png.transparent = 0;
  scene().cursorFrame = 2;
  EXPECT_EQ(exportImage(png, "opaque.png", "rgb24"), renderRgb(2));
  EXPECT_FALSE(log.contains("INFO", "Plugin::OutputService::outputFileEnd", "export file failed"));

  png.transparent = 1;
  scene().cursorFrame = 4;
  const std::string rgba = exportImage(png, "alpha.png", "rgba");
  ASSERT_EQ(rgba.size(), size_t(kWidth) * kHeight * 4);
  const uint8_t* corner = pixel(rgba, 0, 0, 4);
  EXPECT_EQ(corner[3], 0);
  const uint8_t* centre = pixel(rgba, kWidth / 2, kHeight / 2, 4);
  EXPECT_NEAR(centre[0], 200, 2);
  EXPECT_NEAR(centre[1], 100, 2);
  EXPECT_NEAR(centre[2], 50, 2);
  EXPECT_NEAR(centre[3], 128, 1);
  // Images carry no completion notice.
  EXPECT_NE(windows().footer()->leftText(), L"ファイル出力が完了しました");
}

// The JPEG writer saves the cursor frame close to the rendered picture, at the quality of its setting.
TEST_F(ImageExport, TheJpegWriterSavesTheCursorFrameAtItsQuality) {
  makeScene(4);
  scene().cursorFrame = 1;
  auto& jpeg = plugin<Plugin::JpgFileSave>();
  jpeg.quality = 95;
  const std::string decoded = exportImage(jpeg, "frame.jpg", "rgb24");
  const std::string expected = renderRgb(1);
  ASSERT_EQ(decoded.size(), expected.size());
  long total = 0;
  for (size_t i = 0; i < decoded.size(); ++i)
    total += std::abs(int(uint8_t(decoded[i])) - int(uint8_t(expected[i])));
  EXPECT_LT(double(total) / double(decoded.size()), 3.0);
  // Inside the flat areas the colour holds: the background corner and the square's centre.
  for (const auto& [x, y] : {std::pair{2, 2}, std::pair{kWidth / 2, kHeight / 2}}) {
    for (int c = 0; c < 3; ++c) {
      EXPECT_NEAR(pixel(decoded, x, y, 3)[c], pixel(expected, x, y, 3)[c], 6) << x << "," << y;
    }
  }
  const auto size = [&](int quality) {
    jpeg.quality = quality;
    exportImage(jpeg, "q.jpg", "rgb24");
    return std::filesystem::file_size(dataFolder() + "/q.jpg");
  };
  EXPECT_GT(size(100), size(5));
}

}  // namespace
