#pragma once

#include <atomic>
#include <cstdint>
#include <exception>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>

#include "platform/lua/LuaLibrary.h"
#include "plugin/script/LuaBase.h"
#include "plugin/script/ScriptPluginInstance.h"

namespace Plugin {

// A Lua error raised by a script API function: the text reaches the script as luaL_error gives it (with the
// caller's position) and takes the road of every script error.
class LuaError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// One run of a script in a Lua state of its language's pool.
//
// Boundaries: Lua errors never leave a protected call, and C++ exceptions never cross a Lua frame. Everything
// a run does with its state happens inside one protected call; each step and each script API function catches
// what it throws and turns it into a Lua error once its own objects are gone. A program exception (one that is
// not a LuaError) also ends the run and is rethrown to the creator as it was, without the script-error report.
// Lua 5.1 raises errors with longjmp, so code that calls a Lua function that may raise keeps no object with a
// destructor alive at that moment where it can; LuaJIT unwinds C++ frames in order.
//
// Bounds: a run is stopped with an error once its work passes the instruction limit or it holds more than the
// memory limit. Its work is the instructions it ran (counted by a hook), what the library functions that run
// long without instructions charge (pattern matching, searches, copies) and the bytes it was given
// (kBytesPerInstruction to an instruction). The hook comes every kHookPeriod instructions while the state is
// small and more often as it grows, since one instruction over big strings or tables costs more. The state's
// globals are kept from run to run, but the global obj is put back before every run.
class LuaInstance : public ScriptPluginInstance {
 public:
  // Where the registered obj table is kept in each state's registry.
  static constexpr const char* kObjectTableKey = "korvane2.obj";
  static constexpr int kHookPeriod = 1 << 16;
  static constexpr int kShortestHookPeriod = 64;
  static constexpr int64_t kBytesPerInstruction = 32;
  // About a second or two of interpreted code, and 1 GB.
  static constexpr int64_t kDefaultInstructionLimit = int64_t{1} << 30;
  static constexpr int64_t kDefaultMemoryLimit = int64_t{1} << 20;

  // An effect run (context = video context) and a movement run.
  LuaInstance(LuaBase& language, Effect::ScriptEffect& effect, Render::VideoRenderContext* context);
  LuaInstance(LuaBase& language, const Effect::ScriptMovement& movement, const Effect::EffectItemNumber& item,
              const Render::FramePosition& targetSection, const Render::RenderContext* context);
  ~LuaInstance() override;

  void executeEffect(const std::string& script) override;
  double executeMovement(const std::string& script) override;
  void setFrameVariables() override;
  void setObjectVariables() override;
  void setScriptVariables() override;
  double getFieldNumber(const char* name) override;
  void setFieldNumber(const char* name, double value) override;
  void setFieldBoolean(const char* name, bool value) override;

  // package.path and package.cpath: the script's folder, "/?.lua" and "/?.so", replacing what was there.
  void setPackagePath();
  // Logs a compile or run-time error at level SCRIPT with the script's name as the place.
  void logScriptError(const std::string& message, const std::string& chunk) const;
  // A file name a script gives: absolute names as they are, others inside the script's folder.
  std::wstring resolveScriptPath(const std::string& name) const;

  // The report of a Lua error message: the error text and up to three lines of the chunk around the failing
  // one; none when the message has no chunk name and line number to go by.
  static std::optional<std::string> formatScriptError(const std::string& message, const std::string& chunk);
  static std::wstring resolvePath(const std::wstring& folder, const std::string& name);
  // A text value as Lua would read it between double quotes: its escape sequences decoded, anything else kept.
  static std::string decodeQuotedText(const std::string& text);

  // The bounds of every run (tests lower them). Instructions are counted in steps of kHookPeriod.
  static void setRunLimits(int64_t instructions, int64_t memoryKilobytes);
  static int64_t instructionLimit() { return instructionLimit_.load(); }
  static int64_t memoryLimit() { return memoryLimit_.load(); }

  // The calling thread's current instance when it is a Lua one, else null.
  static LuaInstance* currentLua();

  const Platform::LuaApi& api() const { return *api_; }
  Platform::LuaState* state() const { return state_; }
  LuaBase& language() const { return *language_; }
  // Records a program exception that a script API function raised; the run rethrows it when it ends.
  void stashException(std::exception_ptr exception);

  // Work a library function did without Lua instructions, charged to the run: past the bound the run stops (the
  // thread's state given, as a coroutine's may be running).
  void chargeWork(Platform::LuaState* state, int64_t units);
  // The work left before the bound.
  int64_t remainingWork() const;
  // Stops the run: this and every further instruction fail with the limit's error.
  [[noreturn]] void stopRun(Platform::LuaState* state, const char* message = kInstructionLimitMessage);
  static constexpr const char* kInstructionLimitMessage = "script run stopped: instruction limit exceeded.";
  // Whether the text this run executes came in a project file (not the installed file's own text), which runs
  // confined (LuaSandbox).
  bool runsProjectCode(const std::string& script) const;
  // The hook period for a state holding that many kilobytes.
  static int hookPeriodFor(int64_t kilobytes);

  // Pushes the global table "obj" for the field operations and pops it again; a global obj that is no table
  // throws "obj table not defined".
  class VariableAccessSection {
   public:
    explicit VariableAccessSection(LuaInstance& instance);
    ~VariableAccessSection();
    VariableAccessSection(const VariableAccessSection&) = delete;
    VariableAccessSection& operator=(const VariableAccessSection&) = delete;

   private:
    LuaInstance& instance_;
  };

  // What one guarded step left behind; plain data, so a Lua error may jump over it.
  struct StepResult {
    enum Outcome : int { kDone, kLuaError, kRawError, kProgramError };
    Outcome outcome = kDone;
    int results = 0;
    char text[1024] = {};
  };
  // Runs a step of C++ code called from Lua, catching what it throws (never a Lua error on its way out).
  template <class F>
  static void runStep(LuaInstance& instance, StepResult& result, F&& step);
  // Raises the error a step recorded; returns the step's result count when it had none.
  static int finishStep(const Platform::LuaApi& api, Platform::LuaState* state, const StepResult& result);

  // Thrown by a step for a Lua error message to raise as it is (a compile error of the chunk or of an item's
  // expression), without the position luaL_error would add.
  struct RawError {
    std::string message;
  };
  // Pops the error message a load left on the stack and throws it as a RawError.
  [[noreturn]] void throwLoadError();

 private:
  LuaInstance(LuaBase& language, const Render::RenderContext* context);
  int runProtected(Platform::LuaCFunction runner);
  void finishRun(int status);
  void collectGarbage();
  void restoreObjectTable();
  void prepareEffect();
  void prepareMovement();
  // The error value on top of the stack as text.
  std::string errorText() const;
  // Pushes a value into the table of values the chunk receives and returns its index there.
  int addValue();
  // Compiles a chunk onto the stack (text only), confined when it is project code.
  void loadChunk(const std::string& chunk, bool projectCode);
  int64_t usedWork() const;

  static int effectRunner(Platform::LuaState* state);
  static int movementRunner(Platform::LuaState* state);
  static int collectRunner(Platform::LuaState* state);
  static void countHook(Platform::LuaState* state, Platform::LuaDebug* debug);

  static std::atomic<int64_t> instructionLimit_;
  static std::atomic<int64_t> memoryLimit_;

  LuaBase* language_;
  Platform::LuaState* state_ = nullptr;
  std::unique_lock<std::recursive_mutex> lock_;
  const Platform::LuaApi* api_ = nullptr;

  const std::string* script_ = nullptr;
  std::string prefix_;
  std::string chunk_;
  std::string errorChunk_;
  int valuesIndex_ = 0;
  int valueCount_ = 0;
  double movementResult_ = 0.0;
  std::exception_ptr pending_;
  LuaBase::MemoryAccount* account_ = nullptr;
  int64_t instructions_ = 0;
  int64_t work_ = 0;
  int hookPeriod_ = kHookPeriod;
  const char* limitMessage_ = nullptr;
};

template <class F>
void LuaInstance::runStep(LuaInstance& instance, StepResult& result, F&& step) {
  const auto copy = [&result](const char* text) {
    size_t i = 0;
    for (; text[i] != '\0' && i + 1 < sizeof(result.text); ++i) result.text[i] = text[i];
    result.text[i] = '\0';
  };
  try {
    result.results = step();
    result.outcome = StepResult::kDone;
  } catch (const LuaError& e) {
    result.outcome = StepResult::kLuaError;
    copy(e.what());
  } catch (const RawError& e) {
    result.outcome = StepResult::kRawError;
    copy(e.message.c_str());
  } catch (const std::exception& e) {
    result.outcome = StepResult::kProgramError;
    instance.stashException(std::current_exception());
    copy(e.what());
  } catch (...) {
    // LuaJIT raises its errors as foreign exceptions, which catch (...) sees too: they go on their way.
    std::exception_ptr exception = std::current_exception();
    if (!exception) throw;
    result.outcome = StepResult::kProgramError;
    instance.stashException(exception);
    copy("unknown exception.");
  }
}

}  // namespace Plugin
