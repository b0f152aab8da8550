#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "edit/UndoService.h"
#include "edit/UpdateSection.h"
#include "effect/EffectService.h"
#include "effect/LinearMove.h"
#include "effects/SourceObjectTest.h"
#include "effects/text/TextInput.h"
#include "media/draw/TextDraw.h"
#include "plugin/ScriptService.h"

namespace {

using Effect::TextInput;
using kvtest::InkBox;
using kvtest::Pixels;

// DejaVu Sans Mono: every advance is 1233 of 2048 units; U+2588 (a full block) inks its whole cell's width.
const wchar_t* const kMono = L"DejaVu Sans Mono";
constexpr float kAdvance = 1233.0f / 2048.0f;

// The item of an effect by label.
Effect::EffectItemNumber& number(Effect::EffectBase& effect, const wchar_t* label) {
  for (Effect::EffectItem* item : effect.items)
    if (item->label == label) return item->to<Effect::EffectItemNumber>();
  throw std::runtime_error("no such item");
}

class TextObject : public kvtest::SourceObjectTest {
 protected:
  // The script languages, for the inline tags, before the registry makes the text's prototype.
  void SetUp() override {
    Plugin::ScriptService::acquire();
    SourceObjectTest::SetUp();
  }
  void TearDown() override {
    SourceObjectTest::TearDown();
    Plugin::ScriptService::release();
  }
  // Moves an item linearly from a to b over the object.
  void moveLinearly(Effect::EffectItemNumber& item, double a, double b) {
    item.setMovement(registry->findMovement(L"直線移動").movement.get());
    item.resizeValues(2);
    item.setValueAt(a, 0);
    item.setValueAt(b, 1);
  }
  // A text object from frame 0 to 99 on layer 0 with the mono font, size 20, white on red.
  std::shared_ptr<Edit::Object> addText(const std::wstring& text, float size = 20.0f, int32_t end = 99) {
    std::shared_ptr<Edit::Object> object = add(TextInput::kName, 0, 0, end);
    TextInput& t = textOf(object);
    t.font.value = t.font.options->findValue(kMono);
    t.size.setValueAt(size, 0);
    t.edgeColor.setColor(255, 0, 0);
    t.text.text = text;
    return object;
  }
  static TextInput& textOf(const std::shared_ptr<Edit::Object>& object) { return source<TextInput>(object); }

  // The block image's pixels and size.
  struct Block {
    std::unique_ptr<Media::ResourceBuffer> image;
    Render::VideoRenderContext context;
  };
  Block block(const std::shared_ptr<Edit::Object>& object, int32_t frame = 0) {
    Block b;
    b.image = input(object, frame, &b.context);
    return b;
  }
  // Inked cells of a one-line text of the mono font, counted at the middles of the cells in a frame whose ink
  // starts at the first cell.
  static int inkedCells(const Pixels& pixels, const InkBox& first, float size, int count) {
    int inked = 0;
    for (int i = 0; i < count; ++i) {
      const float x = first.left + (i + 0.5f) * kAdvance * size;
      inked += pixels.at(static_cast<uint32_t>(x), static_cast<uint32_t>(first.centerY()))[3] > 0.5f;
    }
    return inked;
  }
};

// Every alignment puts the block's reference point where its factors say: the frame's ink is the image's ink
// moved by the object's position minus (0.5 + factor) times the block's size.
TEST_F(TextObject, AlignmentsPlaceTheBlockAroundThePosition) {
  // Small enough that every placement keeps the block inside the 160 x 90 frame.
  auto object = addText(L"\u2588\u2588\n\u2588", 14.0f);
  TextInput& text = textOf(object);
  for (int32_t a = 0; a < static_cast<int32_t>(TextInput::alignments.size()); ++a) {
    SCOPED_TRACE(a);
    text.alignment.value = a;
    const TextInput::Alignment& entry = TextInput::alignments[static_cast<size_t>(a)];
    Block b = block(object);
    ASSERT_TRUE(b.image);
    const float w = static_cast<float>(b.image->width), h = static_cast<float>(b.image->height);
    EXPECT_FLOAT_EQ(b.context.transform.cx, w * entry.xFactor);
    EXPECT_FLOAT_EQ(b.context.transform.cy, h * entry.yFactor);
    const InkBox inImage = kvtest::inkBox(kvtest::readPixels(*b.image), b.image->width, b.image->height);
    const InkBox inFrame = kvtest::inkBox(renderFrame(0), 160, 90);
    ASSERT_FALSE(inFrame.empty());
    EXPECT_NEAR(inFrame.left, 80 - (0.5f + entry.xFactor) * w + inImage.left, 1.0f);
    EXPECT_NEAR(inFrame.top, 45 - (0.5f + entry.yFactor) * h + inImage.top, 1.0f);
  }
}

// The line alignment of the entry: a short line at the start, the middle or the end of the block.
TEST_F(TextObject, LinesSitAtTheirAlignment) {
  auto object = addText(L"\u2588\n\u2588\u2588\u2588");
  TextInput& text = textOf(object);
  const float cell = kAdvance * 20.0f;
  struct Case {
    int32_t alignment;
    float offsetCells;  // where the short line starts, in cells from the long line's start
  };
  for (const Case& c : {Case{0, 0.0f}, Case{1, 1.0f}, Case{2, 2.0f}}) {
    SCOPED_TRACE(c.alignment);
    text.alignment.value = c.alignment;
    Block b = block(object);
    const Pixels pixels = kvtest::readPixels(*b.image);
    const InkBox all = kvtest::inkBox(pixels, b.image->width, b.image->height);
    // The short line is the first; find its ink on a row in its middle.
    const uint32_t row = static_cast<uint32_t>(all.top + 5);
    int left = -1;
    for (uint32_t x = 0; x < b.image->width && left < 0; ++x)
      if (pixels.at(x, row)[3] > 0.5f) left = static_cast<int>(x);
    EXPECT_NEAR(left - all.left, c.offsetCells * cell, 1.0f);
  }
  // Vertical writing: lines are columns from the right; "縦書 上寄[右]" puts the first (short) line on the right.
  text.alignment.value = 9;
  Block b = block(object);
  const Pixels pixels = kvtest::readPixels(*b.image);
  const InkBox all = kvtest::inkBox(pixels, b.image->width, b.image->height);
  EXPECT_GT(all.bottom - all.top, all.right - all.left);
  EXPECT_GT(pixels.at(static_cast<uint32_t>(all.right - 2), static_cast<uint32_t>(all.top + 2))[3], 0.5f);
  EXPECT_LT(pixels.at(static_cast<uint32_t>(all.right - 2), static_cast<uint32_t>(all.bottom - 2))[3], 0.5f);
}

// Decorations: the outline's width (times the size), its corners, and the shadow's strength, seen as the pixels
// of the second colour (red) around the white glyph.
TEST_F(TextObject, DecorationsDrawOutlinesAndShadowsInTheSecondColour) {
  auto object = addText(L"\u2588", 40.0f);
  TextInput& text = textOf(object);
  struct Measure {
    float redCoverage = 0;  // sum of (alpha - green): what is not white
    float redPeak = 0;      // the largest alpha of pure red
  };
  const auto measure = [&](int32_t decoration) {
    text.decoration.value = decoration;
    Block b = block(object);
    const Pixels pixels = kvtest::readPixels(*b.image);
    Measure r;
    for (uint32_t y = 0; y < b.image->height; ++y)
      for (uint32_t x = 0; x < b.image->width; ++x) {
        const kvtest::Rgba& p = pixels.at(x, y);
        r.redCoverage += p[3] - p[1];
        if (p[1] < 0.01f && p[2] < 0.01f) r.redPeak = std::max(r.redPeak, p[3]);
      }
    return r;
  };
  std::vector<Measure> m;
  for (int32_t d = 0; d < 7; ++d) m.push_back(measure(d));
  EXPECT_LT(m[0].redCoverage, 1.0f);       // 標準文字: the second colour is the text's own
  EXPECT_NEAR(m[1].redPeak, 1.0f, 0.02f);  // 影付き文字
  EXPECT_NEAR(m[2].redPeak, 0.5f, 0.02f);  // 影付き文字(薄): half strength
  EXPECT_GT(m[1].redCoverage, m[2].redCoverage);
  // Outline areas grow with the width: 細 0.075, 縁取り 0.15, 太 0.225 of the size (half of it outside).
  EXPECT_GT(m[4].redCoverage, 40.0f);
  EXPECT_NEAR(m[3].redCoverage / m[4].redCoverage, 2.0f, 0.25f);
  EXPECT_NEAR(m[5].redCoverage / m[4].redCoverage, 3.0f, 0.4f);
  // 角 keeps the corners square where the others round them: at size 200 the outline is 15 px wide, and the
  // four corners differ by a square less a quarter circle of 7.5 px each.
  text.size.setValueAt(200, 0);
  EXPECT_NEAR(measure(6).redCoverage - measure(4).redCoverage, 4 * (1 - 3.14159f / 4) * 7.5f * 7.5f, 20.0f);
}

// The size, spacing and line spacing at the object's frame reach the drawer: a size that moves changes the
// block from frame to frame.
TEST_F(TextObject, SizesAndSpacingsAreTheItemsAtTheFrame) {
  auto object = addText(L"\u2588\u2588\u2588");
  TextInput& text = textOf(object);
  const uint32_t plain = block(object).image->width;
  text.letterSpacing.setValueAt(10, 0);
  EXPECT_NEAR(static_cast<float>(block(object).image->width), plain + 30.0f, 1.0f);
  text.letterSpacing.setValueAt(0, 0);
  moveLinearly(text.size, 20, 40);
  const uint32_t first = block(object, 0).image->height;
  const uint32_t last = block(object, 99).image->height;
  EXPECT_NEAR(static_cast<float>(last - 2) / static_cast<float>(first - 2), 2.0f, 0.1f);
}

// Per character: each character goes through the output apart, at its place in the block, so the frame is the
// block's frame; along a path that does not move every character of a line falls on the one position.
TEST_F(TextObject, CharactersAreOutputOneByOne) {
  auto object = addText(L"\u2588\u2588\u2588");
  TextInput& text = textOf(object);
  text.alignment.value = 4;
  const Pixels whole = renderFrame(0);
  text.separate.value = true;
  Render::VideoRenderContext context;
  EXPECT_FALSE(input(object, 0, &context));
  EXPECT_EQ(context.objectCount, 3);
  EXPECT_EQ(context.severalPieces, 1);
  const Pixels apart = renderFrame(0);
  // The same ink, up to the resampling of the characters' edges.
  const InkBox a = kvtest::inkBox(whole, 160, 90), b = kvtest::inkBox(apart, 160, 90);
  EXPECT_NEAR(a.left, b.left, 1);
  EXPECT_NEAR(a.right, b.right, 1);
  EXPECT_NEAR(a.top, b.top, 1);
  EXPECT_NEAR(a.bottom, b.bottom, 1);
  float inkWhole = 0, inkApart = 0;
  for (uint32_t y = 0; y < 90; ++y)
    for (uint32_t x = 0; x < 160; ++x) {
      inkWhole += whole.at(x, y)[3];
      inkApart += apart.at(x, y)[3];
    }
  EXPECT_NEAR(inkApart / inkWhole, 1.0f, 0.03f);

  // Along the path: a still object stacks the characters on one spot.
  text.alongPath.value = true;
  const InkBox stacked = kvtest::inkBox(renderFrame(0), 160, 90);
  EXPECT_NEAR(stacked.right - stacked.left + 1, kAdvance * 20.0f, 2.0f);
  EXPECT_NEAR(stacked.centerX(), 80.0f, 2.0f);
}

TEST_F(TextObject, CharactersOnAMovingPathSpreadOutAlongIt) {
  auto object = addText(L"\u2588\u2588\u2588\u2588");
  TextInput& text = textOf(object);
  text.separate.value = true;
  text.alongPath.value = true;
  text.alignment.value = 4;
  // The output's X moves from -60 to 60 over the object.
  moveLinearly(number(*object->effects[1], L"X"), -60, 60);
  const Pixels pixels = renderFrame(0);
  // Four separate blocks along the row of the position, not rotated (the path is horizontal).
  const InkBox all = kvtest::inkBox(pixels, 160, 90);
  EXPECT_GT(all.right - all.left, 4 * kAdvance * 20.0f + 10);
  EXPECT_LT(all.bottom - all.top, 30);
  int runs = 0;
  bool inside = false;
  for (uint32_t px = 0; px < 160; ++px) {
    const bool inked = pixels.at(px, static_cast<uint32_t>(all.centerY()))[3] > 0.5f;
    runs += inked && !inside;
    inside = inked;
  }
  EXPECT_EQ(runs, 4);
}

// Display speed: characters appear one by one at the rate, and the frames after the end show everything.
TEST_F(TextObject, DisplaySpeedRevealsCharactersOverTime) {
  auto object = addText(L"\u2588\u2588\u2588\u2588");
  TextInput& text = textOf(object);
  text.displaySpeed.setValueAt(10, 0);  // one character every 3 frames at 30 fps
  const InkBox all = [&] {
    text.displaySpeed.setValueAt(0, 0);
    InkBox box = kvtest::inkBox(renderFrame(0), 160, 90);
    text.displaySpeed.setValueAt(10, 0);
    return box;
  }();
  for (auto [frame, cells] : std::vector<std::pair<int32_t, int>>{{0, 1}, {2, 1}, {4, 2}, {7, 3}, {10, 4}, {30, 4},
                                                                 {40, 4}, {5, 2}}) {
    SCOPED_TRACE(frame);
    EXPECT_EQ(inkedCells(renderFrame(frame), all, 20.0f, 4), cells);
  }
}

// Fitting the length: the object becomes as long as the progressive display, unless the speed is 0, moves, or the
// item is off; a start-edge drag keeps the end.
TEST_F(TextObject, LengthFitsTheDisplayTime) {
  auto object = addText(L"abcd", 20.0f, 99);
  TextInput& text = textOf(object);
  const auto edited = [&](const Effect::EffectItem& item, int32_t code = Effect::EffectEvent::kItemEdited) {
    Edit::UpdateSection section = edit->beginUpdateSection();
    edit->getUndoService().beginRecord(section);
    Effect::EffectEvent event;
    event.code = code;
    event.section = &section;
    event.object = object.get();
    event.data = &item;
    return text.itemEvent(event);
  };
  text.fitLength.value = true;
  EXPECT_FALSE(edited(text.text));  // speed 0: nothing to fit
  EXPECT_EQ(object->end, 99);
  text.displaySpeed.setValueAt(10, 0);  // 4 characters: 0.4 s, 12 frames
  EXPECT_TRUE(edited(text.text));
  EXPECT_EQ(object->start, 0);
  EXPECT_EQ(object->end, 11);
  edit->getUndoService().undo();
  EXPECT_EQ(object->end, 99);

  object->start = 50;
  EXPECT_TRUE(edited(text.text, Effect::EffectEvent::kStartDragged));
  EXPECT_EQ(object->end, 99);
  EXPECT_EQ(object->start, 88);

  text.fitLength.value = false;
  object->start = 0;
  EXPECT_FALSE(edited(text.text));
  EXPECT_EQ(object->start, 0);
}

TEST_F(TextObject, TheSeparateCheckRebuildsTheSettingWindow) {
  auto object = addText(L"a");
  TextInput& text = textOf(object);
  Edit::UpdateSection section = edit->beginUpdateSection();
  Effect::EffectEvent event;
  event.code = Effect::EffectEvent::kItemEdited;
  event.section = &section;
  event.object = object.get();
  event.data = static_cast<const Effect::EffectItem*>(&text.separate);
  EXPECT_TRUE(text.itemEvent(event));
  EXPECT_TRUE(section.rebuildSetting);
  EXPECT_TRUE(section.refreshText);
  text.updateItemVisible();
  EXPECT_FALSE(text.alongPath.hasControl);
  text.separate.value = true;
  text.updateItemVisible();
  EXPECT_TRUE(text.alongPath.hasControl);
}

TEST_F(TextObject, EmptyTextsGiveNoImageAndTheEffectsName) {
  auto object = addText(L"");
  EXPECT_FALSE(input(object, 0));
  EXPECT_EQ(textOf(object).getDisplayName(), L"テキスト");
}

TEST_F(TextObject, CaptionsShortenLongTextsAndShowLineBreaks) {
  auto object = addText(L"");
  TextInput& text = textOf(object);
  const std::wstring hundredFifty(150, L'x');
  struct Case {
    std::wstring text;
    std::wstring caption;
  };
  for (const Case& c : {Case{L"Hello", L"Hello"}, Case{hundredFifty, std::wstring(100, L'x') + L"..."},
                        Case{L"first line\nsecond l", L"first line\u23CEsecond l"},
                        Case{L"tab\there", L"tab here"}}) {
    text.text.text = c.text;
    EXPECT_EQ(text.getDisplayName(), c.caption);
  }
  // The caption follows the text however it changed (no item event in between).
  text.text.text = L"one\ntwo";
  EXPECT_EQ(text.getDisplayName(), L"one\u23CEtwo");
  text.text.text = L"three\nfour";
  EXPECT_EQ(text.getDisplayName(), L"three\u23CEfour");
}

// Inline tags run in the default language with the frame's context; "=" prints an expression's value.
TEST_F(TextObject, InlineTagsShowWhatTheirScriptsPrint) {
  auto object = addText(L"");
  TextInput& text = textOf(object);
  const auto expanded = [&](const std::wstring& source, int32_t frame = 0) {
    text.text.text = source;
    Render::VideoRenderContext context = contextOf(object, frame);
    return text.makeTextSetting(&context, text.alignmentEntry(), text.decorationEntry()).text;
  };
  struct Case {
    std::wstring text;
    std::wstring shown;
  };
  for (const Case& c : {Case{L"a<?=1+1?>b", L"a2b"}, Case{L"<?mes(\"x\") mes(\"y\")?>!", L"xy!"},
                        Case{L"<?local s=\"\" ?>[<?" L"?>]", L"[]"}, Case{L"<?=1\n?>", L"<?=1\n?>"},
                        Case{L"no tags", L"no tags"}}) {
    EXPECT_EQ(expanded(c.text), c.shown);
  }
  EXPECT_EQ(expanded(L"<?=obj.frame?>", 7), L"7");
  // Identical tags both run, and both show the first one's output.
  const std::wstring twice = expanded(L"<?n=(n or 0)+1 mes(n)?>|<?n=(n or 0)+1 mes(n)?>");
  const size_t bar = twice.find(L'|');
  ASSERT_NE(bar, std::wstring::npos);
  EXPECT_EQ(twice.substr(0, bar), twice.substr(bar + 1));
  EXPECT_FALSE(twice.substr(0, bar).empty());

  // A failing script shows nothing, is logged, and the rest of the text is drawn.
  EXPECT_EQ(expanded(L"a<?error(\"broken\")?>b"), L"ab");
  int logged = 0;
  for (const auto& r : log.records())
    logged += r.place == "Effect::TextInput::expandScript" && r.text.find("script exception: ") == 0 &&
              r.text.find("broken") != std::string::npos;
  EXPECT_EQ(logged, 1);

  // The drawn block is that of the output.
  text.text.text = L"<?=1+1?>";
  const uint32_t tagged = block(object).image->width;
  text.text.text = L"2";
  EXPECT_EQ(block(object).image->width, tagged);
}

// The tag pattern: "<?", the shortest code on one line, "?>"; searched again after each tag.
TEST(TextInlineTags, AreFoundAsThePatternFindsThem) {
  struct Case {
    std::wstring text;
    std::vector<std::wstring> codes;
  };
  const std::wstring longCode(200000, L'a');
  for (const Case& c : {Case{L"a<?=1+1?>b", {L"=1+1"}}, Case{L"<?x?><?y?>", {L"x", L"y"}},
                        Case{L"<?a?>?>", {L"a"}}, Case{L"<?" L"?>", {L""}}, Case{L"<?>", {}}, Case{L"<?a\n?>", {}},
                        Case{L"<?a\r?><?b?>", {L"b"}}, Case{L"<?<?a?>", {L"<?a"}},
                        Case{L"<?" + longCode + L"?>", {longCode}}}) {
    std::vector<std::wstring> found;
    for (const TextInput::InlineTag& tag : TextInput::findInlineTags(c.text))
      found.push_back(c.text.substr(tag.codeBegin, tag.codeEnd - tag.codeBegin));
    EXPECT_EQ(found, c.codes) << std::string(c.text.begin(), c.text.begin() + std::min<size_t>(c.text.size(), 20));
  }
}

}  // namespace
