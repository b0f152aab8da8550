/*
 * Tests Media::ImageService's conversions between pixel memory and image files or program
 * resources. saveToFile encodes a BGRX frame of given width, height and pitch as PNG or JPEG with
 * at most one encoder option. loadFromFile, loadFromResource and readHeader return images or
 * headers. Failures surface as std::runtime_error plus an ERROR log line naming the failing call
 * and its HRESULT text. The tests also check that failed saves leave the target and its folder
 * untouched, that an overwrite keeps the file mode, and that the 16384-pixel side limit applies
 * from the header without decoding, as decodedPictures counts.
 */
#include "media/decode/ImageService.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <tuple>
#include <utility>
#include <vector>

#include "media/gpu/ImageBuffer.h"
#include "support/LogCapture.h"
#include "support/MediaFixtures.h"
#include "support/MediaTool.h"
#include "support/TestEnv.h"
#include "system/Service.h"
#include "system/Text.h"

using Media::ImageService;

namespace {

std::vector<std::string> filesIn(const std::string& dir) {
  std::vector<std::string> names;
  // Names only, in directory order, used to count files and find leftovers.
  for (const auto& entry : std::filesystem::directory_iterator(dir)) names.push_back(entry.path().filename().string());
  return names;
}

}  // namespace

TEST(ImageService, SavesAndLoadsThroughTheFormatsTheWritersUse) {
  kvtest::TempDir dir;
  System::ServiceRef<ImageService> service;
  // A BGRX export frame: blue left pixel, green right, on two rows of a padded pitch.
  std::vector<uint8_t> bgrx(64 * 2, 0);
  for (int r = 0; r < 2; ++r) {
    uint8_t* row = bgrx.data() + r * 64;
    row[0] = 255;  // blue
    // Pixel 1 starts at byte 4, so byte 5 is its green.
    row[5] = 255;  // green
  }
  std::wstring png = System::utf8ToWide(dir.file("frame.png"));
  service->saveToFile(png, bgrx.data(), 2, 2, 64, ImageService::PixelFormat::kBgr32, ImageService::Container::kPng,
                      std::nullopt);
  // Byte 25 is the PNG header's colour type, where 2 is RGB without alpha, so the unused X byte is
  // not stored.
  EXPECT_EQ(static_cast<uint8_t>(kvtest::readFile(dir.file("frame.png"))[25]), 2);  // written as RGB
  auto image = service->loadFromFile(png);
  ASSERT_TRUE(image);
  EXPECT_EQ(image->format, 28);
  EXPECT_EQ(image->width, 2u);
  EXPECT_EQ(image->height, 2);
  // Loaded rows are 32 bytes apart, not the source's 64.
  EXPECT_EQ(image->pitch, 32u);
  const uint8_t* row = image->row(1);
  // The loaded bytes run red, green, blue, alpha with alpha 255: blue reads 0, 0, 255, 255 and
  // green 0, 255, 0, 255.
  EXPECT_EQ(std::vector<uint8_t>(row, row + 8), (std::vector<uint8_t>{0, 0, 255, 255, 0, 255, 0, 255}));

  // JPEG at quality 0.9 through the one option the JPEG writer passes.
  std::vector<uint8_t> grey(64 * 16 * 4, 0x80);
  std::wstring jpg = System::utf8ToWide(dir.file("frame.jpg"));
  service->saveToFile(jpg, grey.data(), 64, 16, 256, ImageService::PixelFormat::kBgr32, ImageService::Container::kJpeg,
                      ImageService::EncoderOption{L"ImageQuality", 0.9f});
  auto decoded = service->loadFromFile(jpg);
  ASSERT_TRUE(decoded);
  // JPEG is lossy, so a middle pixel may be off by 2.
  EXPECT_NEAR(decoded->row(8)[4], 0x80, 2);
  // Two files remain, the PNG and the JPEG, so no temporary file is left behind.
  EXPECT_EQ(filesIn(dir.path()).size(), 2u);  // no temporary files left
}

TEST(ImageService, FailedSavesLeaveNoFileAndKeepTheOldOne) {
  kvtest::TempDir dir;
  kvtest::LogCapture log;
  ImageService service;
  std::vector<uint8_t> pixels(32 * 4, 0x40);
  // The parent folders do not exist, so the save fails before anything is written.
  std::wstring missing = System::utf8ToWide(dir.file("no/such/folder.png"));
  EXPECT_THROW(service.saveToFile(missing, pixels.data(), 4, 4, 32, ImageService::PixelFormat::kBgr32,
                                  ImageService::Container::kPng, std::nullopt),
               std::runtime_error);
  EXPECT_TRUE(log.contains("ERROR", "Exception",
                           "stream->InitializeFromFilename() failed in Media::ImageService::saveToFile() "
                           "[The system cannot find the file specified.] (HRESULT: 0x80070002)"));

  // A save that fails once the file is being written: the earlier file stays as it was, nothing else appears.
  std::string path = dir.file("kept.png");
  // A file already at the target shows that the next two failing saves leave it untouched.
  kvtest::writeFile(path, "earlier contents");
  // An encoder option name the JPEG writer does not know makes the save fail.
  EXPECT_THROW(service.saveToFile(System::utf8ToWide(path), pixels.data(), 4, 4, 32, ImageService::PixelFormat::kBgr32,
                                  ImageService::Container::kJpeg, ImageService::EncoderOption{L"Unknown", 1.0f}),
               std::runtime_error);
  // A width of 0 makes SetSize fail.
  EXPECT_THROW(service.saveToFile(System::utf8ToWide(path), pixels.data(), 0, 4, 32, ImageService::PixelFormat::kBgr32,
                                  ImageService::Container::kPng, std::nullopt),
               std::runtime_error);
  EXPECT_TRUE(log.contains("ERROR", "Exception",
                           "frame->SetSize() failed in Media::ImageService::saveToFile() [The parameter is incorrect.] "
                           "(HRESULT: 0x80070057)"));
  EXPECT_EQ(kvtest::readFile(path), "earlier contents");
  // The failed saves left neither a temporary file nor a new one.
  EXPECT_EQ(filesIn(dir.path()), std::vector<std::string>{"kept.png"});

  // An overwrite keeps the file's mode.
  chmod(path.c_str(), 0640);
  service.saveToFile(System::utf8ToWide(path), pixels.data(), 4, 4, 32, ImageService::PixelFormat::kBgr32,
                     ImageService::Container::kPng, std::nullopt);
  struct stat st {};
  ASSERT_EQ(stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
}

TEST(ImageService, LoadsFirstFramesAndRefusesWhatIsNoPicture) {
  kvtest::TempDir dir;
  kvtest::LogCapture log;
  ImageService service;
  std::string gif = dir.file("two.gif");
  ASSERT_TRUE(kvtest::ffmpeg(
      {"-f", "lavfi", "-i", "color=c=red:s=8x6:r=2:d=1", "-vf", "drawbox=c=blue:t=fill:enable='gte(n,1)'", gif}));
  auto first = service.loadFromFile(System::utf8ToWide(gif));
  ASSERT_TRUE(first);
  // In the loaded red, green, blue, alpha order, red is high and blue low.
  EXPECT_GT(first->row(0)[0], 240);  // red: the first frame
  EXPECT_LT(first->row(0)[2], 16);

  std::string deep = dir.file("deep.png");
  ASSERT_TRUE(kvtest::ffmpeg(
      {"-f", "lavfi", "-i", "color=c=0x3366CC:s=4x4,format=rgb24,format=rgba64be", "-frames:v", "1", deep}));
  auto eight = service.loadFromFile(System::utf8ToWide(deep));
  ASSERT_TRUE(eight);
  EXPECT_EQ(eight->format, 28);
  EXPECT_NEAR(eight->row(0)[1], 0x66, 1);

  kvtest::writeFile(dir.file("text.png"), "no picture here");
  // No decoder recognises plain text, so creating one fails.
  EXPECT_THROW(service.loadFromFile(System::utf8ToWide(dir.file("text.png"))), std::runtime_error);
  EXPECT_TRUE(log.contains("ERROR", "Exception",
                           "factory->CreateDecoderFromFilename() failed in Media::ImageService::loadFromFile() "
                           "[The data is invalid.] (HRESULT: 0x8007000D)"));
  std::string png = kvtest::readFile(deep);
  // Cutting off the last 20 bytes truncates the file, and the load throws.
  kvtest::writeFile(dir.file("cut.png"), png.substr(0, png.size() - 20));
  EXPECT_THROW(service.loadFromFile(System::utf8ToWide(dir.file("cut.png"))), std::runtime_error);
}

TEST(ImageService, ProgramImagesComePremultiplied) {
  kvtest::LogCapture log;
  ImageService service;
  // Resource 7 is a 4 x 2 picture.
  auto icon = service.loadFromResource(7);
  ASSERT_TRUE(icon);
  EXPECT_EQ(icon->format, 87);
  EXPECT_EQ(icon->width, 4u);
  EXPECT_EQ(icon->height, 2);
  const uint8_t* pixel = icon->row(1);
  // In this format red sits at byte 2 and alpha at byte 3; blue and green are 0.
  EXPECT_EQ(pixel[0], 0);
  EXPECT_EQ(pixel[1], 0);
  EXPECT_NEAR(pixel[2], 128, 1);  // red at half alpha, premultiplied
  EXPECT_NEAR(pixel[3], 128, 1);
  // No resource 8 exists, so FindResource fails.
  EXPECT_THROW(service.loadFromResource(8), std::runtime_error);
  EXPECT_TRUE(log.contains("ERROR", "Exception",
                           "FindResource() failed in Media::ImageService::loadFromResource() "
                           "[The specified resource name cannot be found in the image file.] (HRESULT: 0x80070716)"));
}

// A picture file can declare gigabytes of pixels in a few bytes. Pictures over the GPU's 16384 pixels a side are
// refused from their header with a clear error; pictures up to it load.
TEST(ImageService, PicturesBeyondTheGpuLimitAreRefusedFromTheirHeader) {
  kvtest::TempDir dir;
  kvtest::LogCapture log;
  ImageService service;
  // 26 bytes of GIF: screen and image 17925 x 14648, no colours, an empty picture.
  const std::string gif("GIF89a\x05\x46\x38\x39\x00\x00\x00"
                        ",\x00\x00\x00\x00\x05\x46\x38\x39\x00\x02\x00;",
                        26);
  kvtest::writeFile(dir.file("bomb.gif"), gif);
  // A PNG header claiming 32000 x 32000 pixels.
  kvtest::writeFile(dir.file("bomb.png"), kvtest::pngHeaderOnly(32000, 32000));
  // One pixel wider than the limit.
  ASSERT_TRUE(kvtest::ffmpeg({"-f", "lavfi", "-i", "color=c=0x3366CC:s=16385x2,format=rgb24", "-frames:v", "1",
                              dir.file("wide.png")}));
  struct Case {
    const char* name;
    const char* note;
  } refused[] = {{"bomb.gif", "17925 x 14648 pixels, at most 16384 x 16384"},
                 {"bomb.png", "32000 x 32000 pixels"},
                 {"wide.png", "16385 x 2 pixels"}};
  // The header alone refuses them as the load does, and decodes nothing.
  const std::pair<const char*, std::function<void(const std::wstring&)>> calls[] = {
      {"Media::ImageService::loadFromFile", [&](const std::wstring& path) { service.loadFromFile(path); }},
      {"Media::ImageService::readHeader", [&](const std::wstring& path) { service.readHeader(path); }}};
  // An unchanged count afterwards shows the refusals came from the header, before any decoding.
  const uint64_t decoded = ImageService::decodedPictures();
  for (const Case& c : refused) {
    SCOPED_TRACE(c.name);
    for (const auto& [place, call] : calls) {
      try {
        call(System::utf8ToWide(dir.file(c.name)));
        // Reached only if the call returned without throwing.
        ADD_FAILURE() << "accepted by " << place;
      } catch (const std::runtime_error& e) {
        std::string text = e.what();
        EXPECT_NE(text.find("image too large."), std::string::npos) << text;
        EXPECT_NE(text.find(c.note), std::string::npos) << text;
        EXPECT_NE(text.find(place), std::string::npos) << text;
      }
    }
  }
  EXPECT_EQ(ImageService::decodedPictures(), decoded);

  // Exactly 16384 wide, and 16384 tall as a JPEG, must load.
  ASSERT_TRUE(kvtest::ffmpeg({"-f", "lavfi", "-i", "color=c=0x3366CC:s=16384x2,format=rgb24", "-frames:v", "1",
                              dir.file("widest.png")}));
  ASSERT_TRUE(kvtest::ffmpeg({"-f", "lavfi", "-i", "color=c=0x3366CC:s=8x16384", "-frames:v", "1", "-q:v", "2",
                              dir.file("tallest.jpg")}));
  // Width is unsigned and height int, matching the types of the image's fields.
  for (auto [name, width, height] : {std::tuple{"widest.png", 16384u, 2}, std::tuple{"tallest.jpg", 8u, 16384}}) {
    SCOPED_TRACE(name);
    const ImageService::ImageHeader header = service.readHeader(System::utf8ToWide(dir.file(name)));
    auto image = service.loadFromFile(System::utf8ToWide(dir.file(name)));
    ASSERT_TRUE(image);
    EXPECT_EQ(image->width, width);
    EXPECT_EQ(image->height, height);
    // readHeader must agree with the decoded image on width, height and format.
    EXPECT_EQ(header.width, image->width);
    EXPECT_EQ(header.height, uint32_t(image->height));
    EXPECT_EQ(header.format, image->format);
    // The last pixel of the last row, 4 bytes per pixel.
    const uint8_t* last = image->row(uint32_t(image->height) - 1) + (image->width - 1) * 4;
    // Colour 0x3366CC reads as bytes 0x33, 0x66, 0xCC with alpha 255; the tolerance of 6 covers
    // JPEG loss.
    EXPECT_NEAR(last[0], 0x33, 6);
    EXPECT_NEAR(last[1], 0x66, 6);
    EXPECT_NEAR(last[2], 0xCC, 6);
    EXPECT_EQ(last[3], 255);
  }
}
