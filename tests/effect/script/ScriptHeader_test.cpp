/*
 * Tests how a script effect turns the directives of its "Header" section into items, how a
 * malformed directive ends the reading, how the language and label are picked, how instances copy
 * a prototype, and how track point values and shader blocks are read. SetUp builds the registry
 * before each test. parse feeds header text through setScriptSection into a fresh
 * TestScriptFilter, the way the registry reads a prototype. Checks then look at its variables,
 * items and resource. Keys are compared as one joined string, so order, missing keys and
 * duplicates all show in a single comparison.
 */
#include <gtest/gtest.h>

#include "effect/EffectItemCheck.h"
#include "effect/EffectItemColor.h"
#include "effect/EffectItemFigureSelect.h"
#include "effect/EffectItemFile.h"
#include "effect/EffectItemFontSelect.h"
#include "effect/EffectItemSelect.h"
#include "effect/EffectItemString.h"
#include "plugin/ScriptTestSupport.h"

namespace {

using Effect::EffectItem;
using kvtest::script::ScriptFixture;
using kvtest::script::TestScriptFilter;

class ScriptHeader : public ScriptFixture {
 protected:
  // The registry is built before each test; TrackPointsAndValueLists also looks a movement up in
  // it.
  void SetUp() override { buildRegistry(); }

  // A prototype read from a header, as the registry reads one.
  std::shared_ptr<TestScriptFilter> parse(const std::string& text, std::wstring* label = nullptr,
                                          const char* language = nullptr) {
    auto effect = std::make_shared<TestScriptFilter>();
    // The label pointer and language name pass straight through, so tests can check the "--label"
    // output and the default language.
    effect->setScriptSection(L"Header", text, L"/scripts", label, language);
    return effect;
  }
  // Each key is followed by ";", e.g. "track0;check0;"; an effect with no variables gives an empty
  // string.
  static std::string keys(const Effect::ScriptEffect& effect) {
    std::string out;
    for (const auto& d : effect.getVariables()) out += d.key + ";";
    return out;
  }
};

// Every directive makes its item under its key, with its fields and defaults, in header order; directives are
// found anywhere in the section, never inside a block comment.
TEST_F(ScriptHeader, DirectivesBecomeItems) {
  // Covers every directive kind. It includes a CRLF line, two directives inside a "--[[ ]]" block
  // that must not appear, and a plain code line that must not end the reading.
  auto effect = parse(
      "--track0:Size,0,100,50,0.5\n"
      "--track@speed:Speed,,,,\n"
      "--check0:Flip,1\r\n"
      "--check@flag:Enable,0\n"
      "--color:ff0000\n"
      "--color@tint:Tint,nil\n"
      "--file@path:\n"
      "--font@face:Face,Noto Serif\n"
      "--figure@shape:Shape,三角形\n"
      "--[[ --track1:Hidden,0,1,0\n"
      "--check1:AlsoHidden,1 ]]\n"
      "local x = 1\n"
      "--value@word:Word,\"a,b\"\n"
      "--value@list:Points,{0,0,100,100}\n"
      "--value@sum:Sum,1 + 2; ignored\n"
      "--select:Mode=2,A=0,B=1,C=2\n"
      "--select@short:Short,A=0,B,C=2\n"
      "--dialog:Size,local s=10;Colour/col,c=\"ff0000\";Show/chk,f=1;Shape/fig,g=円;\n"
      "--param:a=1;b = {2};\n"
      "--information:About this\n");
  // Names after "@" become "@local name". Dialog entries are keyed by the part before "=", so "c="
  // with "/col" gives "@c". Param keys keep their spaces, as in "b ".
  EXPECT_EQ(keys(*effect),
            "track0;@local speed;check0;@local flag;color;@local tint;@local path;@local face;@local shape;"
            "@local word;@local list;@local sum;select;@local short;s;@c;@f;@g;a;b ;");
  // With step 0.5 the scale is 2, so the default 50 is stored as 100 and the maximum 100 as 200.
  const auto& size = effect->findVariable("track0")->to<Effect::EffectItemNumber>();
  EXPECT_EQ(size.label, L"Size");
  EXPECT_EQ(size.scale, 2);
  EXPECT_EQ(size.values, std::vector<int32_t>{100});
  EXPECT_EQ(size.maximum, 200);
  const auto& speed = effect->findVariable("@local speed")->to<Effect::EffectItemNumber>();
  // Empty fields give scale 10 and maximum 0.
  EXPECT_EQ(speed.scale, 10);  // step 0.1
  EXPECT_EQ(speed.maximum, 0);
  EXPECT_TRUE(effect->findVariable("check0")->to<Effect::EffectItemCheck>().value);
  EXPECT_FALSE(effect->findVariable("@local flag")->to<Effect::EffectItemCheck>().value);
  const auto& red = effect->findVariable("color")->to<Effect::EffectItemColor>();
  // A colour directive without a label gets the default label.
  EXPECT_EQ(red.label, L"色");
  EXPECT_EQ(red.kind, EffectItem::kColor);
  EXPECT_EQ(red.red, 255);
  const auto& tint = effect->findVariable("@local tint")->to<Effect::EffectItemColor>();
  EXPECT_EQ(tint.kind, EffectItem::kColorOrNone);
  EXPECT_TRUE(tint.noColor);
  EXPECT_EQ(effect->findVariable("@local path")->label, L"ファイル");
  EXPECT_EQ(effect->findVariable("@local face")->to<Effect::EffectItemFontSelect>().value, 1);
  const auto& shape = effect->findVariable("@local shape")->to<Effect::EffectItemFigureSelect>();
  EXPECT_EQ(shape.kind, EffectItem::kScriptFigureSelect);
  EXPECT_EQ(shape.index, 2);
  const auto text = [&](const char* key) {
    const auto& item = effect->findVariable(key)->to<Effect::EffectItemString>();
    return std::make_pair(static_cast<int>(item.kind), System::wideToUtf8(item.text));
  };
  // A quoted value, a braced list and a bare expression get different kinds. Quotes and braces are
  // stripped, and text after ";" is dropped.
  EXPECT_EQ(text("@local word"), std::make_pair(5, std::string("a,b")));
  EXPECT_EQ(text("@local list"), std::make_pair(101, std::string("0,0,100,100")));
  EXPECT_EQ(text("@local sum"), std::make_pair(100, std::string("1 + 2")));
  const auto& mode = effect->findVariable("select")->to<Effect::EffectItemSelect>();
  EXPECT_EQ(mode.label, L"Mode");
  // "Mode=2" sets the selected value, and the options keep their order, so index 1 is "B".
  EXPECT_EQ(mode.value, 2);
  EXPECT_STREQ(mode.options->getText(1), L"B");
  // Reading the options stops at "B", which has no "=", so only "A=0" remains.
  EXPECT_EQ(effect->findVariable("@local short")->to<Effect::EffectItemSelect>().options->items.size(), 1u);
  // "local s=10" in a dialog becomes a text item keyed "s" that keeps the dialog's "Size" label.
  EXPECT_EQ(text("s"), std::make_pair(100, std::string("10")));
  EXPECT_EQ(effect->findVariable("s")->label, L"Size");
  EXPECT_EQ(effect->findVariable("@c")->label, L"Colour");
  EXPECT_EQ(effect->findVariable("@c")->to<Effect::EffectItemColor>().red, 255);
  EXPECT_TRUE(effect->findVariable("@f")->to<Effect::EffectItemCheck>().value);
  EXPECT_EQ(effect->findVariable("@g")->to<Effect::EffectItemFigureSelect>().index, 0);
  EXPECT_EQ(text("b "), std::make_pair(101, std::string("2")));
  EXPECT_EQ(effect->getResource()->information, L"About this");
  // The item list holds the items in the same order, for the setting window and saved sections.
  ASSERT_EQ(effect->items.size(), effect->getVariables().size());
  // Both lists hold the same item pointers, not copies.
  for (size_t i = 0; i < effect->items.size(); ++i) EXPECT_EQ(effect->items[i], effect->getVariables()[i].item);
}

// A malformed directive stops the reading there, with one warning; what was read before stays, the language
// is still chosen; a key given twice keeps its first item. An item whose making failed is in no list: the
// effect's items are the ones read before, whole.
TEST_F(ScriptHeader, AMalformedDirectiveStopsTheReading) {
  const struct {
    const char* bad;
    // note is a piece of text the warning must contain for that case.
    const char* note;
  } cases[] = {
      {"--track1:Speed,0,100,abc\n", "stod"},
      {"--check1:On,yes\n", "stoi"},
      {"--color@c:C,red\n", "stoi"},
      {"--font@f:Face,No Such Font\n", "key"},
      {"--figure@g:Shape,\n", "figure"},
      {"--figure:Shape,三角\n", "key"},
      {"--select:Mode=x,A=0\n", "stoi"},
      {"--script:python\n", "not found script plugin."},
  };
  for (const auto& c : cases) {
    const size_t before = log.records().size();
    // Each bad line sits between a good track0 and a later check0, so check0 being absent proves
    // the reading stopped at the bad line.
    auto effect = parse(std::string("--track0:Size,0,100,50\n") + c.bad + "--check0:Late,1\n");
    EXPECT_EQ(keys(*effect), "track0;") << c.bad;
    ASSERT_EQ(effect->items.size(), 1u) << c.bad;
    EXPECT_EQ(effect->items[0]->label, L"Size");
    // Even when the bad line is "--script", the language falls back to luaJIT.
    EXPECT_EQ(effect->getResource()->plugin, scripts.service.findScriptPlugin("luaJIT"));
    int warnings = 0;
    const auto records = log.records();
    for (size_t i = before; i < records.size(); ++i) {
      const auto& r = records[i];
      // Only warnings from makeScriptParams are counted; other log records are ignored.
      if (r.place != "Effect::ScriptEffect::makeScriptParams") continue;
      ++warnings;
      // rfind with position 0 tests that the text starts with this prefix.
      EXPECT_EQ(r.text.rfind("script params load faild [Header]\n", 0), 0u) << r.text;
      EXPECT_NE(r.text.find(c.note), std::string::npos) << r.text;
    }
    EXPECT_EQ(warnings, 1) << c.bad;
  }
  // Unlike a malformed line, a repeated key does not stop the reading: check0 after it is still
  // read.
  auto twice = parse("--track0:First,0,1,0\n--track0:Second,0,1,0\n--check0:After,1\n");
  EXPECT_EQ(keys(*twice), "track0;check0;");
  EXPECT_EQ(twice->findVariable("track0")->label, L"First");
}

// The language: "--script" names it, else the caller's default, else LuaJIT; "--label" reaches the caller.
TEST_F(ScriptHeader, LanguageAndLabel) {
  std::wstring label;
  // "--script" wins over the default, and "--label" is written through the label pointer.
  EXPECT_EQ(parse("--script:lua\n--label:Tools\n", &label)->getResource()->plugin,
            scripts.service.findScriptPlugin("lua"));
  EXPECT_EQ(label, L"Tools");
  // With no "--script" line, the caller's language is used, and luaJIT when that is null too.
  EXPECT_EQ(parse("", nullptr, "lua")->getResource()->plugin, scripts.service.findScriptPlugin("lua"));
  EXPECT_EQ(parse("")->getResource()->plugin, scripts.service.findScriptPlugin("luaJIT"));
}

// Instances take the prototype's resource and get fresh items: numbers from their declared defaults, other
// kinds with the prototype's current values (a colour-or-none that is black has none).
TEST_F(ScriptHeader, InstancesCopyThePrototypesItems) {
  auto prototype = parse(
      "--track0:Size,0,100,50,0.5\n--check0:On,0\n--color@c:C,00ff00\n--color@n:N,nil\n--select@s:S,A=0,B=1\n"
      "--font@f:F,Noto Sans\n--figure@g:G,円\n--file@p:P\n--value@v:V,{1,2}\n");
  auto& size = prototype->findVariable("track0")->to<Effect::EffectItemNumber>();
  // The prototype's number is changed to 80, but the instance must still get 100, its declared
  // default 50 at scale 2.
  size.setValueAt(80, 0);
  prototype->findVariable("@local c")->to<Effect::EffectItemColor>().setColor(1, 2, 3);
  prototype->findVariable("@local s")->to<Effect::EffectItemSelect>().value = 1;
  prototype->findVariable("@local f")->to<Effect::EffectItemFontSelect>().value = 1;
  prototype->findVariable("@local g")->to<Effect::EffectItemFigureSelect>().setFilePath(L"/figures/star.svg");
  prototype->findVariable("@local p")->to<Effect::EffectItemFile>().path = L"%Script%/clip.wav";
  auto instance = std::dynamic_pointer_cast<TestScriptFilter>(prototype->createInstance());
  // The resource is shared after createInstance, so both point to one resource object.
  instance->shareResource(prototype.get());
  EXPECT_EQ(instance->getResource(), prototype->getResource());
  EXPECT_EQ(instance->name, prototype->name);
  EXPECT_EQ(keys(*instance), keys(*prototype));
  EXPECT_EQ(instance->findVariable("track0")->to<Effect::EffectItemNumber>().values, std::vector<int32_t>{100});
  EXPECT_EQ(instance->findVariable("@local c")->to<Effect::EffectItemColor>().blue, 3);
  EXPECT_TRUE(instance->findVariable("@local n")->to<Effect::EffectItemColor>().noColor);
  EXPECT_EQ(instance->findVariable("@local s")->to<Effect::EffectItemSelect>().value, 1);
  EXPECT_EQ(instance->findVariable("@local f")->to<Effect::EffectItemFontSelect>().value, 1);
  EXPECT_EQ(*instance->findVariable("@local g")->getFilePath(), L"/figures/star.svg");
  // The instance's file path has "%Script%" expanded.
  EXPECT_EQ(instance->findVariable("@local p")->to<Effect::EffectItemFile>().path,
            System::FileName::getExpandedPath(L"%Script%/clip.wav"));
  EXPECT_EQ(instance->findVariable("@local v")->to<Effect::EffectItemString>().text, L"1,2");
  EXPECT_EQ(instance->items.size(), prototype->items.size());
}

// Track values at the section points, and the number lists of list items.
TEST_F(ScriptHeader, TrackPointsAndValueLists) {
  auto effect = parse("--track0:X,-100,100,0,1\n--track1:Y,-100,100,0,1\n--value@list:L,{1,2.5,x,4}\n");
  auto& x = effect->findVariable("track0")->to<Effect::EffectItemNumber>();
  auto& y = effect->findVariable("track1")->to<Effect::EffectItemNumber>();
  // track0 has three stored values; the object has one section point, so there are three points in
  // all.
  x.values = {10, 20, 30};  // one value per point of an object with one section point
  y.movement = registry->findMovement(L"直線移動").movement.get();
  y.flags = Effect::EffectItemNumber::kTwoPoint;
  // With the linear movement over frames 0 to 90, the section point at frame 30 gets 30.
  y.values = {0, 90};  // two points over the whole object: the middle point's value comes from the movement
  const std::vector<int32_t> sections{30};
  Render::RenderContext context;
  context.setSceneFrame(scene, 0);
  context.objectFrames = {0, 90, sections};
  // Two tracks over three points, interleaved per point: (10,0), (20,30), (30,90).
  EXPECT_EQ(effect->getTrackPointValues(context, 2, 3), (std::vector<float>{10, 0, 20, 30, 30, 90}));
  // One track over four points; past its three stored values the last value, 30, repeats.
  EXPECT_EQ(effect->getTrackPointValues(context, 1, 4), (std::vector<float>{10, 20, 30, 30}));

  // Reading the list stops at "x", leaving 1 and 2.5. A track item is not a list and gives an
  // empty vector.
  EXPECT_EQ(effect->getItemValueList("list"), (std::vector<float>{1, 2.5f}));
  EXPECT_EQ(effect->getItemValueList("track0"), std::vector<float>{});
  effect->setItemValueList("list", {1, 2.5f, -3});
  // Written back with two decimals each.
  EXPECT_EQ(effect->findVariable("@local list")->to<Effect::EffectItemString>().text, L"1.00,2.50,-3.00");
}

// Shader blocks as the header gives them: name after "@" (else the word itself), source up to "]]".
TEST(ScriptShaderBlocks, BlocksAreReadWithTheirNamesAndSources) {
  // The "[[pixelshader@not:]]" inside a string assignment is not a "--[[" comment, so it is not
  // read as a block.
  const auto blocks = Effect::ScriptEffect::readShaderBlocks(
      "--[[pixelshader@ blur :\nfloat4 blur() {}\n]]\n--[[computeshader:\nvoid main() {}]]\n"
      "local s = [[pixelshader@not:]]\n--[[pixelshader@empty:]]\n");
  ASSERT_EQ(blocks.size(), 3u);
  // Spaces around the name after "@" are trimmed.
  EXPECT_EQ(blocks[0].name, "blur");
  EXPECT_FALSE(blocks[0].compute);
  EXPECT_EQ(blocks[0].source, "\nfloat4 blur() {}\n");
  // Without "@" the name is the word itself, and "computeshader" sets compute.
  EXPECT_EQ(blocks[1].name, "computeshader");
  EXPECT_TRUE(blocks[1].compute);
  EXPECT_EQ(blocks[1].source, "\nvoid main() {}");
  // A block with nothing before "]]" is kept, with an empty source.
  EXPECT_EQ(blocks[2].name, "empty");
  EXPECT_EQ(blocks[2].source, "");
}

}  // namespace
