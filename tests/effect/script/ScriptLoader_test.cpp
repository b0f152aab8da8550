#include <gtest/gtest.h>

#include "effect/EffectDefine.h"
#include "effect/MovementDefine.h"
#include "system/Config.h"
#include "system/IniFile.h"
#include "plugin/ScriptTestSupport.h"

namespace {

using kvtest::script::ScriptFixture;
using kvtest::script::writeScript;

class ScriptLoader : public ScriptFixture {
 protected:
  Effect::EffectDefine* entry(const wchar_t* name) { return registry->lookupEffect(name); }
  std::string textOf(const wchar_t* name) {
    auto* script = dynamic_cast<Effect::ScriptEffect*>(entry(name)->peekPrototype().get());
    return script ? script->getResource()->script : std::string();
  }
};

// The script folder's files register in pattern order (".obj2" ... ".tra2", then the legacy ones), each
// pattern's files in name order, then each sub-folder one level down; files holding several scripts are cut at
// their "@" lines and name each script after its line and the file.
TEST_F(ScriptLoader, FilesRegisterInOrderAndSplitAtTheirAtLines) {
  writeScript("B.anm2", "--track0:Speed,0,10,1\n");
  writeScript("A.obj2", "mes('a')\n");
  writeScript("@Pack.obj2", "ignored before the first section\n@One\nmes('one')\r\n@  Two  \nmes('two')\n");
  writeScript("@Empty.anm2", "no section at all\n");
  writeScript("Move.tra2", "return 1\n");
  writeScript("Old.anm", System::wideToAnsi(L"--track0:速度,0,100,50\nmes('日本')\n"));
  writeScript("New.anm2", "--track0:速度,0,100,50\nmes('日本')\n");
  writeScript("Tools/T.anm2", "mes('t')\n");
  writeScript("Tools/Deep/D.anm2", "mes('d')\n");
  writeScript(".hidden/H.anm2", "mes('h')\n");
  buildRegistry();
  const wchar_t* order[] = {L"One@Pack", L"Two@Pack", L"A", L"B", L"New", L"Old", L"T"};
  for (size_t i = 0; i < std::size(order); ++i) {
    ASSERT_NE(entry(order[i]), nullptr) << System::wideToUtf8(order[i]);
    if (i > 0) {
      EXPECT_LT(entry(order[i - 1])->order, entry(order[i])->order) << System::wideToUtf8(order[i]);
    }
  }
  EXPECT_LT(entry(L"New")->order, registry->findMovement(L"Move").order);
  EXPECT_LT(registry->findMovement(L"Move").order, entry(L"Old")->order);
  for (const wchar_t* absent : {L"D", L"H", L"@Empty", L"Empty", L"@Pack"}) EXPECT_EQ(entry(absent), nullptr);
  EXPECT_EQ(textOf(L"Two@Pack"), "mes('two')\n");
  EXPECT_EQ(textOf(L"One@Pack"), "mes('one')\r\n");
  // A legacy file is read in the ANSI code page and runs in Lua 5.1.
  EXPECT_EQ(textOf(L"Old"), textOf(L"New"));
  auto* old = dynamic_cast<Effect::ScriptEffect*>(entry(L"Old")->peekPrototype().get());
  EXPECT_EQ(old->getResource()->plugin, scripts.service.findScriptPlugin("lua"));
  EXPECT_EQ(old->findVariable("track0")->label, L"速度");
  EXPECT_EQ(entry(L"A")->getKind(), Effect::EffectBase::kSource);
  EXPECT_EQ(entry(L"B")->getKind(), Effect::EffectBase::kFilter);
  // The install folder's files are cut the same way, the scripts named by their lines alone.
  const std::wstring install = writeScript("script.obj2", "@First\nmes(1)\n@Second\nmes(2)\n");
  const auto entries = Effect::ScriptLoader::loadScriptFile(install, false, true);
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0].name, L"First");
  EXPECT_EQ(entries[1].name, L"Second");
}

// Menu labels: a sub-folder's name, replaced by the header's "--label", but never over a label the user saved;
// scripts of the folder itself keep their class's category.
TEST_F(ScriptLoader, LabelsComeFromTheFolderTheHeaderOrTheUser) {
  writeScript("Top.anm2", "");
  writeScript("Tools/Plain.anm2", "");
  writeScript("Tools/Named.anm2", "--label:Mine\n");
  writeScript("Tools/Saved.anm2", "--label:Mine\n");
  writeScript("Tools/Moving.tra2", "--label:Moves\nreturn 0\n");
  ASSERT_NE(System::Config::mainStore(), nullptr);
  System::Config::mainStore()->getValue("Effect.Saved", "label").text = "Kept";
  buildRegistry();
  EXPECT_EQ(entry(L"Top")->label, L"");
  EXPECT_EQ(entry(L"Plain")->label, L"Tools");
  EXPECT_EQ(entry(L"Named")->label, L"Mine");
  EXPECT_EQ(entry(L"Saved")->label, L"Kept");
  EXPECT_EQ(registry->findMovement(L"Moving").label, L"Moves");
}

// A name registered twice keeps its first script (the error box says why); a file that cannot be read is
// logged and skipped; a reload gives known scripts the new text of their own file and registers nothing new.
TEST_F(ScriptLoader, DuplicatesUnreadableFilesAndReloads) {
  writeScript("Same.anm2", "mes('first')\n");
  writeScript("Tools/Same.anm2", "mes('second')\n");
  writeScript("Twice.tra2", "return 1\n");
  writeScript("Tools/Twice.tra2", "return 2\n");
  buildRegistry();
  EXPECT_EQ(textOf(L"Same"), "mes('first')\n");
  bool effectBox = false, movementBox = false;
  for (const auto& r : log.records()) {
    effectBox = effectBox || r.text.find("Failed to register effect. [Same]") != std::string::npos;
    movementBox = movementBox || r.text.find("Failed to register movement. [Twice]") != std::string::npos;
  }
  EXPECT_TRUE(effectBox && movementBox);

  Effect::ScriptLoader::registerScriptEffect(*registry, Effect::ScriptLoader::classOf<kvtest::script::TestScriptFilter>(),
                                             L"/nonexistent/欠落.anm2", nullptr, false, false, nullptr);
  EXPECT_EQ(entry(L"欠落"), nullptr);
  // The exception's text below the first line reads as the UTF-8 it is written in.
  const auto records = log.records();
  EXPECT_TRUE(std::any_of(records.begin(), records.end(), [](const auto& r) {
    const std::string path = "/nonexistent/欠落.anm2";
    return r.level == "WARN" && r.text.rfind("failed to load script file [" + path + "]\n", 0) == 0 &&
           r.text.find(path, r.text.find('\n')) != std::string::npos;
  }));

  writeScript("Same.anm2", "mes('edited')\n");
  writeScript("Twice.tra2", "return 3\n");
  writeScript("Later.anm2", "mes('later')\n");
  Effect::ScriptLoader::loadScripts(*registry);
  EXPECT_EQ(textOf(L"Same"), "mes('edited')\n");
  auto* twice = dynamic_cast<Effect::ScriptMovement*>(registry->findMovement(L"Twice").movement.get());
  EXPECT_EQ(twice->getScriptFile().script, "return 3\n");
  EXPECT_EQ(entry(L"Later"), nullptr);
}

// The script-information list: the scripts of %Script% by class (filters, objects, cameras, then track bars).
TEST_F(ScriptLoader, ScriptFileListGroupsTheScriptsByClass) {
  const std::wstring filter = writeScript("F.anm2", "");
  const std::wstring input = writeScript("O.obj2", "");
  const std::wstring camera = writeScript("C.cam2", "");
  writeScript("S.scn2", "");
  const std::wstring movement = writeScript("M.tra2", "return 0\n");
  const std::wstring pack = writeScript("Tools/@P.anm2", "@x\n@y\n");
  buildRegistry();
  const auto rows = Effect::ScriptLoader::getScriptFileList(*registry);
  std::vector<std::pair<std::wstring, std::wstring>> got;
  for (const auto& row : rows) got.emplace_back(row.path, row.group);
  const std::vector<std::pair<std::wstring, std::wstring>> expected = {
      {filter, L"フィルタ効果"}, {pack, L"フィルタ効果"}, {pack, L"フィルタ効果"},
      {input, L"オブジェクト"},  {camera, L"カメラ効果"}, {movement, L"トラックバー"}};
  EXPECT_EQ(got, expected);
}

}  // namespace
