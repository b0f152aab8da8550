#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/lua/LuaLibrary.h"
#include "plugin/script/LuaInstance.h"

namespace Media {
class AudioBuffer;
}  // namespace Media

namespace Render {
struct AudioSampleRange;
}  // namespace Render

namespace Plugin {

// The script API: the functions every state receives as globals ("_G") and in its table "obj". Each is a Lua C
// function that finds its run through the thread's current instance and calls Lua through that instance's
// language only.
class ScriptApi {
 public:
  using Body = int (*)(LuaInstance& instance, Platform::LuaState* state);

  // The two registration tables, in registration order, each ended by {nullptr, nullptr}.
  static const Platform::LuaReg* globalFunctions();
  static const Platform::LuaReg* objectFunctions();

  // A function body behind the boundary: arguments are read first (a missing or mistyped one is Lua's own
  // argument error), a LuaError it throws becomes a Lua error at the caller's position, and any other
  // exception ends the run (rethrown to the creator when the run returns).
  template <Body F>
  static int function(Platform::LuaState* state) {
    LuaInstance* instance = LuaInstance::currentLua();
    if (instance == nullptr) return 0;  // a finaliser running outside every run
    LuaInstance::StepResult result;
    LuaInstance::runStep(*instance, result, [instance, state] { return F(*instance, state); });
    return LuaInstance::finishStep(instance->api(), state, result);
  }

  // What the API asks of services built elsewhere. Not installed: no export is running, and no file's sound
  // can be read (getaudio on a file then returns nothing).
  struct Hooks {
    std::function<bool()> isSaving;
    // The samples of a sound file at the scene's audio rate: `count` samples from `position` (samples from the
    // file's start), or null when none can be read.
    std::function<std::shared_ptr<Media::AudioBuffer>(const std::wstring& path, int64_t position, int32_t count,
                                                      int32_t rate)>
        readAudio;
  };
  static Hooks& hooks();

  // Pushes a UTF-8 text (which may hold any byte).
  static void pushText(LuaInstance& instance, Platform::LuaState* state, const std::string& text);
};

}  // namespace Plugin
