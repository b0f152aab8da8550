/*
 * Runs one script of a Lua language on the state of its nesting depth, binding to the language's
 * recursive lock before it takes that state. Each run resets the work counters, installs a count
 * hook and enters a protected call whose runner prepares the chunk (object table, package paths,
 * sandbox, variables), calls it and reads results back. Program steps inside report through a
 * StepResult, which finishStep turns into a result count or a Lua error. finishRun rethrows a
 * stashed exception or logs a Lua error and throws it as a runtime_error. Work counts hook
 * instructions, charged units and given bytes against shared instruction and memory limits.
 */
#include "plugin/script/LuaInstance.h"

#include <algorithm>
#include <cctype>

#include "effect/EffectItemCheck.h"
#include "effect/EffectItemColor.h"
#include "effect/EffectItemComboFile.h"
#include "effect/EffectItemFile.h"
#include "effect/EffectItemFontSelect.h"
#include "effect/EffectItemNumber.h"
#include "effect/EffectItemSelect.h"
#include "effect/EffectItemString.h"
#include "effect/script/ScriptEffect.h"
#include "effect/script/ScriptMovement.h"
#include "media/gpu/ResourceBuffer.h"
#include "plugin/script/LuaBase.h"
#include "plugin/script/LuaSandbox.h"
#include "render/VideoRenderContext.h"
#include "system/Exception.h"
#include "system/Format.h"
#include "system/Log.h"
#include "system/StringHelper.h"
#include "system/Text.h"

namespace Plugin {
namespace {

using Platform::LuaLibrary;

// Windows-style names that scripts may still use: a leading backslash, or a drive's colon and backslash.
bool isAbsoluteName(const std::string& name) {
  // A leading slash or backslash counts as absolute, and so does a colon followed by either slash
  // anywhere in the name, as in C:\a or C:/a.
  if (!name.empty() && (name[0] == '/' || name[0] == '\\')) return true;
  return name.find(":\\") != std::string::npos || name.find(":/") != std::string::npos;
}

// The next line of a text from pos (line ends: CR LF, CR, LF); pos moves past its end. False at the end.
bool nextLine(const std::string& text, size_t& pos, std::string& line) {
  if (pos >= text.size()) return false;
  const size_t end = text.find_first_of("\r\n", pos);
  if (end == std::string::npos) {
    line.assign(text, pos, std::string::npos);
    pos = text.size();
    return true;
  }
  line.assign(text, pos, end - pos);
  // A CR directly followed by LF is one line end, so "a\r\nb" gives "a" then "b"; a lone CR or LF
  // ends a line by itself.
  pos = end + (text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n' ? 2 : 1);
  return true;
}

}  // namespace

// Limits shared by every instance and thread: instructions in work units, memory in kilobytes.
std::atomic<int64_t> LuaInstance::instructionLimit_{LuaInstance::kDefaultInstructionLimit};
std::atomic<int64_t> LuaInstance::memoryLimit_{LuaInstance::kDefaultMemoryLimit};

// Takes effect at the next check, since countHook, chargeWork and the allocator read the current
// values each time.
void LuaInstance::setRunLimits(int64_t instructions, int64_t memoryKilobytes) {
  instructionLimit_ = instructions;
  memoryLimit_ = memoryKilobytes;
}

LuaInstance::LuaInstance(LuaBase& language, const Render::RenderContext* runContext)
    : language_(&language), lock_(language.getLock()) {
  state_ = language.createLuaState();
  // createLuaState has already raised the depth, so the account of this instance's state sits at
  // depth minus one.
  account_ = &language.account(language.getDepth() - 1);
  api_ = &language.api();
  context = runContext;
  enterCurrent();
}

LuaInstance::LuaInstance(LuaBase& language, Effect::ScriptEffect& runEffect, Render::VideoRenderContext* runContext)
    : LuaInstance(language, runContext) {
  videoContext = runContext;
  effect = &runEffect;
  scriptFile = runEffect.getResource().get();
}

LuaInstance::LuaInstance(LuaBase& language, const Effect::ScriptMovement& runMovement,
                         const Effect::EffectItemNumber& runItem, const Render::FramePosition& runTargetSection,
                         const Render::RenderContext* runContext)
    : LuaInstance(language, runContext) {
  movement = &runMovement;
  item = &runItem;
  targetSection = &runTargetSection;
  scriptFile = &runMovement.getScriptFile();
}

LuaInstance::~LuaInstance() {
  // Lowers the depth so the state this instance used is handed to the next instance at the same
  // depth.
  language_->releaseLuaState();
  leaveCurrent();
}

LuaInstance* LuaInstance::currentLua() { return dynamic_cast<LuaInstance*>(ScriptPluginInstance::current()); }

// Only the first exception of a run is kept; any later ones are dropped.
void LuaInstance::stashException(std::exception_ptr exception) {
  if (!pending_) pending_ = std::move(exception);
}

// kLuaError passes the text as the argument to "%s", so percent signs in it are never read as a
// format; the other outcomes push the text unchanged and raise it.
int LuaInstance::finishStep(const Platform::LuaApi& api, Platform::LuaState* state, const StepResult& result) {
  switch (result.outcome) {
    case StepResult::kDone:
      return result.results;
    case StepResult::kLuaError:
      return api.error(state, "%s", result.text);
    case StepResult::kRawError:
    case StepResult::kProgramError:
    default:
      api.pushString(state, result.text);
      return api.raiseError(state);
  }
}

// Runs.

void LuaInstance::executeEffect(const std::string& script) {
  // The stack is emptied before and after each run so indices such as valuesIndex_ start from a
  // known base.
  api().setTop(state_, 0);
  fontState() = FontState{};
  script_ = &script;
  // finishRun throws on a failed run, so the clean-up and the anchor step below only follow a
  // successful one.
  finishRun(runProtected(&LuaInstance::effectRunner));
  api().setTop(state_, 0);
  // Output anchors are gathered from the object image only when the run drew, and the image is
  // released afterwards.
  if (drawn && objectImage) {
    videoContext->collectOutputAnchors(static_cast<int32_t>(objectImage->width),
                                       static_cast<int32_t>(objectImage->height));
    setObjectImage(nullptr);
  }
}

double LuaInstance::executeMovement(const std::string& script) {
  api().setTop(state_, 0);
  script_ = &script;
  // Stays 0 when the run fails before the chunk returns.
  movementResult_ = 0.0;
  finishRun(runProtected(&LuaInstance::movementRunner));
  api().setTop(state_, 0);
  return movementResult_;
}

int LuaInstance::runProtected(Platform::LuaCFunction runner) {
  const Platform::LuaApi& lua = api();
  pending_ = nullptr;
  instructions_ = 0;
  work_ = 0;
  account_->given = 0;
  limitMessage_ = nullptr;
  // Counters and the bytes given restart for every run, while the memory the state already holds
  // sets the first hook period.
  hookPeriod_ = hookPeriodFor(static_cast<int64_t>(account_->used / 1024));
  lua.setHook(state_, &LuaInstance::countHook, LuaLibrary::kMaskCount, hookPeriod_);
  // lua_cpcall makes the runner's closure inside the protected call too, so not even that allocation can
  // fail outside one.
  const int status = lua.cpcall(state_, runner, nullptr);
  // The hook is removed even after a failing run, so nothing outside a run is counted or stopped.
  lua.setHook(state_, nullptr, 0, 0);
  return status;
}

void LuaInstance::finishRun(int status) {
  // A stashed program exception outranks the Lua status: the stack is emptied, garbage collected,
  // and the exception rethrown as it was.
  if (pending_) {
    std::exception_ptr exception = std::move(pending_);
    pending_ = nullptr;
    api().setTop(state_, 0);
    collectGarbage();
    std::rethrow_exception(exception);
  }
  if (status == LuaLibrary::kOk) return;
  const std::string message = errorText();
  api().setTop(state_, 0);
  collectGarbage();
  // errorChunk_ is the chunk last loaded, either the script or one item's expression, so the log
  // quotes lines of whichever failed.
  logScriptError(message, errorChunk_);
  throw std::runtime_error(message);
}

std::string LuaInstance::errorText() const {
  const int type = api().type(state_, -1);
  // Strings and numbers are read as text; any other error value is named by its type, for example
  // "(error object is a table value)".
  if (type == LuaLibrary::kTypeString || type == LuaLibrary::kTypeNumber) {
    size_t length = 0;
    const char* text = api().toLString(state_, -1, &length);
    return std::string(text, length);
  }
  return System::format("(error object is a %s value)", LuaLibrary::typeName(type));
}

void LuaInstance::collectGarbage() {
  // A failed run may have filled memory; what it left unreachable goes now rather than at some later
  // allocation. Collection can run finalisers, so it is protected too.
  if (api().cpcall(state_, &LuaInstance::collectRunner, nullptr) != LuaLibrary::kOk) api().setTop(state_, 0);
}

int LuaInstance::collectRunner(Platform::LuaState* state) {
  // Without a current instance nothing is collected and the call still succeeds.
  if (LuaInstance* self = currentLua()) self->api().gc(state, LuaLibrary::kGcCollect, 0);
  return 0;
}

int LuaInstance::hookPeriodFor(int64_t kilobytes) {
  // One instruction may touch the whole state (a comparison of two big strings, a table.insert into a big
  // table), so the hook comes more often as the state grows: every kHookPeriod instructions up to 1 MB.
  if (kilobytes <= 1024) return kHookPeriod;
  // For example at 4096 KB the period is kHookPeriod × 1024 / 4096, a quarter of the base, and
  // never below kShortestHookPeriod.
  return static_cast<int>(std::max<int64_t>(kShortestHookPeriod, int64_t{kHookPeriod} * 1024 / kilobytes));
}

int64_t LuaInstance::usedWork() const {
  // Each kBytesPerInstruction bytes given since the run began count as one instruction.
  return instructions_ + work_ + static_cast<int64_t>(account_->given / kBytesPerInstruction);
}

// Clamped at 0, so a run already past its bound reports nothing left rather than a negative
// amount.
int64_t LuaInstance::remainingWork() const { return std::max<int64_t>(instructionLimit_.load() - usedWork(), 0); }

void LuaInstance::chargeWork(Platform::LuaState* state, int64_t units) {
  // Negative units are ignored, so a charge can never give work back.
  work_ += std::max<int64_t>(units, 0);
  // Once a limit has been hit, every further charged call ends the run again with the same
  // message, even when the script caught the first error.
  if (limitMessage_ != nullptr) stopRun(state, limitMessage_);
  if (usedWork() > instructionLimit_.load()) stopRun(state);
}

void LuaInstance::stopRun(Platform::LuaState* state, const char* message) {
  limitMessage_ = message;
  // From now on every instruction fails, so a script that catches the error cannot carry on.
  api().setHook(state, &LuaInstance::countHook, LuaLibrary::kMaskCount, 1);
  throw LuaError(message);
}

void LuaInstance::countHook(Platform::LuaState* state, Platform::LuaDebug*) {
  LuaInstance* self = currentLua();
  if (self == nullptr) return;
  const Platform::LuaApi& lua = self->api();
  if (self->limitMessage_ == nullptr) {
    // Each firing stands for hookPeriod_ instructions, so the count is exact only to one period.
    self->instructions_ += self->hookPeriod_;
    const int64_t kilobytes = lua.gc(state, LuaLibrary::kGcCount, 0);
    // The instruction bound is checked before memory, so a run past both reports the instruction
    // limit.
    if (self->usedWork() > instructionLimit_.load()) {
      self->limitMessage_ = kInstructionLimitMessage;
    } else if (kilobytes > memoryLimit_.load()) {
      self->limitMessage_ = "script run stopped: memory limit exceeded.";
    } else {
      const int period = hookPeriodFor(kilobytes);
      // The hook is reinstalled only when the period actually changes.
      if (period != self->hookPeriod_) {
        self->hookPeriod_ = period;
        lua.setHook(state, &LuaInstance::countHook, LuaLibrary::kMaskCount, period);
      }
      return;
    }
    // After a limit is hit the hook fires on every instruction and each firing raises the same
    // error, so a script's pcall cannot resume its work.
    lua.setHook(state, &LuaInstance::countHook, LuaLibrary::kMaskCount, 1);
  }
  lua.error(state, "%s", self->limitMessage_);
}

int LuaInstance::effectRunner(Platform::LuaState* state) {
  LuaInstance* self = currentLua();
  if (self == nullptr) return 0;
  const Platform::LuaApi& lua = self->api();
  {
    StepResult prepared;
    // Preparing can throw program exceptions; they come back as a StepResult and are raised
    // through Lua rather than thrown across the protected call.
    runStep(*self, prepared, [self] {
      self->prepareEffect();
      return 0;
    });
    if (prepared.outcome != StepResult::kDone) return finishStep(lua, state, prepared);
  }
  // The chunk and, below it, the values it receives.
  lua.pushValue(state, self->valuesIndex_);
  // The chunk's single argument is the values table, the same one the prefix reads as (...); an
  // error inside the script unwinds this runner and returns as the cpcall status.
  lua.call(state, 1, 0);
  StepResult finished;
  runStep(*self, finished, [self] {
    self->setObjectVariables();
    return 0;
  });
  return finishStep(lua, state, finished);
}

int LuaInstance::movementRunner(Platform::LuaState* state) {
  LuaInstance* self = currentLua();
  if (self == nullptr) return 0;
  StepResult prepared;
  runStep(*self, prepared, [self] {
    self->prepareMovement();
    return 0;
  });
  if (prepared.outcome != StepResult::kDone) return finishStep(self->api(), state, prepared);
  // Exactly one result is requested, so a chunk that returns nothing still leaves a value on top
  // to read.
  self->api().call(state, 0, 1);
  // The first result as lua_tonumber reads it: 0 for none or for no number.
  self->movementResult_ = self->api().toNumber(state, -1);
  return 0;
}

void LuaInstance::prepareEffect() {
  restoreObjectTable();
  setPackagePath();
  LuaSandbox::prepareRun(api(), state_);
  setScriptVariables();
  setFrameVariables();
  // The prefix runs ahead of the script text in one chunk, so the values it assigns exist before
  // the script's first line.
  chunk_ = prefix_.empty() ? *script_ : prefix_ + *script_;
  errorChunk_ = chunk_;
  loadChunk(chunk_, runsProjectCode(*script_));
}

void LuaInstance::prepareMovement() {
  restoreObjectTable();
  setPackagePath();
  LuaSandbox::prepareRun(api(), state_);
  chunk_ = *script_;
  errorChunk_ = chunk_;
  loadChunk(chunk_, runsProjectCode(*script_));
}

// Project code is any text that is not exactly the one read from a script file with a path: a run
// with no file, a file without a path, or text that differs from the file's.
bool LuaInstance::runsProjectCode(const std::string& script) const {
  return scriptFile == nullptr || scriptFile->path.empty() || script != scriptFile->script;
}

void LuaInstance::loadChunk(const std::string& chunk, bool projectCode) {
  // Binary chunks are refused before loading; only text is compiled.
  if (LuaSandbox::isBinaryChunk(chunk)) throw RawError{"attempt to load a binary chunk (scripts are text)"};
  if (api().loadString(state_, chunk.c_str()) != LuaLibrary::kOk) throwLoadError();
  // Only project code is confined; a script that matches its file runs without confinement.
  if (projectCode) LuaSandbox::confine(api(), state_);
}

void LuaInstance::throwLoadError() {
  RawError error{errorText()};
  // The message is copied into the error before it is popped from the stack.
  api().setTop(state_, -2);
  throw error;
}

void LuaInstance::restoreObjectTable() {
  const Platform::LuaApi& lua = api();
  // A script that replaced or removed obj gets the registered table back; when the key holds no
  // table, obj is left as the script set it.
  lua.getField(state_, LuaLibrary::kRegistryIndex, kObjectTableKey);
  if (lua.type(state_, -1) == LuaLibrary::kTypeTable) {
    lua.setField(state_, LuaLibrary::kGlobalsIndex, "obj");
  } else {
    lua.setTop(state_, -2);
  }
}

void LuaInstance::setPackagePath() {
  const Platform::LuaApi& lua = api();
  // With no script file the folder is empty and the path becomes "/?.lua".
  std::string path = System::wideToUtf8(scriptFile ? scriptFile->folder : std::wstring()) + "/?.lua";
  lua.getField(state_, LuaLibrary::kGlobalsIndex, "package");
  if (lua.type(state_, -1) != LuaLibrary::kTypeTable) {
    lua.setTop(state_, -2);
    return;
  }
  lua.pushString(state_, path.c_str());
  lua.setField(state_, -2, "path");
  // The trailing ".lua" becomes ".so": folder /s gives path "/s/?.lua" and cpath "/s/?.so".
  path.replace(path.size() - 4, 4, ".so");
  lua.pushString(state_, path.c_str());
  lua.setField(state_, -2, "cpath");
  // Pops the package table.
  lua.setTop(state_, -2);
}

// Variables.

LuaInstance::VariableAccessSection::VariableAccessSection(LuaInstance& instance) : instance_(instance) {
  // obj stays on top for the section's lifetime: the field helpers address it at -1 or -2 and the
  // destructor pops it, so sections must nest in stack order.
  const Platform::LuaApi& lua = instance.api();
  lua.getField(instance.state_, LuaLibrary::kGlobalsIndex, "obj");
  if (lua.type(instance.state_, -1) != LuaLibrary::kTypeTable) {
    lua.setTop(instance.state_, -2);
    throw System::Exception::fromMessage("Plugin::LuaInstance::VariableAccessSection::VariableAccessSection",
                                         "obj table not defined");
  }
}

LuaInstance::VariableAccessSection::~VariableAccessSection() { instance_.api().setTop(instance_.state_, -2); }

// Reads a field of the table on top and pops the value, leaving the table in place; a missing
// field reads as 0.
double LuaInstance::getFieldNumber(const char* name) {
  api().getField(state_, -1, name);
  const double value = api().toNumber(state_, -1);
  api().setTop(state_, -2);
  return value;
}

// The table is expected at -1, so after the push it sits at -2.
void LuaInstance::setFieldNumber(const char* name, double value) {
  api().pushNumber(state_, value);
  api().setField(state_, -2, name);
}

void LuaInstance::setFieldBoolean(const char* name, bool value) {
  api().pushBoolean(state_, value ? 1 : 0);
  api().setField(state_, -2, name);
}

void LuaInstance::setFrameVariables() {
  VariableAccessSection section(*this);
  ScriptPluginInstance::setFrameVariables();
}

void LuaInstance::setObjectVariables() {
  VariableAccessSection section(*this);
  ScriptPluginInstance::setObjectVariables();
}

int LuaInstance::addValue() {
  // Pops the value on top into the values table at the next index, counting from 1.
  api().rawSetI(state_, valuesIndex_, ++valueCount_);
  return valueCount_;
}

void LuaInstance::setScriptVariables() {
  // Values reach the chunk as values: the chunk receives one table, and the prefix only assigns its entries
  // ("size=(...)[1];"), so no item text ever becomes part of the source. Expression and table items are Lua by
  // design; each is compiled as a chunk of its own and called where the prefix assigns it, so its text cannot
  // reach beyond its own value either.
  const Platform::LuaApi& lua = api();
  Effect::ScriptEffect& running = getEffect();
  prefix_.clear();
  valueCount_ = 0;
  lua.createTable(state_, 0, 0);
  // The values table is made before the section pushes obj, so its absolute index stays valid
  // while obj sits above it.
  valuesIndex_ = lua.getTop(state_);
  VariableAccessSection section(*this);
  const auto assign = [this](const std::string& target, int index, bool call) {
    prefix_ += target;
    prefix_ += "=(...)[";
    prefix_ += std::to_string(index);
    // A call entry assigns the result of calling the compiled item: target x at index 3 gives
    // "x=(...)[3]();".
    prefix_ += call ? "]();" : "];";
  };
  const auto pushNumberText = [&lua, this](double value) {
    // The value as "%f" prints it, which is what the script has always received.
    lua.pushNumber(state_, System::toDouble(System::format("%f", value)));
  };
  const auto pushUtf8 = [&lua, this](const std::string& text) { lua.pushLString(state_, text.data(), text.size()); };
  // Expression and table items are values of the project file: project code, whatever script they belong to.
  const auto compile = [this](const std::string& code) {
    // errorChunk_ is pointed at the item's code so that a load error quotes its lines.
    errorChunk_ = code;
    loadChunk(code, true);
  };
  for (const Effect::ScriptEffect::Declaration& entry : running.getVariables()) {
    const std::string& name = entry.key;
    // A name starting with @ is local to the script and reaches it through the prefix without the
    // @. Numbers and checks otherwise become fields of obj; strings, expressions and tables always
    // go through the prefix, and other kinds are skipped unless local.
    const bool local = !name.empty() && name[0] == '@';
    const std::string target = local ? name.substr(1) : name;
    Effect::EffectItem& variable = *entry.item;
    switch (variable.kind) {
      case Effect::EffectItem::kNumber: {
        const double value = variable.to<Effect::EffectItemNumber>().getValue(*context);
        if (!local) {
          setFieldNumber(name.c_str(), value);
        } else {
          pushNumberText(value);
          assign(target, addValue(), false);
        }
        break;
      }
      case Effect::EffectItem::kCheck: {
        const bool value = variable.to<Effect::EffectItemCheck>().value;
        if (!local) {
          setFieldBoolean(name.c_str(), value);
        } else {
          lua.pushNumber(state_, value ? 1.0 : 0.0);
          assign(target, addValue(), false);
        }
        break;
      }
      case Effect::EffectItem::kString:
        pushUtf8(decodeQuotedText(System::wideToUtf8(variable.to<Effect::EffectItemString>().text)));
        assign(target, addValue(), false);
        break;
      case Effect::EffectItem::kFile:
        if (local) {
          pushUtf8(System::wideToUtf8(variable.to<Effect::EffectItemFile>().path));
          assign(target, addValue(), false);
        }
        break;
      case Effect::EffectItem::kColor:
      case Effect::EffectItem::kColorOrNone:
        if (local) {
          const auto& color = variable.to<Effect::EffectItemColor>();
          // A colour item set to no colour assigns nil.
          if (variable.kind == Effect::EffectItem::kColorOrNone && color.noColor) {
            prefix_ += target + "=nil;";
          } else {
            // Red, green and blue are packed as red × 65536 + green × 256 + blue: 255, 128, 0
            // gives 16744448.
            pushNumberText(color.red * 65536.0 + color.green * 256.0 + color.blue);
            assign(target, addValue(), false);
          }
        }
        break;
      case Effect::EffectItem::kSelect:
        if (local) {
          pushNumberText(variable.to<Effect::EffectItemSelect>().value);
          assign(target, addValue(), false);
        }
        break;
      case Effect::EffectItem::kFontSelect:
        if (local) {
          const auto& font = variable.to<Effect::EffectItemFontSelect>();
          pushUtf8(System::wideToUtf8(font.options->getText(font.value)));
          assign(target, addValue(), false);
        }
        break;
      case Effect::EffectItem::kScriptFigureSelect:
        if (local) {
          const auto& figure = variable.to<Effect::EffectItemComboFile>();
          // A negative index means a path outside the options list, used as it stands.
          pushUtf8(System::wideToUtf8(figure.index < 0 ? figure.path : figure.options->getText(figure.index)));
          assign(target, addValue(), false);
        }
        break;
      case Effect::EffectItem::kScriptString: {
        const std::string text = System::wideToUtf8(variable.to<Effect::EffectItemString>().text);
        // Empty text assigns nil without compiling anything.
        if (text.empty()) {
          prefix_ += target + "=nil;";
        } else {
          compile("return " + text);
          assign(target, addValue(), true);
        }
        break;
      }
      case Effect::EffectItem::kScriptStringAlt:
        // The text is wrapped in braces, so "1,2" yields the table {1,2} and empty text an empty
        // table.
        compile("return {" + System::wideToUtf8(variable.to<Effect::EffectItemString>().text) + "}");
        assign(target, addValue(), true);
        break;
      default:
        // Any other item kind ends the preparation with an exception.
        throw System::Exception::fromMessage("Plugin::LuaInstance::setScriptVariables", "not implement.");
    }
  }
}

// Reports and names.

std::optional<std::string> LuaInstance::formatScriptError(const std::string& message, const std::string& chunk) {
  // Past the chunk name: the "]" that closes the first bracket level.
  size_t i = 0;
  // Skips the chunk name, a bracketed quotation that may hold brackets itself: the first ] that
  // returns to level 0 ends it, as in [string "x=[1]"]:3: boom.
  int level = 0;
  bool closed = false;
  for (; i < message.size(); ++i) {
    if (message[i] == '[') {
      ++level;
    } else if (message[i] == ']' && level > 0 && --level == 0) {
      ++i;
      closed = true;
      break;
    }
  }
  // Without a closing bracket and a colon after it, the message is not in the expected form and is
  // logged unchanged.
  if (!closed || i >= message.size() || message[i] != ':') return std::nullopt;
  ++i;
  while (i < message.size() && (message[i] == ' ' || message[i] == '\t')) ++i;
  std::string number;
  // The line number is whatever runs up to the next colon, blanks dropped.
  while (i < message.size() && message[i] != ':' && static_cast<unsigned char>(message[i]) >= 0x20) {
    if (message[i] != ' ' && message[i] != '\t') number.push_back(message[i]);
    ++i;
  }
  if (i < message.size() && message[i] == ':') ++i;
  while (i < message.size() && static_cast<unsigned char>(message[i]) >= '!') ++i;
  // Non-blank characters after the colon are skipped, then one separator, so [string "a"]:3: boom
  // gives number "3" and text "boom".
  if (i < message.size()) ++i;
  const std::string text = message.substr(std::min(i, message.size()));
  int line = 0;
  if (text.empty() || number.empty() || !System::parseInt(number, line)) return std::nullopt;
  size_t pos = 0;
  std::string skipped;
  for (int k = 0; k < line - 2 && nextLine(chunk, pos, skipped); ++k) {
  }
  std::string report = text;
  std::string shown;
  for (int k = 0; k < 3 && nextLine(chunk, pos, shown); ++k) report += "\n> " + shown;
  return report;
}

void LuaInstance::logScriptError(const std::string& message, const std::string& chunk) const {
  const std::wstring place = scriptFile ? scriptFile->name : std::wstring();
  const std::optional<std::string> report = formatScriptError(message, chunk);
  // The report passes as the argument to "%s", so percent signs in it are printed as they are.
  System::Log::script(place, L"%s", System::utf8ToWide(report ? *report : message).c_str());
}

std::wstring LuaInstance::resolvePath(const std::wstring& folder, const std::string& name) {
  std::wstring path = System::utf8ToWide(name);
  for (wchar_t& c : path) {
    if (c == L'\\') c = L'/';
  }
  // Backslashes become slashes; absolute names keep the result, others join the folder, so folder
  // /p and name a\b.lua give /p/a/b.lua.
  if (isAbsoluteName(name)) return path;
  return folder + L"/" + path;
}

std::wstring LuaInstance::resolveScriptPath(const std::string& name) const {
  return resolvePath(scriptFile ? scriptFile->folder : std::wstring(), name);
}

// Decodes Lua-style escapes in an item's text; a backslash at the very end is kept as it is.
std::string LuaInstance::decodeQuotedText(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c != '\\' || i + 1 >= text.size()) {
      out.push_back(c);
      continue;
    }
    const char e = text[++i];
    switch (e) {
      case 'a': out.push_back('\a'); break;
      case 'b': out.push_back('\b'); break;
      case 'f': out.push_back('\f'); break;
      case 'n': out.push_back('\n'); break;
      case 'r': out.push_back('\r'); break;
      case 't': out.push_back('\t'); break;
      case 'v': out.push_back('\v'); break;
      case 'x':
        // \x needs two hex digits, so "\x4a" gives the single byte 74; without them the x is kept
        // and the backslash dropped.
        if (i + 2 < text.size() && std::isxdigit(static_cast<unsigned char>(text[i + 1])) &&
            std::isxdigit(static_cast<unsigned char>(text[i + 2]))) {
          out.push_back(static_cast<char>(std::stoi(text.substr(i + 1, 2), nullptr, 16)));
          i += 2;
        } else {
          out.push_back(e);
        }
        break;
      default:
        if (std::isdigit(static_cast<unsigned char>(e))) {
          int value = 0;
          size_t digits = 0;
          // Up to three decimal digits form one byte: "\65x" gives byte 65 then x.
          while (digits < 3 && i + digits < text.size() && std::isdigit(static_cast<unsigned char>(text[i + digits]))) {
            value = value * 10 + (text[i + digits] - '0');
            ++digits;
          }
          if (value <= 255) {
            out.push_back(static_cast<char>(value));
            i += digits - 1;
          } else {
            // A value above 255, such as "\300", keeps the backslash and first digit, and the
            // remaining digits are copied as plain text.
            out.push_back('\\');
            out.push_back(e);
          }
        } else {
          out.push_back(e);  // \\, \", \', and any other character stands for itself
        }
    }
  }
  return out;
}

}  // namespace Plugin
