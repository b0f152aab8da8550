/*
 * Confines project code to its own environment in a Lua state. install runs first and replaces
 * functions of the real globals that could end the program, change the hook or run callbacks and
 * finalisers outside the run's bound, with closures that raise LuaError. It also turns off
 * LuaJIT's compiler and keeps jit.off in the registry. Then it builds the environment table from
 * kEnvironmentSource, adds the script API globals and stores it under kEnvironmentKey. prepareRun
 * puts jit off, obj and package.path right before each run, and confine gives a loaded chunk that
 * environment. readable filters every file name the environment opens.
 */
#include "plugin/script/LuaSandbox.h"

#include <cstdlib>
#include <cstring>

#include "plugin/script/LuaChargedCalls.h"
#include "plugin/script/LuaInstance.h"
#include "plugin/script/LuaStringFunctions.h"
#include "plugin/script/ScriptApi.h"

namespace Plugin {
namespace {

using Platform::LuaLibrary;

// Builds the environment of project code from the real globals (the chunk runs with them) and returns it. Its
// own functions are closures over the real ones; project code has no debug.getupvalue to reach them, and its
// getfenv gives back no environment but its own and those it set itself.
constexpr const char* kEnvironmentSource = R"lua(
local readable = ...
local G = _G
local type, pairs, ipairs, error, tostring, select = type, pairs, ipairs, error, tostring, select
local getfenv, setfenv, loadstring, setmetatable = getfenv, setfenv, loadstring, setmetatable
local concat, byte, gsub, gmatch = table.concat, string.byte, string.gsub, string.gmatch
local open, lines, collect, setlocale = io.open, io.lines, collectgarbage, os.setlocale
local env = {}
local owned = setmetatable({}, {__mode = "k"})
owned[env] = true

local function copy(t, names)
  local c = {}
  if names then
    for _, name in ipairs(names) do c[name] = t[name] end
  else
    for k, v in pairs(t) do c[k] = v end
  end
  return c
end
local function text(chunk, name)
  if byte(chunk, 1) == 27 then return nil, "attempt to load a binary chunk (scripts load text only)" end
  local f, message = loadstring(chunk, name)
  if f then setfenv(f, env) end
  return f, message
end
local function readFile(name)
  local file, message = open(readable(name), "rb")
  if not file then return nil, message end
  local content = file:read("*a")
  file:close()
  -- A first line starting with "#" is skipped as loadfile skips it (kept as a comment: lines keep their numbers).
  if byte(content, 1) == 35 then content = "--" .. content end
  return content
end
local function loadFile(name)
  local content, message = readFile(name)
  if not content then return nil, message end
  return text(content, "@" .. name)
end

for _, name in ipairs({"assert", "error", "ipairs", "next", "pairs", "pcall", "print", "rawequal", "rawget",
                       "rawset", "select", "setmetatable", "getmetatable", "tonumber", "tostring", "type",
                       "unpack", "xpcall", "newproxy", "gcinfo", "_VERSION"}) do
  env[name] = G[name]
end
env._G = env
env.string = copy(string)
env.table = copy(table)
env.math = copy(math)
env.coroutine = copy(coroutine)
if G.bit then env.bit = copy(G.bit) end
if G.jit then env.jit = copy(G.jit, {"version", "version_num", "os", "arch", "status", "off"}) end
env.os = copy(os, {"clock", "date", "difftime", "getenv", "time", "exit"})
env.os.setlocale = function(locale, category)
  if locale ~= nil then error("os.setlocale: the locale can only be read here", 2) end
  return setlocale(nil, category)
end
env.io = {
  open = function(name, mode)
    if mode ~= nil and mode ~= "r" and mode ~= "rb" then error("io.open: files open for reading only here", 2) end
    return open(readable(name), mode)
  end,
  lines = function(name)
    if name == nil then error("io.lines: a file name is needed here", 2) end
    return lines(readable(name))
  end,
  close = io.close, type = io.type, write = io.write, stdout = io.stdout, stderr = io.stderr,
}
env.debug = {traceback = debug.traceback}
env.collectgarbage = function(option, ...)
  if option ~= nil and option ~= "collect" and option ~= "count" and option ~= "step" then
    error("collectgarbage: option '" .. tostring(option) .. "' is not available here", 2)
  end
  return collect(option, ...)
end
env.loadstring = text
env.load = function(reader, name)
  if type(reader) == "string" then return text(reader, name) end
  local parts = {}
  while true do
    local part = reader()
    if part == nil or part == "" then break end
    if type(part) ~= "string" then return nil, "reader function must return a string" end
    parts[#parts + 1] = part
  end
  return text(concat(parts), name or "=(load)")
end
env.loadfile = loadFile
env.dofile = function(name)
  local f, message = loadFile(name)
  if not f then error(message, 2) end
  return f()
end
env.getfenv = function(f)
  if f == nil then f = 1 end
  if type(f) == "number" and f > 0 then f = f + 1 end
  local e = getfenv(f)
  if owned[e] then return e end
  return env
end
env.setfenv = function(f, t)
  if f == nil then f = 1 end
  if type(f) == "number" then
    if f == 0 then error("setfenv: the thread's environment cannot change here", 2) end
    if f > 0 then f = f + 1 end
  end
  if type(t) ~= "table" then error("bad argument #2 to 'setfenv' (table expected, got " .. type(t) .. ")", 2) end
  if not owned[getfenv(f)] then error("setfenv: only functions of this code can change their environment", 2) end
  owned[t] = true
  local result = setfenv(f, t)
  return result
end

local package = {path = "", cpath = "", preload = {}, loaded = {}}
for _, name in ipairs({"string", "table", "math", "coroutine", "os", "io", "debug", "bit"}) do
  package.loaded[name] = env[name]
end
package.loaded._G = env
package.loaded.package = package
env.package = package
env.require = function(name)
  if type(name) ~= "string" then
    error("bad argument #1 to 'require' (string expected, got " .. type(name) .. ")", 2)
  end
  local value = package.loaded[name]
  if value ~= nil then return value end
  local loader = package.preload[name]
  if not loader then
    local file = gsub(name, "%.", "/")
    local tried = {}
    for template in gmatch(package.path, "[^;]+") do
      local path = gsub(template, "%?", function() return file end)
      local content = readFile(path)
      if content then
        local message
        loader, message = text(content, "@" .. path)
        if not loader then
          error("error loading module '" .. name .. "' from file '" .. path .. "':\n\t" .. message, 2)
        end
        break
      end
      tried[#tried + 1] = "\n\tno file '" .. path .. "'"
    end
    if not loader then error("module '" .. name .. "' not found:" .. concat(tried), 2) end
  end
  local result = loader(name)
  if result ~= nil then package.loaded[name] = result end
  if package.loaded[name] == nil then package.loaded[name] = true end
  return package.loaded[name]
end
return env
)lua";

// Replaces table.name among the globals only when that table exists, so a missing library leaves
// nothing behind. The final setTop pops what getField pushed in either case, keeping the stack
// balanced.
void setFunction(const Platform::LuaApi& api, Platform::LuaState* state, const char* table, const char* name,
                 Platform::LuaCFunction function) {
  api.getField(state, LuaLibrary::kGlobalsIndex, table);
  if (api.type(state, -1) == LuaLibrary::kTypeTable) {
    api.pushCClosure(state, function, 0);
    api.setField(state, -2, name);
  }
  api.setTop(state, -2);
}

}  // namespace

void LuaSandbox::install(const Platform::LuaApi& api, Platform::LuaState* state) {
  api.getField(state, LuaLibrary::kGlobalsIndex, "jit");
  if (api.type(state, -1) == LuaLibrary::kTypeTable) {
    // Compiled traces never call the count hook that bounds a run, so LuaJIT interprets; every run turns it off
    // again in case native code a script loaded turned it on.
    api.getField(state, -1, "off");
    // One copy of jit.off is kept in the registry, the other is called now. prepareRun calls the
    // registered one, so a script that replaces jit.off does not change it.
    api.pushValue(state, -1);
    api.setField(state, LuaLibrary::kRegistryIndex, kJitOffKey);
    api.call(state, 0, 0);
    api.pushCClosure(state, &ScriptApi::function<&LuaSandbox::jitOn>, 0);
    api.setField(state, -2, "on");
    // Event and profiler callbacks run with the hook off.
    api.pushCClosure(state, &ScriptApi::function<&LuaSandbox::jitCallback>, 0);
    api.setField(state, -2, "attach");
    api.getField(state, LuaLibrary::kGlobalsIndex, "require");
    api.pushString(state, "jit.profile");
    if (api.pcall(state, 1, 1, 0) == LuaLibrary::kOk && api.type(state, -1) == LuaLibrary::kTypeTable) {
      api.pushCClosure(state, &ScriptApi::function<&LuaSandbox::jitCallback>, 0);
      api.setField(state, -2, "start");
    }
    api.setTop(state, -2);
  }
  api.setTop(state, -2);
  setFunction(api, state, "os", "exit", &ScriptApi::function<&LuaSandbox::exit>);
  setFunction(api, state, "debug", "sethook", &ScriptApi::function<&LuaSandbox::sethook>);
  // Replaced before the environment is built, so the environment's copy of newproxy is this one.
  // Likewise, its copies of string and the other tables take whatever the two installs below put
  // there.
  api.pushCClosure(state, &ScriptApi::function<&LuaSandbox::newproxy>, 0);
  api.setField(state, LuaLibrary::kGlobalsIndex, "newproxy");
  LuaStringFunctions::install(api, state);
  LuaChargedCalls::install(api, state);

  // The source returns env: copies of chosen globals and library tables, and io that opens files
  // only for reading. Its loaders accept text only, getfenv and setfenv reach only tables it owns,
  // and require reads modules from package.path as text. A compile error is raised with its
  // message.
  if (api.loadBuffer(state, kEnvironmentSource, std::strlen(kEnvironmentSource), "=sandbox") != LuaLibrary::kOk) {
    api.raiseError(state);
  }
  // readable becomes the chunk's "..." argument, through which every file name of the environment
  // passes; call leaves env on the stack.
  api.pushCClosure(state, &ScriptApi::function<&LuaSandbox::readable>, 0);
  api.call(state, 1, 1);
  // The script API functions are copied from the real globals by name; the list ends at the entry
  // whose name is null.
  for (const Platform::LuaReg* entry = ScriptApi::globalFunctions(); entry->name != nullptr; ++entry) {
    api.getField(state, LuaLibrary::kGlobalsIndex, entry->name);
    api.setField(state, -2, entry->name);
  }
  // Pops env into the registry, leaving the stack as it was.
  api.setField(state, LuaLibrary::kRegistryIndex, kEnvironmentKey);
}

void LuaSandbox::prepareRun(const Platform::LuaApi& api, Platform::LuaState* state) {
  // Turns the compiler off again for this run; without LuaJIT the nil is popped instead.
  api.getField(state, LuaLibrary::kRegistryIndex, kJitOffKey);
  if (api.type(state, -1) == LuaLibrary::kTypeFunction) {
    api.call(state, 0, 0);
  } else {
    api.setTop(state, -2);
  }
  api.getField(state, LuaLibrary::kRegistryIndex, kEnvironmentKey);
  if (api.type(state, -1) == LuaLibrary::kTypeTable) {
    // Each run gets the registered obj table back, even if project code assigned its own obj in
    // its environment.
    api.getField(state, LuaLibrary::kRegistryIndex, LuaInstance::kObjectTableKey);
    api.setField(state, -2, "obj");
    // The modules of project code come from the script's folder as the installed scripts' do, read as text.
    api.getField(state, -1, "package");
    if (api.type(state, -1) == LuaLibrary::kTypeTable) {
      // Copies the real package.path into the environment's package table. cpath stays empty, and
      // the environment's require reads only package.path.
      api.getField(state, LuaLibrary::kGlobalsIndex, "package");
      if (api.type(state, -1) == LuaLibrary::kTypeTable) {
        api.getField(state, -1, "path");
        api.setField(state, -3, "path");
      }
      // Pops the real package value, then the environment's package value, then env itself.
      api.setTop(state, -2);
    }
    api.setTop(state, -2);
  }
  api.setTop(state, -2);
}

void LuaSandbox::confine(const Platform::LuaApi& api, Platform::LuaState* state) {
  // Expects the function to confine on top. A missing environment throws rather than leaving the
  // chunk with the real globals. setFenv pops env and makes it the function's environment.
  api.getField(state, LuaLibrary::kRegistryIndex, kEnvironmentKey);
  if (api.type(state, -1) != LuaLibrary::kTypeTable) throw LuaError("the environment of project code is missing");
  api.setFenv(state, -2);
}

int LuaSandbox::readable(LuaInstance& instance, Platform::LuaState* state) {
  const std::string name = ScriptApi::checkText(instance, state, 1, "open");
  // Where the name really leads: a link to the process's memory is refused like the memory file itself.
  char* resolved = realpath(name.c_str(), nullptr);
  const std::string path = resolved != nullptr ? resolved : name;
  std::free(resolved);
  for (const char* tree : {"/proc", "/sys", "/dev"}) {
    const size_t length = std::strlen(tree);
    // The separator check keeps "/procfoo" readable while "/proc" and "/proc/self/mem" are
    // refused.
    if (path.compare(0, length, tree) == 0 && (path.size() == length || path[length] == '/')) {
      throw LuaError("the files of " + std::string(tree) + " (the processes' memory, devices) are not read here");
    }
  }
  // The name is returned as the script gave it, not the resolved path.
  instance.api().pushValue(state, 1);
  return 1;
}

int LuaSandbox::exit(LuaInstance&, Platform::LuaState*) {
  throw LuaError("os.exit is not available: a script cannot end the program");
}

int LuaSandbox::sethook(LuaInstance&, Platform::LuaState*) {
  throw LuaError("debug.sethook is not available: the program bounds every script run with its own hook");
}

int LuaSandbox::jitOn(LuaInstance&, Platform::LuaState*) {
  throw LuaError("jit.on is not available: scripts run interpreted so that every run stays bounded");
}

int LuaSandbox::jitCallback(LuaInstance&, Platform::LuaState*) {
  throw LuaError("jit.attach and jit.profile.start are not available: their callbacks would run unbounded");
}

int LuaSandbox::newproxy(LuaInstance& instance, Platform::LuaState* state) {
  // Any argument other than nil or false asks for a metatable and is refused; otherwise a plain
  // zero-size userdata is returned.
  if (instance.api().toBoolean(state, 1) != 0) {
    throw LuaError("newproxy with a metatable is not available: its finaliser would run outside the run's bound");
  }
  instance.api().newUserdata(state, 0);
  return 1;
}

}  // namespace Plugin
