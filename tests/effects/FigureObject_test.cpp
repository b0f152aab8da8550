#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "edit/UpdateSection.h"
#include "effects/SourceObjectTest.h"
#include "effects/figure/FigureLoad.h"
#include "system/FileName.h"
#include "system/Text.h"

namespace {

using Effect::FigureLoad;
using kvtest::Pixels;

class FigureObject : public kvtest::SourceObjectTest {
 protected:
  std::shared_ptr<Edit::Object> addFigure(int32_t figure, float size, float aspect = 0.0f) {
    std::shared_ptr<Edit::Object> object = add(FigureLoad::kName);
    FigureLoad& f = figureOf(object);
    f.figure.index = figure;
    f.size.setValueAt(size, 0);
    f.aspect.setValueAt(aspect, 0);
    return object;
  }
  static FigureLoad& figureOf(const std::shared_ptr<Edit::Object>& object) { return source<FigureLoad>(object); }

  // A file in the test's data folder.
  static std::wstring writeFile(const wchar_t* name, const std::string& contents) {
    const std::wstring path = System::FileName::getExpandedPath(std::wstring(L"%AppData%/") + name);
    std::ofstream(System::wideToUtf8(path), std::ios::binary) << contents;
    return path;
  }
  bool itemEvent(FigureLoad& figure, int32_t code, const void* data) {
    Edit::UpdateSection section = edit->beginUpdateSection();
    Effect::EffectEvent event;
    event.code = code;
    event.section = &section;
    event.data = data;
    return figure.itemEvent(event);
  }
};

// Width and height from size and aspect: a positive aspect narrows, a negative one flattens; below one pixel
// there is no image; fractions round up.
TEST_F(FigureObject, SizeAndAspectGiveThePicturesSize) {
  struct Case {
    float size, aspect;
    uint32_t width, height;  // 0: no image
  };
  for (const Case& c : {Case{100, 0, 100, 100}, Case{100, 50, 50, 100}, Case{100, -50, 100, 50},
                        Case{100, 100, 0, 0}, Case{100, -100, 0, 0}, Case{0, 0, 0, 0}, Case{33, 50, 17, 33},
                        Case{1, 0, 1, 1}, Case{100, 99, 1, 100}}) {
    SCOPED_TRACE(testing::Message() << c.size << " " << c.aspect);
    auto image = input(addFigure(2, c.size, c.aspect), 0);
    if (c.width == 0) {
      EXPECT_FALSE(image);
      continue;
    }
    ASSERT_TRUE(image);
    EXPECT_EQ(image->width, c.width);
    EXPECT_EQ(image->height, c.height);
  }
}

// The figures of the list in the colour: filled at the largest line width, outlined at a small one, corners
// rounded on request; the background takes the scene's size.
TEST_F(FigureObject, FiguresAreDrawnAtLineWidthAndColour) {
  auto object = addFigure(3, 64);
  FigureLoad& f = figureOf(object);
  f.color.setColor(255, 0, 0);
  const kvtest::Rgba red{1, 0, 0, 1};
  for (int32_t figure = 1; figure < 8; ++figure) {
    SCOPED_TRACE(figure);
    f.figure.index = figure;
    auto image = input(object, 0);
    ASSERT_TRUE(image);
    const Pixels pixels = kvtest::readPixels(*image);
    // Every shape covers its middle when filled.
    EXPECT_TRUE(kvtest::near(pixels.at(32, 34), red));
  }
  // The circle: filled, then a ring of 4 pixels.
  f.figure.index = 1;
  Pixels filled = kvtest::readPixels(*input(object, 0));
  EXPECT_EQ(filled.at(1, 1)[3], 0.0f);
  f.lineWidth.setValueAt(4, 0);
  Pixels ring = kvtest::readPixels(*input(object, 0));
  EXPECT_EQ(ring.at(32, 32)[3], 0.0f);
  EXPECT_TRUE(kvtest::near(ring.at(1, 32), red));
  EXPECT_TRUE(kvtest::near(ring.at(3, 32), red));
  EXPECT_LT(ring.at(6, 32)[3], 0.1f);
  // The square's outline: its corner pixel is covered unless the corners are rounded.
  f.figure.index = 2;
  f.lineWidth.setValueAt(16, 0);
  EXPECT_GT(kvtest::readPixels(*input(object, 0)).at(0, 0)[3], 0.9f);
  f.roundCorners.value = true;
  EXPECT_LT(kvtest::readPixels(*input(object, 0)).at(0, 0)[3], 0.5f);
  // The background: the rendered scene's size, whatever the size asked for.
  f.figure.index = 0;
  auto background = input(object, 0);
  ASSERT_TRUE(background);
  EXPECT_EQ(background->width, 160u);
  EXPECT_EQ(background->height, 90u);
  // An option the list does not hold: nothing.
  f.figure.index = 1000;
  EXPECT_FALSE(input(object, 0));
}

// An SVG file dropped on the object is drawn (recoloured when it has one fill colour) and named by its file name;
// a file named .svg that holds no SVG document is refused when chosen.
TEST_F(FigureObject, SvgFilesAreDrawnAndCheckedWhenChosen) {
  const std::wstring path = writeFile(L"picture.svg",
                                      "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 10 10\">"
                                      "<rect x=\"0\" y=\"0\" width=\"5\" height=\"10\" fill=\"#000000\"/></svg>");
  auto object = addFigure(1, 40);
  FigureLoad& f = figureOf(object);
  EXPECT_EQ(f.getDisplayName(), L"円");
  f.color.setColor(0, 0, 255);
  EXPECT_TRUE(itemEvent(f, Effect::EffectEvent::kFileGiven, &path));
  EXPECT_EQ(f.figure.index, FigureLoad::kFileChosen);
  EXPECT_EQ(f.getDisplayName(), L"picture.svg");
  auto image = input(object, 0);
  ASSERT_TRUE(image);
  const Pixels pixels = kvtest::readPixels(*image);
  EXPECT_TRUE(kvtest::near(pixels.at(5, 20), {0, 0, 1, 1}));  // the left half, in the chosen colour
  EXPECT_EQ(pixels.at(35, 20)[3], 0.0f);
  // An edit of the choice that keeps a readable file is accepted.
  EXPECT_TRUE(itemEvent(f, Effect::EffectEvent::kItemEdited, &f.figure));

  const std::wstring broken = writeFile(L"broken.svg", "this is no svg");
  f.figure.setFilePath(broken);
  EXPECT_FALSE(itemEvent(f, Effect::EffectEvent::kItemEdited, &f.figure));
  EXPECT_EQ(f.figure.index, 1);
  EXPECT_TRUE(f.figure.path.empty());
  // The empty path of a drop changes nothing.
  const std::wstring empty;
  EXPECT_FALSE(itemEvent(f, Effect::EffectEvent::kFileGiven, &empty));
  EXPECT_EQ(f.figure.index, 1);

  for (auto [name, supported] : {std::pair{L"a.svg", true}, {L"b.SVG", true}, {L"c.png", false}, {L"svg", false}})
    EXPECT_EQ(f.isSupportedFile(f.figure, name), supported) << name;
}

}  // namespace
