#include <gtest/gtest.h>

#include "effect/EffectItemCheck.h"
#include "effect/EffectItemColor.h"
#include "effect/EffectItemFigureSelect.h"
#include "effect/EffectItemFile.h"
#include "effect/EffectItemFontSelect.h"
#include "effect/EffectItemString.h"
#include "plugin/ScriptTestSupport.h"

namespace {

using kvtest::script::ScriptFixture;

class ScriptRun : public ScriptFixture {
 protected:
  template <class T>
  T& item(const std::shared_ptr<Edit::Object>& object, const std::string& key) {
    Effect::EffectItem* found = scriptOf(object).findVariable(key);
    if (found == nullptr) throw std::runtime_error("no item " + key);
    return found->to<T>();
  }
  int countScriptLines() const {
    int count = 0;
    for (const auto& r : log.records()) count += r.level == "SCRIPT";
    return count;
  }
};

// The frame's values reach obj: times and counts from the object's frames and the scene's rate, the output's
// position as x (relative to the object's own position ox), the layer from 1.
TEST_F(ScriptRun, FrameValuesReachObj) {
  writeScript("Frame.anm2",
              "mes(string.format('%g %g %g %g %g %g %g %g %g %g %g %g %g', obj.frame, obj.time, obj.totalframe,\n"
              "  obj.totaltime, obj.framerate, obj.screen_w, obj.screen_h, obj.layer, obj.x, obj.ox, obj.zoom,\n"
              "  obj.index, obj.num))\n");
  buildRegistry();
  auto object = objectWith(L"Frame", 2, 10, 39);
  outputOf(object).x.setValueAt(30, 0);
  Render::VideoRenderContext context = contextOf(object, 25);
  context.transform.x = 5;
  context.transform.sx = 0.5f;
  EXPECT_EQ(runIn(object, context), "15 0.5 30 1 30 640 360 3 30 5 1 0 1");
}

// What the script leaves in obj goes back into the object's placement: the zoom rescales all three factors by
// the largest, the aspect squeezes one side, x (the output's position) is read only.
TEST_F(ScriptRun, PlacementValuesGoBackFromObj) {
  writeScript("@Out.anm2",
              "@Zoom\nobj.zoom = 2\n"
              "@Aspect\nobj.aspect = 0.5\n"
              "@NegativeAspect\nobj.aspect = -0.5\n"
              "@Move\nobj.x = 100 obj.ox = obj.ox + 7 obj.rz = 45 obj.cy = -3 obj.alpha = 0.25\n");
  buildRegistry();
  const struct {
    const wchar_t* script;
    std::array<float, 3> scale;
    std::array<float, 3> expected;
  } cases[] = {
      {L"Zoom@Out", {1, 0.5f, 1}, {2, 1, 2}},
      {L"Zoom@Out", {0, 0, 0}, {2, 2, 0}},
      {L"Aspect@Out", {1, 1, 1}, {0.5f, 1, 1}},
      {L"NegativeAspect@Out", {1, 1, 1}, {1, 0.5f, 1}},
  };
  for (const auto& c : cases) {
    auto object = objectWith(c.script);
    Render::VideoRenderContext context = contextOf(object);
    context.transform.sx = c.scale[0];
    context.transform.sy = c.scale[1];
    context.transform.sz = c.scale[2];
    runIn(object, context);
    EXPECT_FLOAT_EQ(context.transform.sx, c.expected[0]) << System::wideToUtf8(c.script);
    EXPECT_FLOAT_EQ(context.transform.sy, c.expected[1]) << System::wideToUtf8(c.script);
    EXPECT_FLOAT_EQ(context.transform.sz, c.expected[2]) << System::wideToUtf8(c.script);
  }
  auto object = objectWith(L"Move@Out");
  Render::VideoRenderContext context = contextOf(object);
  context.transform.x = 3;
  runIn(object, context);
  EXPECT_EQ(context.transform.x, 10);
  EXPECT_EQ(context.transform.rz, 45);
  EXPECT_EQ(context.transform.cy, -3);
  EXPECT_EQ(context.transform.alpha, 0.25f);
}

// Items reach the script by their keys: plain keys as fields of obj (numbers, checks) or globals (texts),
// "@" keys as values assigned before the code (a "@local" one declares a local).
TEST_F(ScriptRun, ItemsReachTheScriptByTheirKeys) {
  writeScript("Items.anm2",
              "--track0:Speed,0,100,25,1\n"
              "--track@size:Size,0,100,12.5,0.5\n"
              "--check0:Flip,1\n"
              "--check@flag:Flag,1\n"
              "--color@tint:Tint,ff8000\n"
              "--color@none:None,nil\n"
              "--select@mode:Mode=2,A=0,B=1,C=2\n"
              "--file@source:Source\n"
              "--font@face:Face,Noto Serif\n"
              "--figure@shape:Shape,四角形\n"
              "--value@word:Word,\"a\\tb\"\n"
              "--value@sum:Sum,1 + 2\n"
              "--value@list:List,{4,5,6}\n"
              "--param:plain=7;\n"
              "local out = {obj.track0, size, tostring(obj.check0), flag, tint, tostring(none), mode, source, face,\n"
              "  shape, word, sum, #list, list[3], plain, tostring(rawget(_G, 'flag')), tostring(rawget(_G, 'size'))}\n"
              "for i = 1, #out do out[i] = tostring(out[i]) end\n"
              "mes(table.concat(out, '|'))\n");
  buildRegistry();
  auto object = objectWith(L"Items");
  item<Effect::EffectItemFile>(object, "@local source").path = L"/media/clip.mp4";
  EXPECT_EQ(run(object), "25|12.5|true|1|16744448|nil|2|/media/clip.mp4|Noto Serif|四角形|a\tb|3|3|6|7|nil|nil");
}

// Texts from a project reach the script as the texts they are: a quote, a line break or Lua code inside a
// text, a path, a font or a figure file's name stays text. Expressions are code by design: each must be an
// expression of its own, so one that tries to close itself and run more fails to compile.
TEST_F(ScriptRun, ItemTextsStayTextAndExpressionsStayExpressions) {
  writeScript("Texts.anm2",
              "--value@word:Word,\"\"\n"
              "--file@source:Source\n"
              "--font@face:Face,Noto Sans\n"
              "--figure@shape:Shape,円\n"
              "mes(word .. '|' .. source .. '|' .. face .. '|' .. shape)\n");
  writeScript("Expression.anm2", "--value@n:N,1\nmes('ran ' .. tostring(n))\n");
  writeScript("List.anm2", "--value@t:T,{1}\nmes('ran ' .. #t)\n");
  buildRegistry();
  auto object = objectWith(L"Texts");
  const std::string attack = "\"); mes('injected') --\n]] mes('injected') --[[";
  item<Effect::EffectItemString>(object, "@local word").text = System::utf8ToWide(attack);
  item<Effect::EffectItemFile>(object, "@local source").path = L"/tmp/a\"b\nmes('injected')";
  item<Effect::EffectItemFontSelect>(object, "@local face").value = 2;  // Quote "Face"
  item<Effect::EffectItemFigureSelect>(object, "@local shape").setFilePath(L"/tmp/\")mes('injected')--.svg");
  EXPECT_EQ(run(object), attack + "|/tmp/a\"b\nmes('injected')|Quote \"Face\"|/tmp/\")mes('injected')--.svg");

  auto expression = objectWith(L"Expression");
  EXPECT_EQ(run(expression), "ran 1");
  item<Effect::EffectItemString>(expression, "@local n").text = L"1; mes('injected') --";
  EXPECT_EQ(run(expression), "");
  auto list = objectWith(L"List");
  item<Effect::EffectItemString>(list, "@local t").text = L"1}; mes('injected'); x={2";
  EXPECT_EQ(run(list), "");
  EXPECT_EQ(countScriptLines(), 2);
}

// Every kind of bad script takes the same road, in both languages: one SCRIPT line with the script's name (and
// the lines around the failing one), one "script exception" warning, no image; the next run works.
TEST_F(ScriptRun, BadScriptsFailTheirRunAndRenderingGoesOn) {
  Plugin::LuaInstance::setRunLimits(int64_t{20} << 20, 64 * 1024);
  const std::string sections =
      "@Syntax\n-- 1\n-- 2\n-- 3\n-- 4\n-- 5\nlocal six = 6\nlocal seven = = 7\nlocal eight = 8\n"
      "@Table\nerror({})\n"
      "@Recursion\nlocal function f(n) return f(n + 1) + 1 end\nf(1)\n"
      "@Loop\nwhile true do end\n"
      "@Catching\nwhile true do pcall(function() while true do end end) end\n"
      "@Memory\nlocal t = {}\nfor i = 1, 1e9 do t[i] = string.rep('x', 4096) .. i end\n"
      "@Argument\nlocal big = string.rep('y', 100) OR('x', 1)\n"
      "@Replace\nobj = 5\n"
      "@Good\nmes(type(obj) .. ' ' .. type(obj.getvalue))\n";
  writeScript("@Bad.anm2", sections);
  // The same in Lua 5.1, whose errors jump over the frames between: each section names the language first.
  std::string lua;
  for (size_t at = sections.find('@'); at != std::string::npos; at = sections.find("\n@", at + 1)) {
    const size_t line = sections.find('\n', at + 1);
    lua += sections.substr(at == 0 ? 0 : at + 1, line - (at == 0 ? 0 : at + 1)) + "\n--script:lua";
    const size_t next = sections.find("\n@", line);
    lua += sections.substr(line, (next == std::string::npos ? sections.size() : next + 1) - line);
  }
  writeScript("@BadLua.anm2", lua);
  buildRegistry();
  // Memory: the program's allocator bounds Lua 5.1 (Lua's own memory error), the count hook LuaJIT.
  const struct {
    const char* script;
    const char* report;
    const char* otherReport = nullptr;
  } cases[] = {
      {"Syntax", "near '='"},
      {"Table", "(error object is a table value)"},
      {"Recursion", "stack overflow"},
      {"Loop", "instruction limit exceeded."},
      {"Catching", "instruction limit exceeded."},
      {"Memory", "memory limit exceeded.", "not enough memory"},
      {"Argument", "bad argument #1 to 'OR' (number expected, got string)"},
  };
  for (const char* file : {"@Bad", "@BadLua"}) {
    for (const auto& c : cases) {
      const std::string name = c.script + std::string(file);
      const size_t before = log.records().size();
      auto object = objectWith(System::utf8ToWide(name));
      EXPECT_EQ(run(object), "") << name;
      bool reported = false, warned = false;
      const auto records = log.records();
      for (size_t i = before; i < records.size(); ++i) {
        const auto& r = records[i];
        if (r.level == "SCRIPT" && r.place == name) {
          reported = r.text.find(c.report) != std::string::npos ||
                     (c.otherReport && r.text.find(c.otherReport) != std::string::npos);
        }
        warned = warned || (r.level == "WARN" && r.text.find("script exception: ") == 0);
      }
      EXPECT_TRUE(reported && warned) << name;
    }
    // A script that replaced obj does not break the next run.
    run(objectWith(System::utf8ToWide(std::string("Replace") + file)));
    EXPECT_EQ(run(objectWith(System::utf8ToWide(std::string("Good") + file))), "table function");
  }
  // The line report of a compile error: the line before, the failing line and the line after.
  bool lines = false;
  for (const auto& r : log.records()) {
    lines = lines || (r.place == "Syntax@Bad" &&
                      r.text.find("\n> local six = 6\n> local seven = = 7\n> local eight = 8") != std::string::npos);
  }
  EXPECT_TRUE(lines);
}

// A program error inside a script API function ends the run and reaches the creator as it is, without a
// script-error report; a script cannot catch it and carry on.
TEST_F(ScriptRun, ProgramErrorsEndTheRunWithoutAScriptReport) {
  writeScript("@Api.anm2",
              "@Point\nobj.getpoint(0)\n"
              "@Caught\nlocal ok = pcall(obj.getpoint, 0)\nmes('carried on')\n"
              "@Info\nobj.getinfo('nothing')\n");
  buildRegistry();
  for (const wchar_t* script : {L"Point@Api", L"Caught@Api"}) {
    auto object = objectWith(script);
    Render::VideoRenderContext context = contextOf(object);
    auto instance = scriptOf(object).getResource()->plugin->createEffectInstance(scriptOf(object), &context);
    try {
      instance->executeEffect(scriptOf(object).getResource()->script);
      ADD_FAILURE() << "ran";
    } catch (const std::exception& e) {
      EXPECT_NE(std::string(e.what()).find("not movement script."), std::string::npos);
    }
  }
  EXPECT_EQ(countScriptLines(), 0);
  // A Lua error of the API is a script error like any other.
  run(objectWith(L"Info@Api"));
  EXPECT_TRUE(log.contains("SCRIPT", "Info@Api", "invalid get info name=nothing\n> obj.getinfo('nothing')"));
}

}  // namespace
