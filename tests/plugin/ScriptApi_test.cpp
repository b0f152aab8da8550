/*
 * Tests the functions that plug-in scripts call. Each test writes script files through
 * ScriptFixture, rebuilds the registry and runs objects that use them, then compares what the
 * scripts pass to mes with an expected string or checks the log. A step-by-step reference for the
 * random-number mixing lets rand be checked for several layers and frames. MovementScript defines
 * many track-bar scripts in one file and evaluates three number items moved by them at chosen
 * frames. It checks the header options, the answers of obj.getpoint, link partners, and that
 * failing scripts give zero with a logged warning.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <optional>

#include "effect/EffectItemNumber.h"
#include "effect/MovementDefine.h"
#include "plugin/ScriptTestSupport.h"

namespace {

using kvtest::script::ScriptFixture;

// The random number as the algorithm states it, step by step, for comparison with the script's.
int64_t referenceRand(int64_t a, int64_t b, int32_t layer, int32_t frame, std::optional<int32_t> seed = {},
                      std::optional<int32_t> frameArgument = {}) {
  // The bounds are ordered first, so rand(6, 1) gives the same value as rand(1, 6), and both
  // bounds are narrowed to 32 bits.
  const int32_t lo = static_cast<int32_t>(std::min(a, b));
  const int32_t hi = static_cast<int32_t>(std::max(a, b));
  // c starts as the layer times 1913 and f as the frame. A seed of zero or more is added to c,
  // while a negative seed replaces c with its magnitude, so a seed of -5 makes c equal 5 on every
  // layer.
  int64_t c = static_cast<int64_t>(layer) * 1913;
  int64_t f = frame;
  if (seed) c = *seed < 0 ? -static_cast<int64_t>(*seed) : c + *seed;
  // An explicit frame argument replaces the object's frame.
  if (frameArgument) f = *frameArgument;
  // From here on the arithmetic is unsigned 64-bit, so every product and sum wraps modulo 2^64
  // instead of overflowing.
  const uint64_t C = static_cast<uint64_t>(c), F = static_cast<uint64_t>(f);
  const uint64_t K1 = 0x137bd137bd137bd1, K2 = 0x37bd137bd137bd13, K3 = 0x7bd137bd137bd137, K4 = 0xbd137bd137bd137b;
  // Four shift-xor rounds with the constants scramble the mix, and each round adds c or f back in.
  uint64_t x = C * 135829 + F * 97553;
  x = ((x << 17) ^ x ^ K1) + C;
  x = ((x >> 19) ^ x ^ K2) + F;
  x = ((x << 41) ^ x ^ K3) + C;
  x = ((x >> 47) ^ x ^ K4) + F;
  // Subtracting (x / 135829) * 135829 removes the largest multiple of 135829 not above x. y then
  // goes through the same four shift-xor steps without the additions.
  uint64_t y = x * 97555 - (x / 135829) * 135829;
  y = (y << 17) ^ y ^ K1;
  y = (y >> 19) ^ y ^ K2;
  y = (y << 41) ^ y ^ K3;
  y = (y >> 47) ^ y ^ K4;
  // span is computed in 64 bits. Over the full range -2147483648..2147483647 it is 4294967296,
  // which would be 0 in 32 bits. For rand(1, 6) span is 6, and lo + y % 6 lies in 1..6.
  const uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(hi) - lo + 1);
  return lo + static_cast<int64_t>(y % span);
}

class ScriptApi : public ScriptFixture {};

// Bit and colour arithmetic against their formulas.
TEST_F(ScriptApi, BitAndColourFunctions) {
  // Each @-section of the file is run on its own under a name such as "Bits@Math".
  writeScript("@Math.anm2",
              "@Bits\nmes(table.concat({OR(-1, 0), AND(12, 10), XOR(12, 10), SHIFT(1, 31), SHIFT(1, 33),\n"
              "  SHIFT(-8, -1), SHIFT(-8, -70)}, ','))\n"
              "@Rgb\nlocal r, g, b = RGB(16711680)\n"
              "mes(table.concat({RGB(255, 0, 0), RGB(300, -5, 0), r, g, b, RGB(0, 0, 0, 255, 255, 255)}, ','))\n"
              "@Hsv\nlocal h, s, v = HSV(0x00ff00)\n"
              "mes(table.concat({HSV(0, 100, 100), HSV(120, 100, 100), h, s, v, HSV(0, 100, 100, 240, 100, 100)}, ','))\n");
  buildRegistry();
  // OR(-1, 0) comes back as 4294967295, an unsigned 32-bit result, while SHIFT gives signed ones:
  // 1 shifted by 31 is -2147483648, a shift by 33 gives 2, and -8 shifted right stays negative.
  EXPECT_EQ(run(objectWith(L"Bits@Math")), "4294967295,8,6,-2147483648,2,-4,-1");
  // The two-colour forms mix at the object's progress: frame 50 of 0..99 is halfway.
  EXPECT_EQ(run(objectWith(L"Rgb@Math"), 50), "16711680,16711680,255,0,0,8421504");
  // HSV(0, 100, 100) packs to red and HSV(120, 100, 100) to green, 65280. Green unpacks to 120,
  // 100, 100. Halfway between hue 0 and hue 240 is hue 120, which is green again.
  EXPECT_EQ(run(objectWith(L"Hsv@Math"), 50), "16711680,65280,120,100,100,65280");
}

// rand depends only on its inputs: the layer (and piece), the frame and the seed, as the algorithm mixes them;
// a negative seed leaves the layer out; the whole 32-bit range does not divide by zero.
TEST_F(ScriptApi, RandomNumbersFollowTheirFormula) {
  // The last line uses the widest span and adds nothing to the message, so it only has to run.
  writeScript("Rand.anm2",
              "mes(table.concat({rand(1, 6), rand(6, 1), obj.rand(-100, 100, 12), rand(0, 1000, -5),\n"
              "  rand(0, 1000, -5, 77), rand(1, 1000000, 3, -2)}, ','))\n"
              "local v = rand(-2147483648, 2147483647)\n");
  buildRegistry();
  for (int32_t layer : {0, 2, 7}) {
    for (int32_t frame : {10, 17, 60}) {
      // Every layer and frame pair gets a fresh object. The expected line applies referenceRand to
      // the same arguments, and rand(6, 1) reuses the value of rand(1, 6).
      auto object = objectWith(L"Rand", layer, 10, 99);
      const std::string expected =
          std::to_string(referenceRand(1, 6, layer, frame)) + "," + std::to_string(referenceRand(1, 6, layer, frame)) +
          "," + std::to_string(referenceRand(-100, 100, layer, frame, 12)) + "," +
          std::to_string(referenceRand(0, 1000, layer, frame, -5)) + "," +
          std::to_string(referenceRand(0, 1000, layer, frame, -5, 77)) + "," +
          std::to_string(referenceRand(1, 1000000, layer, frame, 3, -2));
      EXPECT_EQ(run(object, frame), expected) << layer << " " << frame;
    }
  }
  // A negative seed leaves the layer out, so layers 0 and 7 draw the same number.
  EXPECT_EQ(referenceRand(0, 1000, 0, 17, -5), referenceRand(0, 1000, 7, 17, -5));
}

// Rotation of four points, spline points in one to three dimensions, information, messages.
TEST_F(ScriptApi, GeometryInformationAndMessages) {
  writeScript("@Misc.anm2",
              "@Rotation\nlocal r = {rotation(0, 0, 1, 0, 1, 1, 0, 1, 2, 90)}\n"
              "for i = 1, #r do r[i] = math.floor(r[i] * 1000 + 0.5) / 1000 end\n"
              "mes(table.concat(r, ',') .. ';' .. select('#', rotation(0, 0, 1, 0, 1, 1, 0, 1, 2)))\n"
              "@Spline\nlocal x, y = obj.interpolation(0.5, 0, 0, 0, 0, 10, 20, 10, 20)\n"
              "mes(table.concat({obj.interpolation(0.5, 0, 0, 10, 10), obj.interpolation(0.3, 5, 7, 7, 9), x, y,\n"
              "  select('#', obj.interpolation(0.5, 0,0,0, 1,1,1, 2,2,2, 3,3,3))}, ','))\n"
              "@Info\nlocal w, h = obj.getinfo('image_max')\n"
              "mes(obj.getinfo('script_path') .. ' ' .. tostring(obj.getinfo('saving')) .. ' ' .. w .. 'x' .. h)\n"
              "@Message\nmes('a') obj.mes('b') debug_print('100% done')\n"
              "@Unsupported\nobj.putpixel(0, 0)\n");
  buildRegistry();
  // The rotated values are rounded to thousandths to absorb floating-point residue. Without the
  // angle argument, rotation returns no values at all.
  EXPECT_EQ(run(objectWith(L"Rotation@Misc")), "0,0,0,2,-2,2,-2,0;0");
  // The three-dimensional interpolation returns three values, as counted by select('#').
  EXPECT_EQ(run(objectWith(L"Spline@Misc")), "5,7,5,10,3");
  // script_path is the expanded %Script% folder with a trailing slash, saving is false during a
  // run, and image_max is 16384 by 16384.
  EXPECT_EQ(run(objectWith(L"Info@Misc")),
            System::wideToUtf8(System::FileName::getExpandedPath(L"%Script%")) + "/ false 16384x16384");
  EXPECT_EQ(run(objectWith(L"Message@Misc")), "ab");
  // debug_print writes to the log under the running script's name and leaves the "%" untouched,
  // while mes and obj.mes both append to the message.
  EXPECT_TRUE(log.contains("SCRIPT", "Message@Misc", "100% done"));
  run(objectWith(L"Unsupported@Misc"));
  EXPECT_TRUE(log.contains("SCRIPT", "Unsupported@Misc", "unsupported\n> obj.putpixel(0, 0)"));
}

class MovementScript : public ScriptFixture {
 protected:
  void SetUp() override {
    // "--speed:0,1" sets accelerate 0 and decelerate 1, and a script without it reports accelerate
    // -1. "--param" lines become the default parameters. "--timecontrol" with "--twopoint" gives
    // twoPoint 2 and turns editable points off.
    writeScript("@Moves.tra2",
                "@Linear\n--speed:0,1\nlocal a = obj.getpoint(0)\nlocal b = obj.getpoint(obj.getpoint('num') - 1)\n"
                "return a + (b - a) * obj.getpoint('time') / obj.getpoint('time', obj.getpoint('num') - 1)\n"
                "@Num\nreturn obj.getpoint('num')\n"
                "@Param\n--param:3\n--param:4\nreturn obj.getpoint('param')\n"
                "@NoParam\nreturn obj.getpoint('param')\n"
                "@Decelerate\nreturn obj.getpoint('decelerate') and 1 or 0\n"
                "@Time\nreturn obj.getpoint('time', 1)\n"
                "@Index\nreturn obj.getpoint('index')\n"
                "@Rate\nreturn obj.getpoint('framerate')\n"
                "@Link\nlocal a, b = obj.getpoint('link') return a * 10 + b\n"
                "@Linked\nlocal u, v = obj.getpoint(1, 1, 2) return u * 100 + v\n"
                "@Clamp\nreturn obj.getpoint(99) * 1000 + obj.getpoint(-5)\n"
                "@TimeControl\n--timecontrol\n--twopoint\nreturn obj.getpoint('timecontrol', 'index')\n"
                "@Nothing\nlocal x = 1\n"
                "@Fail\nerror('boom')\n"
                "@Unknown\nreturn obj.getpoint('nothing')\n"
                "@Forever\nwhile true do end\n");
    buildRegistry();
    for (const wchar_t* label : {L"X", L"Y", L"Z"}) {
      numbers.push_back(std::make_unique<Effect::EffectItemNumber>(items, label, 0, -1000, 1000, 1));
    }
    // These are each item's point values, one for each section boundary of the object 0..90 split
    // at 30.
    first().values = {20, 50, 90};
    second().values = {2, 5, 9};
    third().values = {3, 6, 10};
  }
  const Effect::MovementBase* movement(const std::wstring& name) {
    return registry->findMovement(name).movement.get();
  }
  // The item's value at a frame of an object 0..90 with a section point at 30.
  double valueAt(const std::wstring& name, double frame, Effect::EffectItemNumber& item) {
    // Both the whole frame and the fractional frame are set, and the object spans frames 0..90
    // with one section point.
    item.movement = movement(name);
    Render::RenderContext context;
    context.setSceneFrame(scene, 0);
    context.objectFrames = {0, 90, sections};
    context.setFrame(static_cast<int32_t>(frame), frame);
    return item.getValue(context);
  }

  // With a section point at 30, frame 60 lies halfway between point 1 (frame 30) and point 2
  // (frame 90). So Index gives 1.5, and Time gives point 1's time, 30 frames / 30 fps = 1 second.
  std::vector<int32_t> sections{30};
  std::vector<Effect::EffectItem*> items;
  // Made once the registry (with its no-move movement) exists.
  std::vector<std::unique_ptr<Effect::EffectItemNumber>> numbers;
  Effect::EffectItemNumber& first() { return *numbers.at(0); }
  Effect::EffectItemNumber& second() { return *numbers.at(1); }
  Effect::EffectItemNumber& third() { return *numbers.at(2); }
};

// A track-bar script moves an item: its header chooses the movement's options, obj.getpoint gives it the
// item's points, parameters, flags, times and link partners.
TEST_F(MovementScript, ATrackBarScriptMovesAnItem) {
  EXPECT_EQ(movement(L"Linear@Moves")->accelerate, 0);
  EXPECT_EQ(movement(L"Linear@Moves")->decelerate, 1);
  EXPECT_EQ(movement(L"Num@Moves")->accelerate, -1);
  EXPECT_EQ(movement(L"Param@Moves")->defaultParams, (std::vector<double>{3, 4}));
  EXPECT_EQ(movement(L"TimeControl@Moves")->twoPoint, 2);
  EXPECT_TRUE(movement(L"TimeControl@Moves")->timeControl);
  EXPECT_FALSE(movement(L"TimeControl@Moves")->editablePoints);
  // Linear interpolates from the first point to the last by elapsed time, so frame 45 gives 20 +
  // 70 × 45 / 90 = 55.
  for (double frame : {0.0, 45.0, 90.0}) EXPECT_DOUBLE_EQ(valueAt(L"Linear@Moves", frame, first()), 20 + 70 * frame / 90);

  second().flags = Effect::EffectItemNumber::kDecelerate;
  // The third item's flags are copied after linking so that it shares the second item's movement
  // and flags and counts as its partner.
  auto linked = Effect::makeLinkedItems({&first(), &second(), &third()});
  third().flags = second().flags;
  third().movement = movement(L"Linked@Moves");
  const struct {
    const wchar_t* script;
    double expected;
  } cases[] = {
      {L"Num@Moves", 3},     {L"Param@Moves", 3},      {L"Decelerate@Moves", 1}, {L"Time@Moves", 1},
      {L"Index@Moves", 1.5}, {L"Rate@Moves", 30},      {L"Link@Moves", 13},      {L"Clamp@Moves", 9002},
      // Partners of the second item: the third (same movement and flags), then the first (flags differ: itself).
      {L"Linked@Moves", 6 * 100 + 5},
      {L"TimeControl@Moves", 1.5},
  };
  for (const auto& c : cases) {
    if (std::wstring(c.script) == L"Linked@Moves") second().movement = third().movement;
    EXPECT_DOUBLE_EQ(valueAt(c.script, 60, second()), c.expected) << System::wideToUtf8(c.script);
  }
}

// A failing movement script gives 0 at every evaluation, with one "script exception" line each.
TEST_F(MovementScript, FailingScriptsGiveZero) {
  // The run limits are lowered so that the endless loop in Forever@Moves ends and is treated like
  // the other failures.
  Plugin::LuaInstance::setRunLimits(int64_t{8} << 20, 64 * 1024);
  for (const wchar_t* script : {L"Nothing@Moves", L"NoParam@Moves", L"Fail@Moves", L"Unknown@Moves",
                                L"Forever@Moves"}) {
    const size_t before = log.records().size();
    EXPECT_EQ(valueAt(script, 10, first()), 0.0);
    EXPECT_EQ(valueAt(script, 20, first()), 0.0);
    int warnings = 0;
    const auto records = log.records();
    for (size_t i = before; i < records.size(); ++i) {
      const auto& r = records[i];
      warnings += r.place == "Effect::ScriptMovement::getValue" && r.text.find("script exception: ") == 0;
    }
    // Nothing returns no value and gives 0 silently; each of the other scripts logs one warning
    // per evaluation, so two in all.
    EXPECT_EQ(warnings, std::wstring(script) == L"Nothing@Moves" ? 0 : 2) << System::wideToUtf8(script);
  }
}

// getvalue: a track now or at another time (from the start or the end), the time, values of the object on
// another layer, the zoom in percent.
TEST_F(ScriptApi, GetValueLooksAtOtherTimesAndLayers) {
  writeScript("@Values.anm2",
              "@Get\n--track0:Speed,0,1000,0,1\n"
              "mes(string.format('%g %g %g %g %g %g %g %g %g %g', obj.getvalue(0), obj.getvalue(0, 1.5),\n"
              "  obj.getvalue('time'), obj.getvalue('layer2.x'), obj.getvalue('layer 2.y'), obj.getvalue('zoom'),\n"
              "  obj.getvalue('x', 0, -1), obj.getvalue('layer-2147483648.x'), obj.getvalue('layer2147483647.x'),\n"
              "  obj.getvalue('layer3.x')))\n"
              "@Wrong\nobj.getvalue('colour')\n");
  buildRegistry();
  auto object = objectWith(L"Get@Values", 0, 0, 90);
  auto& speed = *scriptOf(object).getTrackItem(0);
  // Track 0 is moved by the registry's movement of that name from 0 to 90 across frames 0..90, so
  // its value equals the frame. At frame 30 it reads 30, and at 1.5 seconds (frame 45 at 30 fps)
  // it reads 45.
  speed.movement = registry->findMovement(L"直線移動").movement.get();
  speed.values = {0, 90};
  outputOf(object).x.setValueAt(12, 0);
  // This object is on layer 1, which scripts address as "layer2" or "layer 2". Time reads 1 at
  // frame 30, and zoom reads 100.
  auto other = objectWith(L"Get@Values", 1, 0, 90);
  outputOf(other).x.setValueAt(40, 0);
  outputOf(other).y.setValueAt(-8, 0);
  // Layers outside the scene (at the ends of the integer range too) leave the object's own values.
  EXPECT_EQ(run(object, 30), "30 45 1 40 -8 100 12 12 12 12");
  run(objectWith(L"Wrong@Values"));
  // An unknown getvalue target is logged with its name and the offending line.
  EXPECT_TRUE(log.contains("SCRIPT", "Wrong@Values", "invalid get value target=colour\n> obj.getvalue('colour')"));
}

}  // namespace
