#include "media/draw/SvgDocument.h"

#include <sys/stat.h>

#include <string>

#include "media/gpu/GpuPixels.h"
#include "media/gpu/MediaGpuTest.h"
#include "media/gpu/ResourceBuffer.h"
#include "platform/qt/SvgDocument.h"
#include "support/TestEnv.h"

namespace {

class SvgFiles : public kvtest::MediaGpuTest {
 protected:
  std::wstring file(const std::string& name, const std::string& body) {
    kvtest::writeFile(dir.file(name), body);
    const std::string path = dir.file(name);
    return std::wstring(path.begin(), path.end());
  }
  static std::string svg(const std::string& inside, const std::string& root = "") {
    return R"svg(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 20 10" )svg" + root + ">" + inside + "</svg>";
  }
  kvtest::Pixels draw(const std::wstring& path, const System::ColorRGBA& color, uint32_t w = 20, uint32_t h = 10) {
    std::unique_ptr<Media::ResourceBuffer> out;
    Media::SvgDocument::setSize(out, path, w, h, color, 0);
    EXPECT_NE(out, nullptr);
    return kvtest::readPixels(*out);
  }
  kvtest::TempDir dir;
};

// Drawn colours within a step of 8 bits.
::testing::AssertionResult close(const kvtest::Rgba& got, const kvtest::Rgba& expected) {
  for (int k = 0; k < 4; ++k)
    if (!(std::fabs(got[k] - expected[k]) <= 0.01f))
      return ::testing::AssertionFailure() << "got (" << got[0] << ", " << got[1] << ", " << got[2] << ", " << got[3]
                                           << ")";
  return ::testing::AssertionSuccess();
}

}  // namespace

// One fill colour (or none) makes a document monochrome: it is drawn in the chosen colour, each element keeping
// its alpha; strokes keep theirs. Several fill colours stay as they are.
TEST_F(SvgFiles, MonochromeDocumentsTakeTheChosenColour) {
  const std::wstring mono = file("mono.svg", svg(R"svg(<rect width="10" height="10" fill="#ff0000"/>
      <rect x="10" width="10" height="5" style="fill: rgba(255, 0, 0, 0.5)"/>
      <rect x="10" y="5" width="10" height="5" fill="none" stroke="#0000ff" stroke-width="2"/>)svg"));
  EXPECT_TRUE(Media::SvgDocument(mono).monochrome);
  kvtest::Pixels p = draw(mono, {0, 1, 0, 0.3f});
  EXPECT_TRUE(close(p.at(5, 5), {0, 1, 0, 1}));
  EXPECT_TRUE(close(p.at(15, 2), {0, 0.5f, 0, 0.5f}));  // premultiplied
  EXPECT_TRUE(close(p.at(15, 9), {0, 0, 1, 1}));

  const std::wstring two = file("two.svg", svg(R"svg(<rect width="10" height="10" fill="red"/>
      <rect x="10" width="10" height="10" fill="blue"/>)svg"));
  EXPECT_FALSE(Media::SvgDocument(two).monochrome);
  p = draw(two, {0, 1, 0, 1});
  EXPECT_TRUE(close(p.at(5, 5), {1, 0, 0, 1}));
  EXPECT_TRUE(close(p.at(15, 5), {0, 0, 1, 1}));

  // No fill anywhere, or only black (which the first colour found does not change): the chosen colour.
  for (const char* body : {R"svg(<rect width="20" height="10"/>)svg",
                           R"svg(<g fill="#000000"><rect width="20" height="10"/></g>)svg"}) {
    p = draw(file("plain.svg", svg(body)), {1, 1, 0, 1});
    EXPECT_TRUE(close(p.at(10, 5), {1, 1, 0, 1})) << body;
  }
}

// A root with a size of its own is drawn at the image's size, its view box fitted by its aspect-ratio setting.
TEST_F(SvgFiles, TheRootTakesTheImagesSize) {
  const std::wstring path = file("icon.svg", R"svg(<svg xmlns="http://www.w3.org/2000/svg" width="24" height="24"
      viewBox="0 0 24 24"><rect width="24" height="24" fill="#fff"/></svg>)svg");
  const Media::SvgDocument document(path);
  EXPECT_TRUE(document.hasSize);
  std::unique_ptr<Media::ResourceBuffer> out;
  Media::SvgDocument::setSize(out, path, 200, 100, {1, 0, 0, 1}, 0);
  ASSERT_NE(out, nullptr);
  EXPECT_EQ(out->width, 200u);
  const kvtest::Pixels p = kvtest::readPixels(*out);
  EXPECT_LT(p.at(49, 50)[3], 0.01f);
  EXPECT_TRUE(close(p.at(51, 50), {1, 0, 0, 1}));
  EXPECT_TRUE(close(p.at(148, 99), {1, 0, 0, 1}));
  EXPECT_LT(p.at(151, 50)[3], 0.01f);
  Media::SvgDocument::setSize(out, path, 0, 10, {1, 0, 0, 1}, 0);
  EXPECT_EQ(out, nullptr);
}

TEST_F(SvgFiles, FilesThatAreNoDocumentCannotBeLoaded) {
  EXPECT_TRUE(Media::SvgDocument::isSvgFile(L"/x/FIGURE.SVG"));
  EXPECT_FALSE(Media::SvgDocument::isSvgFile(L"/x/figure.svgz"));
  EXPECT_TRUE(Media::SvgDocument::canLoad(file("good.svg", svg("<rect width=\"1\" height=\"1\"/>"))));
  EXPECT_FALSE(Media::SvgDocument::canLoad(file("text.svg", "just a text file")));
  EXPECT_FALSE(Media::SvgDocument::canLoad(file("broken.svg", svg("<rect>"))));
  EXPECT_FALSE(Media::SvgDocument::canLoad(dir.wpath() + L"/missing.svg"));
  EXPECT_FALSE(Media::SvgDocument::canLoad(dir.wpath()));
  // A pipe named like a figure is refused at once rather than waited on.
  ASSERT_EQ(::mkfifo(dir.file("pipe.svg").c_str(), 0600), 0);
  EXPECT_FALSE(Media::SvgDocument::canLoad(dir.wpath() + L"/pipe.svg"));
  std::unique_ptr<Media::ResourceBuffer> out;
  EXPECT_THROW(Media::SvgDocument::setSize(out, dir.wpath() + L"/text.svg", 10, 10, {1, 1, 1, 1}, 0),
               std::runtime_error);
  EXPECT_EQ(out, nullptr);
}
