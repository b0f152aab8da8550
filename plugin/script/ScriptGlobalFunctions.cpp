/*
 * Implements the script's global helpers: 32-bit bit operations, packing and unpacking of RGB and
 * HSV colours, a repeatable hashed random number, rotation of four corners, spline interpolation,
 * text output and info queries. Each Lua-facing method reads its arguments through instance.api(),
 * pushes its results and returns how many it pushed, or throws LuaError. The six-argument colour
 * forms blend two colours by the object's frame progress from instance.context. rand builds its
 * seed from the layer, frame and object index in that context. mes appends to instance.message,
 * and debugPrint logs under the script file's name.
 */
#include "plugin/script/ScriptGlobalFunctions.h"

#include <algorithm>
#include <cmath>

#include "edit/Object.h"
#include "effect/script/ScriptEffect.h"
#include "plugin/script/LuaInstance.h"
#include "plugin/script/ScriptApi.h"
#include "render/VideoRenderContext.h"
#include "system/Color.h"
#include "system/Curve.h"
#include "system/Log.h"
#include "system/Text.h"

namespace Plugin {
namespace {

using Platform::LuaLibrary;
using Platform::LuaState;

// Out-of-range channels saturate: 300 becomes 255 and -5 becomes 0.
int32_t clampByte(int64_t value) { return static_cast<int32_t>(std::clamp<int64_t>(value, 0, 255)); }

// round() of the C library: halves away from zero.
int32_t roundByte(double value) { return clampByte(static_cast<int64_t>(std::round(value))); }

// Packs as r*65536 + g*256 + b, so (255, 128, 0) gives 16744448.
double packColor(int32_t r, int32_t g, int32_t b) { return r * 65536.0 + g * 256.0 + b; }

// The object's progress through its frames for the two-colour forms.
double progressOf(const LuaInstance& instance) {
  const Render::RenderContext* context = instance.context;
  // With no render context the progress is 0, so a blend yields its first colour.
  if (context == nullptr) return 0.0;
  const double start = context->objectFrames.start;
  // The frame range is inclusive. With start 10 and end 19 the length is 10, so frame 15 gives 0.5
  // and the last frame gives 0.9, never 1.0.
  const double length = static_cast<double>(context->objectFrames.end) - start + 1.0;
  return (context->frameD - start) / length;
}

double packHsv(float h, float s, float v) {
  // Hue is taken in degrees and saturation and value in percent, all scaled to 0..1 for HSVtoRGB.
  const System::ColorRGBA c = System::HSVtoRGB(h / 360.0f, s / 100.0f, v / 100.0f);
  return packColor(roundByte(c.r * 255.0), roundByte(c.g * 255.0), roundByte(c.b * 255.0));
}

// Keeps only the low 32 bits as unsigned, so results are never negative: -1 | 0 gives 4294967295.
uint32_t low32(Platform::LuaInteger value) { return static_cast<uint32_t>(value); }

}  // namespace

int ScriptGlobalFunctions::bitOr(LuaInstance& instance, LuaState* state) {
  const auto& api = instance.api();
  const Platform::LuaInteger a = api.checkInteger(state, 1);
  const Platform::LuaInteger b = api.checkInteger(state, 2);
  api.pushNumber(state, low32(a | b));
  return 1;
}

int ScriptGlobalFunctions::bitAnd(LuaInstance& instance, LuaState* state) {
  const auto& api = instance.api();
  const Platform::LuaInteger a = api.checkInteger(state, 1);
  const Platform::LuaInteger b = api.checkInteger(state, 2);
  api.pushNumber(state, low32(a & b));
  return 1;
}

int ScriptGlobalFunctions::bitXor(LuaInstance& instance, LuaState* state) {
  const auto& api = instance.api();
  const Platform::LuaInteger a = api.checkInteger(state, 1);
  const Platform::LuaInteger b = api.checkInteger(state, 2);
  api.pushNumber(state, low32(a ^ b));
  return 1;
}

int ScriptGlobalFunctions::shift(LuaInstance& instance, LuaState* state) {
  const auto& api = instance.api();
  // Only the low 32 bits of the value take part in the shift.
  const auto a = static_cast<int32_t>(api.checkInteger(state, 1));
  const Platform::LuaInteger n = api.checkInteger(state, 2);
  double result;
  if (n >= 0) {
    // A non-negative count is taken mod 32 on the unsigned value and read back as signed. shift(1,
    // 31) gives -2147483648, and shift(1, 32) gives 1.
    result = static_cast<int32_t>(static_cast<uint32_t>(a) << (static_cast<uint64_t>(n) % 32));
  } else {
    // A negative count is an arithmetic right shift of the sign-extended value, with the count
    // taken mod 64. shift(-8, -1) gives -4, and shift(-1, -40) gives -1.
    const uint64_t count = (0 - static_cast<uint64_t>(n)) % 64;
    result = static_cast<double>(static_cast<int64_t>(a) >> count);
  }
  api.pushNumber(state, result);
  return 1;
}

int ScriptGlobalFunctions::rgb(LuaInstance& instance, LuaState* state) {
  const auto& api = instance.api();
  // The argument count picks the form. Under 3 unpacks one colour into r, g, b (16744448 gives
  // 255, 128, 0). From 3 to 5 packs three clamped channels. 6 or more blends two colours.
  const int count = api.getTop(state);
  if (count < 3) {
    const Platform::LuaInteger color = api.checkInteger(state, 1);
    api.pushInteger(state, (color >> 16) & 255);
    api.pushInteger(state, (color >> 8) & 255);
    api.pushInteger(state, color & 255);
    return 3;
  }
  if (count < 6) {
    const Platform::LuaInteger r = api.checkInteger(state, 1);
    const Platform::LuaInteger g = api.checkInteger(state, 2);
    const Platform::LuaInteger b = api.checkInteger(state, 3);
    api.pushNumber(state, packColor(clampByte(r), clampByte(g), clampByte(b)));
    return 1;
  }
  double c[6];
  for (int i = 0; i < 6; ++i) c[i] = api.checkNumber(state, i + 1);
  const double p = progressOf(instance);
  // Each channel is blended, then rounded and clamped. At p = 0.5, channels 0 and 255 give 127.5,
  // which rounds to 128.
  const auto mix = [p](double a, double b) { return roundByte(a * (1.0 - p) + b * p); };
  api.pushNumber(state, packColor(mix(c[0], c[3]), mix(c[1], c[4]), mix(c[2], c[5])));
  return 1;
}

int ScriptGlobalFunctions::hsv(LuaInstance& instance, LuaState* state) {
  const auto& api = instance.api();
  // The count rule is the same as in rgb. Unpacking returns the hue in degrees and the saturation
  // and value in percent.
  const int count = api.getTop(state);
  if (count < 3) {
    const Platform::LuaInteger color = api.checkInteger(state, 1);
    const System::ColorHSV hsv = System::RGBtoHSV(((color >> 16) & 255) / 255.0f, ((color >> 8) & 255) / 255.0f,
                                                  (color & 255) / 255.0f);
    api.pushNumber(state, hsv.h * 360.0f);
    api.pushNumber(state, hsv.s * 100.0f);
    api.pushNumber(state, hsv.v * 100.0f);
    return 3;
  }
  if (count < 6) {
    const double h = api.checkNumber(state, 1);
    const double s = api.checkNumber(state, 2);
    const double v = api.checkNumber(state, 3);
    api.pushNumber(state, packHsv(static_cast<float>(h), static_cast<float>(s), static_cast<float>(v)));
    return 1;
  }
  double c[6];
  for (int i = 0; i < 6; ++i) c[i] = api.checkNumber(state, i + 1);
  const double p = progressOf(instance);
  // Blending is linear on the raw numbers with no hue wrap: hues 350 and 10 at p = 0.5 give 180.
  const auto mix = [p](double a, double b) { return static_cast<float>(a * (1.0 - p) + b * p); };
  api.pushNumber(state, packHsv(mix(c[0], c[3]), mix(c[1], c[4]), mix(c[2], c[5])));
  return 1;
}

int ScriptGlobalFunctions::mes(LuaInstance& instance, LuaState* state) {
  size_t length = 0;
  const char* text = instance.api().checkLString(state, 1, &length);
  // Text is appended with no separator after conversion from UTF-8.
  instance.message += System::utf8ToWide(std::string(text, length));
  return 0;
}

// A pure function of its four inputs: the same lo, hi, c and f always give the same value. The two
// rounds of shifts and xors use wrapping 64-bit arithmetic.
int32_t ScriptGlobalFunctions::random(int32_t lo, int32_t hi, int32_t c, int32_t f) {
  constexpr uint64_t k1 = 0x137bd137bd137bd1ULL;
  constexpr uint64_t k2 = 0x37bd137bd137bd13ULL;
  constexpr uint64_t k3 = 0x7bd137bd137bd137ULL;
  constexpr uint64_t k4 = 0xbd137bd137bd137bULL;
  const auto C = static_cast<uint64_t>(static_cast<int64_t>(c));
  const auto F = static_cast<uint64_t>(static_cast<int64_t>(f));
  uint64_t x = C * 135829u + F * 97553u;
  x = ((x << 17) ^ x ^ k1) + C;
  x = ((x >> 19) ^ x ^ k2) + F;
  x = ((x << 41) ^ x ^ k3) + C;
  x = ((x >> 47) ^ x ^ k4) + F;
  uint64_t y = x * 97555u - (x / 135829u) * 135829u;
  y = (y << 17) ^ y ^ k1;
  y = (y >> 19) ^ y ^ k2;
  y = (y << 41) ^ y ^ k3;
  y = (y >> 47) ^ y ^ k4;
  // The span is hi - lo + 1 in 32-bit arithmetic. lo 1 and hi 6 give span 6 and results 1 to 6.
  const auto span32 = static_cast<int32_t>(static_cast<uint32_t>(hi) - static_cast<uint32_t>(lo) + 1u);
  const auto span = static_cast<uint64_t>(static_cast<int64_t>(span32));
  // The whole 32-bit range has no span in 32 bits: every value of the low 32 bits is in it.
  const uint64_t offset = span == 0 ? y : y % span;
  return static_cast<int32_t>(static_cast<uint32_t>(lo) + static_cast<uint32_t>(offset));
}

int ScriptGlobalFunctions::rand(LuaInstance& instance, LuaState* state) {
  const auto& api = instance.api();
  const auto a = static_cast<int32_t>(api.checkInteger(state, 1));
  const auto b = static_cast<int32_t>(api.checkInteger(state, 2));
  const int count = api.getTop(state);
  int32_t seed = 0;
  int32_t frameArgument = 0;
  if (count >= 3) seed = static_cast<int32_t>(api.checkInteger(state, 3));
  if (count >= 4) frameArgument = static_cast<int32_t>(api.checkInteger(state, 4));
  const Render::RenderContext* context = instance.context;
  uint32_t c = 0;
  int32_t f = 0;
  if (context != nullptr) {
    // By default the seed is the layer times 1913, taken from the object when there is one. The
    // frame is the current frame.
    const int32_t layer = context->object ? context->object->layer : context->layer;
    c = static_cast<uint32_t>(layer) * 1913u;
    f = context->frame;
  }
  if (instance.effect != nullptr && instance.videoContext != nullptr) {
    // As an effect, each object index shifts the seed, so objects on one layer draw different
    // numbers.
    c += static_cast<uint32_t>(instance.videoContext->objectIndex) * 757u;
  }
  // A negative seed replaces the default with its magnitude (-5 gives 5), so it ignores layer and
  // object. A non-negative seed is added to the default.
  if (count >= 3) c = seed < 0 ? 0u - static_cast<uint32_t>(seed) : c + static_cast<uint32_t>(seed);
  if (count >= 4) f = frameArgument;
  // The bounds are ordered first, so rand(6, 1) behaves like rand(1, 6).
  api.pushInteger(state, random(std::min(a, b), std::max(a, b), static_cast<int32_t>(c), f));
  return 1;
}

int ScriptGlobalFunctions::rotation(LuaInstance& instance, LuaState* state) {
  const auto& api = instance.api();
  // Any argument count other than 10 returns nothing.
  if (api.getTop(state) != 10) return 0;
  float v[10];
  for (int i = 0; i < 10; ++i) v[i] = static_cast<float>(api.checkNumber(state, i + 1));
  const float scale = v[8];
  // Four x, y pairs are followed by a scale and an angle in degrees, which is converted to
  // radians. Each pair is rotated about the origin, then scaled: (1, 0) at 90 degrees with scale 2
  // gives about (0, 2).
  const float radians = v[9] * 0.017453292f;
  const float cosine = std::cos(radians);
  const float sine = std::sin(radians);
  for (int k = 0; k < 4; ++k) {
    const float x = v[2 * k];
    const float y = v[2 * k + 1];
    api.pushNumber(state, scale * (x * cosine - y * sine));
    api.pushNumber(state, scale * (x * sine + y * cosine));
  }
  return 8;
}

int ScriptGlobalFunctions::debugPrint(LuaInstance& instance, LuaState* state) {
  size_t length = 0;
  const char* text = instance.api().checkLString(state, 1, &length);
  const std::wstring place = instance.scriptFile ? instance.scriptFile->name : std::wstring();
  // The message goes in as a "%s" argument, so a '%' inside it is not read as a format.
  System::Log::script(place, L"%s", System::utf8ToWide(std::string(text, length)).c_str());
  return 0;
}

int ScriptGlobalFunctions::interpolation(LuaInstance& instance, LuaState* state) {
  const auto& api = instance.api();
  const int count = api.getTop(state);
  // The first argument is t, followed by four points. Counts 5 to 8 give 1-D points, 9 to 12 give
  // 2-D and 13 or more give 3-D, and extra arguments are ignored.
  const int dimensions = count < 9 ? 1 : count < 13 ? 2 : 3;
  const double t = api.checkNumber(state, 1);
  // Zero-filled, so the unused coordinates reach the spline as 0.
  double p[4][3] = {};
  for (int k = 0; k < 4; ++k) {
    for (int d = 0; d < dimensions; ++d) p[k][d] = api.checkNumber(state, 2 + k * dimensions + d);
  }
  double out[3];
  System::interpolateSpline(t, p[0], p[1], p[2], p[3], out);
  for (int d = 0; d < dimensions; ++d) api.pushNumber(state, out[d]);
  return dimensions;
}

int ScriptGlobalFunctions::getinfo(LuaInstance& instance, LuaState* state) {
  const auto& api = instance.api();
  size_t length = 0;
  const char* raw = api.checkLString(state, 1, &length);
  const std::string name(raw, length);
  if (name == "script_path") {
    ScriptApi::pushText(instance, state,
                        System::wideToUtf8(instance.scriptFile ? instance.scriptFile->folder : std::wstring()) + "/");
    return 1;
  }
  if (name == "saving") {
    const auto& saving = ScriptApi::hooks().isSaving;
    // Reports false when no saving hook is installed.
    api.pushBoolean(state, saving && saving() ? 1 : 0);
    return 1;
  }
  if (name == "image_max") {
    // The same limit is pushed twice, once for width and once for height.
    api.pushInteger(state, 16384);
    api.pushInteger(state, 16384);
    return 2;
  }
  // Any other name raises an error that names it.
  throw LuaError("invalid get info name=" + name);
}

// Raises an error on every call, whatever the arguments.
int ScriptGlobalFunctions::unsupported(LuaInstance&, LuaState*) { throw LuaError("unsupported"); }

}  // namespace Plugin
