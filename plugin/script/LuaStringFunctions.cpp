/*
 * Replaces string.find, match, gmatch, gsub and rep with bodies that charge their work to the
 * run's budget. find and match share findOrMatch, gmatch returns a closure that gmatchStep
 * advances one match per call, and gsub builds its result in an Accumulator held on the Lua stack.
 * Each pattern search builds a LuaPattern whose step budget is the run's remaining work, and
 * Charge settles the steps used with the instance after a match and at the end. install probes the
 * library's own rep before replacing it and keeps it as an upvalue of the new rep, which forwards
 * to it once the size is checked.
 */
#include "plugin/script/LuaStringFunctions.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include "plugin/script/LuaChargedCalls.h"
#include "plugin/script/LuaInstance.h"
#include "plugin/script/LuaPattern.h"
#include "plugin/script/ScriptApi.h"
#include "system/Format.h"

namespace Plugin {
namespace {

using Platform::LuaInteger;
using Platform::LuaLibrary;
using Platform::LuaState;

// Lua 5.1 stops its pattern functions' errors with a long jump, so everything these bodies hold while they call
// the library is plain data.

LuaInteger optionalInteger(LuaInstance& instance, LuaState* state, int index, LuaInteger fallback,
                           const char* function) {
  // A missing argument and an explicit nil both give the fallback; any other value must be an
  // integer, or checkInteger raises the argument error naming the function.
  const int type = instance.api().type(state, index);
  if (type == LuaLibrary::kTypeNone || type == LuaLibrary::kTypeNil) return fallback;
  return ScriptApi::checkInteger(instance, state, index, function);
}

// The start of a search: a position from 1, negative from the end, clamped into the text (as a zero-based
// offset).
size_t startOffset(LuaInteger position, size_t length) {
  // Example for a text of length 5: position -2 becomes 4 and gives offset 3; -9 becomes -3 and
  // gives 0; 0 gives 0; 9 is clamped to 5, the end of the text, where only an empty match can be
  // found.
  if (position < 0) position += static_cast<LuaInteger>(length) + 1;
  if (position < 1) return 0;
  return std::min(static_cast<size_t>(position - 1), length);
}

// The matcher's work charged to the run as it goes, and the rest of the run's budget handed back to it.
struct Charge {
  // The steps already charged, so each settle charges only the difference since the last one.
  int64_t charged = 0;
  void settle(LuaInstance& instance, LuaState* state, LuaPattern& pattern) {
    // Example: after 300 steps with 100 already charged, 200 are charged and the budget becomes
    // 300 plus what the run has left, since the budget counts against the matcher's own step
    // total.
    instance.chargeWork(state, pattern.steps() - charged);
    charged = pattern.steps();
    pattern.setBudget(charged + instance.remainingWork());
  }
};

// Returns the end of a match starting at s, or null. A malformed pattern becomes a script error,
// and a spent budget stops the run through the instance.
const char* matchAt(LuaInstance& instance, LuaState* state, LuaPattern& pattern, const char* s, const char* p) {
  try {
    return pattern.matchAt(s, p);
  } catch (const LuaPattern::Error& e) {
    throw LuaError(e.what());
  } catch (const LuaPattern::Exhausted&) {
    instance.stopRun(state);
  }
}

void pushCapture(LuaInstance& instance, LuaState* state, const LuaPattern& pattern, int index, const char* s,
                 const char* e) {
  const Platform::LuaApi& api = instance.api();
  // An index past the captures is accepted only as 0 on a pattern without captures, standing for
  // the whole match from s to e; so gsub's "%1" on such a pattern gives the whole match, while
  // "%2" is an error.
  if (index >= pattern.captureCount()) {
    if (index != 0) throw LuaError("invalid capture index");
    api.pushLString(state, s, static_cast<size_t>(e - s));
    return;
  }
  const LuaPattern::Capture& capture = pattern.capture(index);
  if (capture.length == LuaPattern::kUnfinished) throw LuaError("unfinished capture");
  // A position capture "()" pushes its 1-based offset in the subject: a capture starting at the
  // third byte pushes 3.
  if (capture.length == LuaPattern::kPosition) {
    api.pushInteger(state, capture.init - pattern.subject() + 1);
  } else {
    api.pushLString(state, capture.init, static_cast<size_t>(capture.length));
  }
}

// The captures of a match, or the whole match when the pattern has none (s null: the captures only).
int pushCaptures(LuaInstance& instance, LuaState* state, const LuaPattern& pattern, const char* s, const char* e) {
  // With s null, which find uses because it pushes the bounds itself, a pattern without captures
  // pushes nothing; otherwise it pushes the whole match as its only value.
  const int count = pattern.captureCount() == 0 && s != nullptr ? 1 : pattern.captureCount();
  if (instance.api().checkStack(state, count) == 0) throw LuaError("too many captures");
  for (int i = 0; i < count; ++i) pushCapture(instance, state, pattern, i, s, e);
  return count;
}

int findOrMatch(LuaInstance& instance, LuaState* state, bool find) {
  const Platform::LuaApi& api = instance.api();
  const char* name = find ? "find" : "match";
  size_t length = 0;
  size_t patternLength = 0;
  const char* s = ScriptApi::checkString(instance, state, 1, &length, name);
  const char* p = ScriptApi::checkString(instance, state, 2, &patternLength, name);
  // Offset into the subject, from the third argument, defaulting to position 1.
  const size_t init = startOffset(optionalInteger(instance, state, 3, 1, name), length);
  // A true fourth argument, or a pattern LuaPattern::isPlain accepts, searches for the literal
  // text; its cost is the bytes it may scan divided by kBytesPerInstruction, charged before
  // searching.
  if (find && (api.toBoolean(state, 4) != 0 || LuaPattern::isPlain(p))) {
    // A linear search, whatever the texts.
    instance.chargeWork(state,
                        static_cast<int64_t>((length - init + patternLength) / LuaInstance::kBytesPerInstruction));
    // An empty pattern matches at the start offset itself: find("abc", "", 2) returns 2 and 1.
    const void* found = patternLength == 0 ? s + init : memmem(s + init, length - init, p, patternLength);
    if (found != nullptr) {
      const auto at = static_cast<const char*>(found) - s;
      api.pushInteger(state, at + 1);
      // The end is inclusive: "b" found at offset 1 gives 2 and 2.
      api.pushInteger(state, at + static_cast<LuaInteger>(patternLength));
      return 2;
    }
    api.pushNil(state);
    return 1;
  }
  LuaPattern pattern(s, length, instance.remainingWork());
  Charge charge;
  // A leading "^" anchors the match at the start offset, so the loop below tries just one
  // position.
  const bool anchor = *p == '^';
  if (anchor) ++p;
  const char* from = s + init;
  do {
    const char* e = matchAt(instance, state, pattern, from, p);
    if (e != nullptr) {
      charge.settle(instance, state, pattern);
      if (!find) return pushCaptures(instance, state, pattern, from, e);
      api.pushInteger(state, from - s + 1);
      // 1-based start and inclusive end: a match over offsets 2 to 4 (e at offset 5) returns 3 and
      // 5, then the captures.
      api.pushInteger(state, e - s);
      return pushCaptures(instance, state, pattern, nullptr, nullptr) + 2;
    }
  } while (from++ < s + length && !anchor);
  // Settled on failure too, so the steps spent on every failed try are charged.
  charge.settle(instance, state, pattern);
  api.pushNil(state);
  return 1;
}

// The text gsub builds, in a userdata of the state at a fixed stack slot: the state's memory bound covers it, and
// nothing here needs a destructor.
struct Accumulator {
  // The block lives in a userdata at stack slot `slot`; each growth pushes a larger one and
  // replaces the slot with it, so data always points into the block the stack keeps alive and the
  // old one is left to the collector.
  const Platform::LuaApi& api;
  LuaState* state;
  int slot;
  char* data = nullptr;
  size_t size = 0;
  size_t capacity = 0;

  void append(const char* text, size_t length) {
    if (length == 0) return;  // nothing may be allocated yet, and memcpy takes no null pointer even for 0 bytes
    // size never exceeds capacity, so the subtraction cannot wrap.
    if (length > capacity - size) {
      // Doubling with a floor of 256: 10 bytes into an empty buffer allocate 256; 300 more into a
      // full 256-byte one allocate max(512, 556, 256) = 556.
      const size_t grown = std::max({capacity * 2, size + length, size_t{256}});
      auto* block = static_cast<char*>(api.newUserdata(state, grown));
      if (size > 0) std::memcpy(block, data, size);
      api.replace(state, slot);
      data = block;
      capacity = grown;
    }
    std::memcpy(data + size, text, length);
    size += length;
  }
};

// A replacement text: "%0" the match, "%1" to "%9" its captures, "%" and any other character that character.
void appendReplacement(LuaInstance& instance, LuaState* state, const LuaPattern& pattern, Accumulator& out,
                       const char* s, const char* e) {
  const Platform::LuaApi& api = instance.api();
  size_t length = 0;
  const char* text = api.toLString(state, 3, &length);
  for (size_t i = 0; i < length; ++i) {
    if (text[i] != '%') {
      out.append(text + i, 1);
      continue;
    }
    ++i;  // a "%" at the end stands before the text's terminating zero, which it then adds
    const char c = text[i];
    // A non-digit after "%" is copied as it stands: "%%" gives "%", "%a" gives "a".
    if (!std::isdigit(static_cast<unsigned char>(c))) {
      out.append(text + i, 1);
    } else if (c == '0') {
      out.append(s, static_cast<size_t>(e - s));
    } else {
      // "%1" to "%9" are capture indexes 0 to 8, so a pattern needs at least that many captures
      // except for "%1" on a pattern with none.
      pushCapture(instance, state, pattern, c - '1', s, e);
      size_t captureLength = 0;
      const char* capture = api.toLString(state, -1, &captureLength);
      out.append(capture, captureLength);
      // Pops the pushed capture, keeping the accumulator's slot and argument 3 where the loop
      // expects them.
      api.setTop(state, -2);
    }
  }
}

void appendValue(LuaInstance& instance, LuaState* state, LuaPattern& pattern, Charge& charge, Accumulator& out,
                 const char* s, const char* e) {
  const Platform::LuaApi& api = instance.api();
  // Argument 3 chooses the replacement: a function is called with the captures (or the whole
  // match), a table is indexed by the first capture (or the whole match), and a string or number
  // is expanded as a template.
  switch (api.type(state, 3)) {
    case LuaLibrary::kTypeFunction: {
      api.pushValue(state, 3);
      const int count = pushCaptures(instance, state, pattern, s, e);
      // Settled before the call, so the called function runs with a remaining budget that already
      // counts the matching so far.
      charge.settle(instance, state, pattern);
      api.call(state, count, 1);
      break;
    }
    case LuaLibrary::kTypeTable:
      pushCapture(instance, state, pattern, 0, s, e);
      api.getTable(state, 3);
      break;
    default: appendReplacement(instance, state, pattern, out, s, e); return;
  }
  // A false or nil result keeps the matched text unchanged.
  if (api.toBoolean(state, -1) == 0) {
    api.setTop(state, -2);
    out.append(s, static_cast<size_t>(e - s));
    return;
  }
  if (api.isString(state, -1) == 0) {
    throw LuaError(System::format("invalid replacement value (a %s)", LuaLibrary::typeName(api.type(state, -1))));
  }
  size_t length = 0;
  const char* value = api.toLString(state, -1, &length);
  out.append(value, length);
  api.setTop(state, -2);
}

}  // namespace

// The entries install puts into the string table; rep is not here because it is installed as a
// closure with upvalues.
const Platform::LuaReg* LuaStringFunctions::functions() {
  static const Platform::LuaReg table[] = {
      {"find", &ScriptApi::function<&LuaStringFunctions::find>},
      {"match", &ScriptApi::function<&LuaStringFunctions::match>},
      {"gmatch", &ScriptApi::function<&LuaStringFunctions::gmatch>},
      {"gsub", &ScriptApi::function<&LuaStringFunctions::gsub>},
      {nullptr, nullptr},
  };
  return table;
}

int LuaStringFunctions::find(LuaInstance& instance, LuaState* state) { return findOrMatch(instance, state, true); }

int LuaStringFunctions::match(LuaInstance& instance, LuaState* state) {
  return findOrMatch(instance, state, false);
}

int LuaStringFunctions::gmatch(LuaInstance& instance, LuaState* state) {
  const Platform::LuaApi& api = instance.api();
  ScriptApi::checkString(instance, state, 1, nullptr, "gmatch");
  ScriptApi::checkString(instance, state, 2, nullptr, "gmatch");
  // Drops extra arguments so the closure captures exactly the subject, the pattern and the resume
  // offset, which starts at 0.
  api.setTop(state, 2);
  api.pushInteger(state, 0);
  api.pushCClosure(state, &ScriptApi::function<&LuaStringFunctions::gmatchStep>, 3);
  return 1;
}

int LuaStringFunctions::gmatchStep(LuaInstance& instance, LuaState* state) {
  const Platform::LuaApi& api = instance.api();
  size_t length = 0;
  const char* s = api.toLString(state, LuaLibrary::upvalueIndex(1), &length);
  const char* p = api.toLString(state, LuaLibrary::upvalueIndex(2), nullptr);
  const auto start = static_cast<size_t>(api.toInteger(state, LuaLibrary::upvalueIndex(3)));
  LuaPattern pattern(s, length, instance.remainingWork());
  Charge charge;
  // Clamping to length + 1 keeps the pointer at most one past the end; after an empty match at the
  // end the saved offset is length + 1, the loop does not run and the iteration ends.
  for (const char* from = s + std::min(start, length + 1); from <= s + length; ++from) {
    const char* e = matchAt(instance, state, pattern, from, p);
    if (e != nullptr) {
      charge.settle(instance, state, pattern);
      // An empty match moves on by one character at least.
      api.pushInteger(state, e - s + (e == from ? 1 : 0));
      api.replace(state, LuaLibrary::upvalueIndex(3));
      return pushCaptures(instance, state, pattern, from, e);
    }
  }
  charge.settle(instance, state, pattern);
  return 0;
}

int LuaStringFunctions::gsub(LuaInstance& instance, LuaState* state) {
  const Platform::LuaApi& api = instance.api();
  size_t length = 0;
  const char* src = ScriptApi::checkString(instance, state, 1, &length, "gsub");
  const char* p = ScriptApi::checkString(instance, state, 2, nullptr, "gsub");
  const int replacement = api.type(state, 3);
  // Without a limit, length + 1 is the most matches the subject can give: one at each offset, the
  // end included.
  const LuaInteger most = optionalInteger(instance, state, 4, static_cast<LuaInteger>(length) + 1, "gsub");
  if (replacement != LuaLibrary::kTypeNumber && replacement != LuaLibrary::kTypeString &&
      replacement != LuaLibrary::kTypeFunction && replacement != LuaLibrary::kTypeTable) {
    throw LuaError("bad argument #3 to 'gsub' (string/function/table expected)");
  }
  const bool anchor = *p == '^';
  if (anchor) ++p;
  // Four argument slots plus a nil at slot 5, which the Accumulator replaces with its userdata;
  // appendValue's pushes and pops sit above it.
  api.setTop(state, 4);
  api.pushNil(state);
  Accumulator out{api, state, api.getTop(state)};
  LuaPattern pattern(src, length, instance.remainingWork());
  Charge charge;
  const char* const end = src + length;
  LuaInteger count = 0;
  while (count < most) {
    const char* e = matchAt(instance, state, pattern, src, p);
    if (e != nullptr) {
      ++count;
      appendValue(instance, state, pattern, charge, out, src, e);
    }
    // After a non-empty match the scan resumes at its end; after an empty match or none one byte
    // is copied and the scan moves on, so an empty match is never repeated in place. Example:
    // gsub("ab", "x*", "-") gives "-a-b-" and 3.
    if (e != nullptr && e > src) {
      src = e;
    } else if (src < end) {
      out.append(src++, 1);
    } else {
      break;
    }
    // An anchored pattern gets a single attempt at the start.
    if (anchor) break;
  }
  out.append(src, static_cast<size_t>(end - src));
  charge.settle(instance, state, pattern);
  // The result is pushed as a new string, and the count of replacements follows it.
  api.pushLString(state, out.data, out.size);
  api.pushInteger(state, count);
  return 2;
}

void LuaStringFunctions::install(const Platform::LuaApi& api, LuaState* state) {
  api.getField(state, LuaLibrary::kGlobalsIndex, "string");
  // Without a string table nothing is replaced and the stack is left as it was.
  if (api.type(state, -1) != LuaLibrary::kTypeTable) {
    api.setTop(state, -2);
    return;
  }
  // Whether the library's own repetition takes a separator (LuaJIT's does, Lua 5.1's ignores it).
  api.getField(state, -1, "rep");
  api.pushString(state, "a");
  api.pushInteger(state, 2);
  api.pushString(state, "b");
  // rep("a", 2, "b") returns "aba" only from a library that takes the separator.
  api.call(state, 3, 1);
  const char* sample = api.toLString(state, -1, nullptr);
  const bool separated = sample != nullptr && std::strcmp(sample, "aba") == 0;
  api.setTop(state, -2);
  for (const Platform::LuaReg* entry = functions(); entry->name != nullptr; ++entry) {
    api.pushCClosure(state, entry->func, 0);
    api.setField(state, -2, entry->name);
  }
  // The new rep is a closure over the probe's result and the library's own rep.
  api.pushBoolean(state, separated ? 1 : 0);
  api.getField(state, -2, "rep");
  api.pushCClosure(state, &ScriptApi::function<&LuaStringFunctions::rep>, 2);
  api.setField(state, -2, "rep");
  // Pops the string table.
  api.setTop(state, -2);
}

int LuaStringFunctions::rep(LuaInstance& instance, LuaState* state) {
  const Platform::LuaApi& api = instance.api();
  size_t length = 0;
  size_t separatorLength = 0;
  ScriptApi::checkString(instance, state, 1, &length, "rep");
  const LuaInteger count = ScriptApi::checkInteger(instance, state, 2, "rep");
  // The separator of the newer form; a library without it ignores the argument.
  const bool separated = api.toBoolean(state, LuaLibrary::upvalueIndex(1)) != 0 &&
                         api.type(state, 3) != LuaLibrary::kTypeNone && api.type(state, 3) != LuaLibrary::kTypeNil;
  if (separated) ScriptApi::checkString(instance, state, 3, &separatorLength, "rep");
  // A count of zero or less gives the empty string without calling the library.
  if (count <= 0) {
    api.pushLString(state, "", 0);
    return 1;
  }
  // The size in floating point first: a count near the integer range would overflow the product.
  const double wanted = static_cast<double>(length) * static_cast<double>(count) +
                        static_cast<double>(separatorLength) * static_cast<double>(count - 1);
  // memoryLimit is multiplied by 1024 here; a negative limit counts as 0, so then any non-empty
  // result fails.
  const double memory = static_cast<double>(std::max<int64_t>(LuaInstance::memoryLimit(), 0)) * 1024.0;
  if (wanted > memory) throw LuaError("not enough memory");
  // wanted is 0 only when the text and any separator are both empty.
  if (wanted == 0.0) {
    // Lua 5.1 would loop through the count to add nothing.
    api.pushLString(state, "", 0);
    return 1;
  }
  instance.chargeWork(state, static_cast<int64_t>(wanted / LuaInstance::kBytesPerInstruction));
  // The size is checked and charged, so the call goes on to the library's own rep held in the
  // second upvalue.
  return LuaChargedCalls::forward(api, state, LuaLibrary::upvalueIndex(2));
}

}  // namespace Plugin
