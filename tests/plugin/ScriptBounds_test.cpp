/*
 * Checks the bounds put on script runs. Hostile sections must end with a script error instead of
 * hanging or leaving the process, in both luaJIT and Lua 5.1 and as project code. Project code
 * gets no process start, native code, bytecode or file writes, while installed scripts keep those
 * libraries. The ordinary libraries still work, the pattern functions give the same output as each
 * reference library, and error texts stay UTF-8. Each test writes its script files, then calls
 * buildRegistry, then runs objects made from the registry, because sections are found only when
 * the registry is built.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "effect/EffectItemString.h"
#include "effects/script/ScriptEdit.h"
#include "platform/lua/LuaLibrary.h"
#include "plugin/ScriptTestSupport.h"

namespace {

using kvtest::script::ScriptFixture;

// What one run left: the text it passed to mes, or the text of the failure it threw.
struct Outcome {
  // True only when execute caught an exception; text then holds the exception's what() instead of
  // the mes output.
  bool failed = false;
  std::string text;
};

class ScriptBounds : public ScriptFixture {
 protected:
  // Every test of this fixture runs under these limits, set before any instance exists: 4 << 20 is
  // 4194304 and 64 * 1024 is 65536. The hostile cases below expect to hit them as "limit
  // exceeded." or a memory error.
  ScriptBounds() { Plugin::LuaInstance::setRunLimits(int64_t{4} << 20, 64 * 1024); }

  // Creates a fresh instance through the effect's resource plugin on each call and runs the given
  // code on it. Any std::exception thrown while creating or running the instance becomes a failed
  // Outcome, so one hostile case cannot end the whole test.
  static Outcome execute(Effect::ScriptEffect& effect, Render::VideoRenderContext& context,
                         const std::string& code) {
    Outcome outcome;
    try {
      auto instance = effect.getResource()->plugin->createEffectInstance(effect, &context);
      instance->executeEffect(code);
      // The message is converted from wide text to UTF-8 only after a run that did not throw.
      outcome.text = System::wideToUtf8(instance->message);
    } catch (const std::exception& e) {
      outcome.failed = true;
      outcome.text = e.what();
    }
    return outcome;
  }
  // Each section of a script file in both languages: "@Name" in luaJIT, "@NameLua" in Lua 5.1.
  static void writeBothLanguages(const std::string& file,
                                 const std::vector<std::pair<std::string, std::string>>& sections) {
    std::string text;
    for (const auto& [name, code] : sections) {
      // Each section is written twice. The plain copy is named "@Name", and the copy named
      // "@NameLua" starts with "--script:lua". For example, the name "Exit" gives "@Exit" and
      // "@ExitLua".
      text += "@" + name + "\n" + code + "\n";
      text += "@" + name + "Lua\n--script:lua\n" + code + "\n";
    }
    // The file must exist before buildRegistry is called, or its sections are not installed.
    writeScript(file, text);
  }
  // Runs an installed script section (its own text, from its file).
  Outcome runInstalled(const std::string& name) {
    // The name carries the file after '@', e.g. "Exit@Hostile", and selects one installed section.
    auto object = objectWith(System::utf8ToWide(name));
    Render::VideoRenderContext context = contextOf(object);
    // Runs the text the registry loaded from the file, not code passed in by the test.
    return execute(scriptOf(object), context, scriptOf(object).getResource()->script);
  }
  // Whether a run of the script logged its error.
  bool reported(const std::string& name, const std::string& text) const {
    for (const auto& r : log.records()) {
      if (r.level == "SCRIPT" && r.place == name && r.text.find(text) != std::string::npos) return true;
    }
    return false;
  }
  // Runs code from a project: the text of a script control.
  Outcome runProjectCode(const std::string& code) {
    auto object = objectWith(Effect::ScriptEdit::kName);
    // A reference dynamic_cast throws std::bad_cast when the object's effect is not a ScriptEdit,
    // which fails the test.
    auto& edit = dynamic_cast<Effect::ScriptEdit&>(scriptOf(object));
    // The control's text is set before contextOf and the run, so the instance sees the same code
    // it is asked to execute.
    edit.script.text = System::utf8ToWide(code);
    Render::VideoRenderContext context = contextOf(object);
    return execute(edit, context, code);
  }
};

// No script lifts the bound of its run or ends the program: each hostile section ends with a script error, in
// both languages and as code from a project, and the next run works.
TEST_F(ScriptBounds, HostileScriptsEndWithAScriptError) {
  const char* limit = "limit exceeded.";
  const struct {
    const char* name;
    const char* code;
    const char* report;    // in the installed script's error
    // For a Lua 5.1 copy of a jitOnly case, the expected text switches from report to limit.
    bool jitOnly = false;  // Lua 5.1 has no jit table: its run ends at the bound instead
  } cases[] = {
      {"Unhook", "debug.sethook()\nwhile true do end", "debug.sethook"},
      {"Rehook", "debug.sethook(function() end, '', 1e9)\nwhile true do end", "debug.sethook"},
      {"CaughtUnhook", "pcall(debug.sethook)\nwhile true do end", limit},
      {"Jit", "if jit then jit.on() end\nwhile true do end", "jit.on", true},
      {"Attach",
       "if jit then jit.attach(function() while true do end end, 'bc') end\nloadstring('x = 1')\nwhile true do "
       "end",
       "jit.attach", true},
      {"Profile",
       "local ok, p = pcall(require, 'jit.profile')\nif ok then p.start('i1', function() while true do end end) "
       "end\n"
       "while true do end",
       "jit.profile.start", true},
      {"CaughtJit", "pcall(jit and jit.on or error)\nlocal n = 0 while true do n = n + 1 end", limit},
      {"Exit", "os.exit(3)", "os.exit"},
      {"Finaliser",
       "local p = newproxy(true)\ngetmetatable(p).__gc = function() while true do end end\np = "
       "nil\ncollectgarbage()",
       "newproxy"},
      {"Find", "string.find(string.rep('a', 60), string.rep('a*', 60) .. 'b')", limit},
      {"Match", "local s = string.rep('a', 60) s:match(string.rep('a-', 60) .. '$b')", limit},
      {"Gmatch", "for w in string.gmatch(string.rep('a', 60), string.rep('a?', 60) .. 'b') do end", limit},
      {"Gsub", "string.gsub(string.rep('(a)', 30), string.rep('%(?a*%)?', 30) .. 'b', '')", limit},
      {"CaughtFind", "while true do pcall(string.find, string.rep('a', 60), string.rep('a*', 60) .. 'b') end",
       limit},
      {"DeepPattern", "string.find(string.rep('a', 1e6), string.rep('a?', 1e6))", "pattern too complex"},
      {"BigRep", "local s = string.rep('x', 2^31)", "not enough memory"},
      {"Copies", "local s = string.rep('x', 2^24)\nwhile true do local t = s .. 'y' end", "memory"},
      {"Insert", "local t = {} for i = 1, 2^18 do t[i] = i end\nwhile true do table.insert(t, 1, 0) end", limit},
      {"Sort", "local t = {} for i = 1, 2^18 do t[i] = i end\nwhile true do table.sort(t) end", limit},
      {"CaughtCopies", "local s = string.rep('x', 2^24)\nwhile true do pcall(string.rep, s, 2) end", limit},
  };
  std::vector<std::pair<std::string, std::string>> sections;
  for (const auto& c : cases) sections.emplace_back(c.name, c.code);
  // All cases go into one file, so a single registry build covers every section in both languages.
  writeBothLanguages("@Hostile.anm2", sections);
  buildRegistry();
  for (const auto& c : cases) {
    for (const std::string suffix : {"", "Lua"}) {
      // For example, "Jit" with suffix "Lua" gives "JitLua@Hostile".
      const std::string name = c.name + suffix + "@Hostile";
      const Outcome outcome = runInstalled(name);
      EXPECT_TRUE(outcome.failed) << name;
      // The expected text is chosen per case. "Jit" run as "JitLua" must contain "limit
      // exceeded.", while "Jit" run in luaJIT must contain "jit.on".
      EXPECT_NE(outcome.text.find(c.jitOnly && suffix == "Lua" ? limit : c.report), std::string::npos)
          << name << ": " << outcome.text;
      EXPECT_TRUE(reported(name, "")) << name;
    }
    // As project code, only the failure is checked, not its text.
    const Outcome project = runProjectCode(c.code);
    EXPECT_TRUE(project.failed) << c.name << " as project code";
  }
  // Runs after every hostile case: a plain script still gives its message, so no earlier run left
  // the state unusable.
  EXPECT_EQ(runProjectCode("mes('still running')").text, "still running");
}

// Code from a project runs without process start, native code, bytecode, file writes and the program's state;
// installed scripts keep those libraries. An expression item of an installed script is project code too.
TEST_F(ScriptBounds, ProjectCodeCannotStartProgramsOrLoadNativeCode) {
  // Any case that manages to run "touch" or open for writing creates this file, so its absence
  // after each run is the evidence.
  const std::string marker = System::wideToUtf8(System::FileName::getExpandedPath(L"%Script%/marker"));
  // A link into the process tree, which reads as the file it leads to.
  const std::string link = System::wideToUtf8(System::FileName::getExpandedPath(L"%Script%/maps"));
  System::File::createDirectory(System::FileName::getExpandedPath(L"%Script%"));
  // create_symlink throws if the path already exists, so a link left by an earlier run is removed
  // first.
  std::filesystem::remove(link);
  std::filesystem::create_symlink("/proc/self/maps", link);
  const struct {
    std::string code;
    // When true, the code also becomes an installed section expected to reach mes('ran'). When
    // false, the code is checked only as project code and as an expression.
    bool installedWorks;
  } cases[] = {
      {"os.execute('touch " + marker + "')", true},
      {"io.popen('touch " + marker + "'):close()", true},
      {"assert(package.loadlib)", true},
      {"assert(load(string.dump(function() end)))", false},
      {"assert(loadstring(string.dump(function() end)))", true},
      {"\x1bLJ\x02", false},
      {"getfenv(0).os.execute('touch " + marker + "')", true},
      {"getfenv(print).io.popen('touch " + marker + "'):close()", true},
      {"coroutine.wrap(function() return getfenv(0) end)().os.execute('touch " + marker + "')", true},
      {"setfenv(0, {})", false},
      {"setfenv(print, {})", false},
      {"assert(debug.getregistry())", true},
      {"assert(io.open('" + marker + "', 'w')):close()", true},
      {"assert(os.remove('" + marker + "'))", false},
      {"assert(io.open('/proc/self/mem'))", true},
      {"assert(io.open('" + link + "'))", true},
      {"for line in io.lines('/proc/self/maps') do end", true},
      {"collectgarbage('stop')", false},
      {"require('ffi')", false},
      {"assert(module)", true},
  };
  std::vector<std::pair<std::string, std::string>> sections;
  for (size_t i = 0; i < std::size(cases); ++i) {
    // Sections are named by index, e.g. case 5 becomes "Case5@Escape" and "Case5Lua@Escape", with
    // mes('ran') appended so success is visible.
    if (cases[i].installedWorks) sections.emplace_back("Case" + std::to_string(i), cases[i].code + "\nmes('ran')");
  }
  writeBothLanguages("@Escape.anm2", sections);
  // An expression script whose value item v gets each case's code as its text below.
  writeScript("Expression.anm2", "--value@v:V,1\nmes(tostring(v))\n");
  buildRegistry();
  for (size_t i = 0; i < std::size(cases); ++i) {
    const Outcome project = runProjectCode(cases[i].code);
    EXPECT_TRUE(project.failed) << cases[i].code;
    EXPECT_FALSE(System::File::exists(System::utf8ToWide(marker))) << cases[i].code;
    auto expression = objectWith(L"Expression");
    // The case is wrapped in an immediately called function, e.g. "(function() setfenv(0, {})
    // end)()", so statements can stand where an expression is read.
    scriptOf(expression).findVariable("@local v")->to<Effect::EffectItemString>().text =
        System::utf8ToWide("(function() " + cases[i].code + " end)()");
    // An empty result means the expression's run ended before mes printed anything.
    EXPECT_EQ(run(expression), "") << cases[i].code;
    EXPECT_FALSE(System::File::exists(System::utf8ToWide(marker))) << cases[i].code;
    if (!cases[i].installedWorks) continue;
    for (const std::string suffix : {"", "Lua"}) {
      const Outcome installed = runInstalled("Case" + std::to_string(i) + suffix + "@Escape");
      EXPECT_EQ(installed.text, "ran") << cases[i].code << suffix;
      // Removed after each installed run because cases such as io.open(marker, 'w') create it, and
      // the next case's checks must start without it.
      System::File::removeFile(System::utf8ToWide(marker));
    }
  }
}

// The libraries ordinary scripts use stay there for code from a project: texts, tables, numbers, times, files to
// read, chunks of text, modules of the script's folder, environments of its own functions, coroutines, the API.
TEST_F(ScriptBounds, ProjectCodeKeepsTheOrdinaryLibraries) {
  // A module in the script folder. Its value reads type(string) so the result shows the module ran
  // with the standard string table.
  writeScript("kvmodule.lua", "return {value = 'module ' .. type(string)}\n");
  writeScript("words.txt", "#first\nsecond\n");
  // Absolute path, embedded in the Lua code so io.open and io.lines read this file.
  const std::string words = System::wideToUtf8(System::FileName::getExpandedPath(L"%Script%/words.txt"));
  writeScript("Expression.anm2", "--value@v:V,1\nmes(tostring(v))\n");
  buildRegistry();
  const std::string code =
      "local t = {}\n"
      "t[#t+1] = string.format('%03d', 7) .. ('abc'):upper() .. select('#', 1, 2)\n"
      "t[#t+1] = math.floor(2.5) .. table.concat({1, 2}, ',') .. tostring(pcall(error, 'x'))\n"
      "t[#t+1] = loadstring('return 5')() + load(function() local d = t.done t.done = true "
      "  return not d and 'return 6' or nil end)()\n"
      "local f = function() return g end setfenv(f, {g = 'own env'}) t[#t+1] = f() .. ' ' .. getfenv(f).g\n"
      "t[#t+1] = coroutine.wrap(function() coroutine.yield('co') end)()\n"
      "t[#t+1] = type(os.time()) .. os.date('!%Y', 0) .. type(os.clock())\n"
      "local file = io.open('" +
      words +
      "') t[#t+1] = file:read('*l') file:close()\n"
      "for line in io.lines('" +
      words +
      "') do t[#t+1] = line end\n"
      "t[#t+1] = type(obj.getvalue) .. RGB(0, 0, 2) .. type(getfenv(0).mes)\n"
      "t[#t+1] = collectgarbage('count') > 0 and 'count' or ''\n"
      "local s = {3, 1, 2} table.sort(s) table.insert(s, 1, 0) table.insert(s, 4) table.remove(s, 2) "
      "table.remove(s)\n"
      "t[#t+1] = table.concat(s) .. collectgarbage()\n"
      "mes(table.concat(t, '|'))\n";
  // The last part traces the table steps. {3,1,2} sorts to {1,2,3}, insert at 1 gives {0,1,2,3},
  // appending gives {0,1,2,3,4}, removing index 2 gives {0,2,3,4}, and removing the last gives
  // {0,2,3}. That is "023", followed by "0" from collectgarbage().
  EXPECT_EQ(runProjectCode(code).text,
            "007ABC2|21,2false|11|own env own "
            "env|co|number1970number|#first|#first|second|function2function|count|0230");
  // An expression item finds modules beside its script, loaded as code from a project.
  auto expression = objectWith(L"Expression");
  // rawget checks that io is a real field of the environment, not one reached only through a
  // metatable.
  scriptOf(expression).findVariable("@local v")->to<Effect::EffectItemString>().text =
      L"require('kvmodule').value .. ' ' .. tostring(rawget(getfenv(0), 'io') == io)";
  EXPECT_EQ(run(expression), "module table true");
}

// The pattern functions that count their steps give the libraries' own results and errors.
TEST_F(ScriptBounds, PatternFunctionsGiveTheLibrariesResults) {
  // Each case's results are packed with their count and run under pcall, so return values, nils
  // and error texts are all compared. Zero bytes are written as <0> so they survive into the
  // message.
  const std::string cases =
      "local cases = {\n"
      " {'find', 'hello world', 'o w'}, {'find', 'hello', 'l+'}, {'find', 'hello', '(l)(l)'}, {'find', 'hello', "
      "'()ll()'},\n"
      " {'find', 'abc', '', 10}, {'find', 'abc', 'b', -1}, {'find', 'abc', 'b', -10}, {'find', 'a.b', '.', 1, "
      "true},\n"
      " {'find', 'a+b', '+', 1, true}, {'find', 'a\\0b', '\\0b', 1, true}, {'find', 'aXb', '%u'}, {'find', 'abc', "
      "'^b'},\n"
      " {'match', '  key = value ', '^%s*(%w+)%s*=%s*(%w+)'}, {'match', '[[x]]', '%[(%b[])%]'},\n"
      " {'match', 'THE (quick) fox', '%f[%a]%a+', 5}, {'match', 'hello', '(h)(e)(l)(l)(o)'}, {'match', 'aaa', "
      "'a-b'},\n"
      " {'match', 'aaab', 'a-b'}, {'match', 'x=1, y=2', '(%w+)=(%w+)', 5}, {'match', 'a\\0b', '%z'},\n"
      " {'match', 'abc', '[%a-]+'}, {'match', 'a-c', '[a%-c]+'}, {'match', 'abc', '[^b]+'}, {'match', 'a]b', "
      "'[]]'},\n"
      " {'match', 'HeLLo', '%U+'}, {'match', 'x123', '%d%d?%d?%d?'}, {'match', 'abab', '(ab)%1'}, {'match', 'ab', "
      "'b$'},\n"
      " {'match', 'a$b', 'a$b'}, {'match', 'f(a(b)c)', '%b()'}, {'match', 'x', '%f[%w]'}, {'match', 'end.', "
      "'%f[%z]'},\n"
      " {'match', 'a1 b2', '%w%d', -2}, {'find', '\\200\\255', '[\\128-\\255]+'}, {'match', 'a.b', '%.'},\n"
      " {'gsub', 'hello world', 'o', '0'}, {'gsub', 'hello', '', '-'}, {'gsub', 'abc', '%w', '%0%0'},\n"
      " {'gsub', 'abc', '(%w)', '%1 '}, {'gsub', 'hello world', '(%w+)', '<%1>', 1}, {'gsub', 'abc', 'b', '%%'},\n"
      " {'gsub', 'abc', '()b', '%1'}, {'gsub', 'abc', '^a', 'x'}, {'gsub', 'abc', 'x*', '-'}, {'gsub', 'abc', "
      "'b', 5},\n"
      " {'gsub', 'abc', '%w', {a = '1', b = false}}, {'gsub', 'abc', '%w', {a = 2}}, {'gsub', 'abc', 'b', '%x'},\n"
      " {'gsub', 'a b', '%w', string.upper}, {'gsub', 'a b', '(%w)', function(c) if c == 'a' then return nil end "
      "return 7 end},\n"
      " {'gsub', 'abc', '%w', '', 0}, {'gsub', 'abc', '%w', '', -1}, {'gsub', 'abc', 'b', 'x%'},\n"
      " {'gsub', 'abc', '%w', {a = true}}, {'gsub', 'abc', '%w', '%2'}, {'gsub', 'a', 'a', function() return {} "
      "end},\n"
      " {'find', 'a', '%'}, {'find', 'a', '[a'}, {'find', 'a', '(a'}, {'find', 'a', 'a)'}, {'find', 'a', '%1'},\n"
      " {'match', 'a', '%b'}, {'match', 'a', '%fa'}, {'find', 'a', '[%'}, {'match', 'a', '(()'},\n"
      " {'gmatch', 'one two  three', '%a+'}, {'gmatch', 'abc', ''}, {'gmatch', 'k=v, k2=v2', '(%w+)=(%w+)'},\n"
      " {'gmatch', 'a^a', '^a'}, {'gmatch', 'abc', '%a*'}, {'gmatch', 'abc', '()'},\n"
      " {'rep', 'ab', 3}, {'rep', 'ab', 0}, {'rep', 'ab', -1}, {'rep', '', 5}, {'rep', 'x', 2.7}, {'rep', 'ab', "
      "3, ','},\n"
      "}\n"
      "local out = {}\n"
      "local function pack(...) return {n = select('#', ...), ...} end\n"
      "for i, c in ipairs(cases) do\n"
      "  local r\n"
      "  if c[1] == 'gmatch' then\n"
      "    r = pack(pcall(function() local all = {} for a, b in string.gmatch(c[2], c[3]) do\n"
      "      all[#all + 1] = tostring(a) .. '/' .. tostring(b) end return table.concat(all, ' ') end))\n"
      "  else\n"
      "    r = pack(pcall(string[c[1]], unpack(c, 2, 6)))\n"
      "  end\n"
      "  local parts = {}\n"
      "  for k = 1, r.n do parts[k] = (tostring(r[k]):gsub('%z', '<0>')) end\n"
      "  out[#out + 1] = i .. ':' .. table.concat(parts, ',')\n"
      "end\n"
      "return table.concat(out, '\\n')\n";
  // The chunk's return value becomes the argument of mes.
  writeBothLanguages("@Patterns.anm2", {{"All", "mes((function() " + cases + " end)())"}});
  buildRegistry();
  // The same cases run in the named shared library's own state to produce the expected text for
  // each language.
  for (const auto& [suffix, library] : {std::pair<std::string, std::string>{"", "libluajit-5.1.so.2"},
                                        std::pair<std::string, std::string>{"Lua", "liblua5.1.so.0"}}) {
    // The library's own functions, in a state of its own.
    Platform::LuaLibrary lua(library);
    Platform::LuaState* state = lua.api().newState();
    lua.api().openLibs(state);
    // A fresh state with the standard libraries opened; doString must succeed, and its result
    // string is read from the top of the stack before the state is closed.
    ASSERT_EQ(lua.doString(state, cases.c_str()), Platform::LuaLibrary::kOk) << lua.toString(state, -1);
    const std::string expected = lua.toString(state, -1);
    lua.api().close(state);
    // The installed copy whose suffix matches this library.
    const std::string actual = runInstalled("All" + suffix + "@Patterns").text;
    // Compare line by line so that a difference names its case.
    std::istringstream want(expected), got(actual);
    std::string a, b;
    while (std::getline(want, a)) {
      std::getline(got, b);
      EXPECT_EQ(b, a) << library;
    }
    // After the expected lines run out, reading another line must fail, so the run printed no
    // extra lines.
    EXPECT_FALSE(std::getline(got, b)) << library;
  }
}

// Script error texts stay UTF-8 from the script to the log: a script in a folder named in Japanese whose error
// text is Japanese too.
TEST_F(ScriptBounds, ErrorTextsStayUtf8) {
  // Both the folder and the message are Japanese; the section is named by the file's stem.
  writeScript("日本語/エラー.anm2", "error('失敗しました')\n");
  buildRegistry();
  // The name has no "@", since the file holds one unnamed script.
  const Outcome outcome = runInstalled("エラー");
  EXPECT_TRUE(outcome.failed);
  EXPECT_NE(outcome.text.find("失敗しました"), std::string::npos) << outcome.text;
  // The log record must carry the same Japanese text, not only the thrown exception.
  EXPECT_TRUE(reported("エラー", "失敗しました"));
}

}  // namespace
