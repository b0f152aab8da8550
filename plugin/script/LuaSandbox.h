#pragma once

#include <string>

#include "platform/lua/LuaLibrary.h"

namespace Plugin {

class LuaInstance;

// What scripts may reach in a Lua state.
//
// Every script: the run's bound stays (debug.sethook, jit.on, jit.attach and jit.profile.start raise a script
// error, and every run turns the JIT off again), the program stays (os.exit raises a script error), and no
// finaliser runs unbounded (the collector runs finalisers with the hook off, so newproxy makes no userdata with a
// metatable).
//
// Code that comes inside a project file (a text object's tags, the script control's text, expression and table
// items) is outside input: it runs in an environment of its own, kept in the registry, where nothing starts a
// process, loads native code or bytecode, writes, removes or renames files, reads the process and device trees
// (/proc/self/mem is the program's memory), or reaches the state's real globals, registry or library internals.
// Its libraries are copies (changing them leaves the installed scripts' alone); its globals stay from run to run
// as the installed scripts' do. Installed script files keep every library.
class LuaSandbox {
 public:
  static constexpr const char* kEnvironmentKey = "korvane2.sandbox";
  static constexpr const char* kJitOffKey = "korvane2.jit.off";

  // Sets up a new state whose libraries are open, inside the setup's protected call: the guards and the string
  // functions that count their work in the real libraries, then the project code's environment.
  static void install(const Platform::LuaApi& api, Platform::LuaState* state);
  // At the start of every run: the JIT off again, the obj table and the package path into the environment.
  static void prepareRun(const Platform::LuaApi& api, Platform::LuaState* state);
  // Makes the function on top of the stack run in the project code's environment.
  static void confine(const Platform::LuaApi& api, Platform::LuaState* state);
  // Whether a chunk would be read as bytecode, which the engine never loads.
  static bool isBinaryChunk(const std::string& chunk) { return !chunk.empty() && chunk[0] == '\x1b'; }

  // The bodies of the guards (script API functions).
  static int exit(LuaInstance& instance, Platform::LuaState* state);
  static int sethook(LuaInstance& instance, Platform::LuaState* state);
  static int jitOn(LuaInstance& instance, Platform::LuaState* state);
  static int jitCallback(LuaInstance& instance, Platform::LuaState* state);
  static int newproxy(LuaInstance& instance, Platform::LuaState* state);
  // Project code's file reads: the name as given, unless it leads into /proc, /sys or /dev.
  static int readable(LuaInstance& instance, Platform::LuaState* state);
};

}  // namespace Plugin
