/*
 * Tests EffectAlias creating object and effect aliases through its name dialog, writing into the
 * real alias folder and registering with the effect registry. A BoxPrompt fixture member stands in
 * for message boxes: it answers them from a queue, and before each answer it arms the dialog
 * script for the dialog that answer brings back. DialogInput::whenShown scripts the name dialog
 * before each create call. Tests then read the written file, look the alias up by name and code,
 * and compare objects through shape(). The fixture clears the alias folder before each test and
 * afterwards resets the failing flag and the tooltip.
 */
#include "component/setting/EffectAlias.h"

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "edit/CommandTestSupport.h"
#include "platform/qt/DialogInput.h"
#include "platform/qt/DialogWindow.h"
#include "platform/qt/ModalPrompt.h"
#include "platform/qt/QtApplication.h"
#include "platform/qt/VirtualKey.h"
#include "support/TestEnv.h"
#include "system/File.h"
#include "system/FileName.h"
#include "window/ToolTips.h"
#include "window/dialog/DialogTemplate.h"

namespace {

using Platform::DialogInput;
namespace names = kvtest::names;

// Listed as the first base, so widgets are ensured before CommandTest is constructed.
struct Widgets {
  Widgets() { Platform::QtApplication::ensureWidgets(); }
};

// Answers the boxes from a queue (OK when empty) and keeps their texts; before each answer it arms the script
// of the dialog that the answer brings back, if one is queued.
class BoxPrompt : public Platform::ModalPrompt {
 public:
  // Installs itself on construction and restores the previous prompt on destruction, so prompts
  // nest correctly.
  BoxPrompt() : previous_(current()) { install(this); }
  ~BoxPrompt() override { install(previous_); }
  int messageBox(const Message& message) override {
    texts.push_back(message.text);
    if (!nextDialog.empty()) {
      DialogInput::whenShown(std::move(nextDialog.front()));
      nextDialog.pop_front();
    }
    // With no queued answer every box counts as confirmed.
    if (answers.empty()) return AnswerOk;
    const int answer = answers.front();
    answers.pop_front();
    return answer;
  }
  std::vector<std::wstring> texts;
  std::deque<int> answers;
  std::deque<std::function<void(Platform::DialogWindow&)>> nextDialog;

 private:
  ModalPrompt* previous_;
};

// The name and label fields of the alias dialog, and its OK button.
struct AliasFields {
  Platform::DialogControl* name = nullptr;
  Platform::DialogControl* label = nullptr;
  Platform::DialogControl* ok = nullptr;
  // Sorts the dialog's controls by kind; only the button with the OK id is taken as the OK button.
  explicit AliasFields(Platform::DialogWindow& dialog) {
    for (const auto& control : dialog.controls()) {
      switch (control->kind()) {
        case Platform::DialogControl::Kind::Edit: name = control.get(); break;
        case Platform::DialogControl::Kind::ComboBox: label = control.get(); break;
        case Platform::DialogControl::Kind::Button:
          if (control->id() == Dialog::DialogTemplate::kOkId) ok = control.get();
          break;
        default: break;
      }
    }
  }
};

// Types a name and a label and confirms.
std::function<void(Platform::DialogWindow&)> enter(const std::wstring& name, const std::wstring& label) {
  // The texts are captured by value because the script runs later, when the dialog appears.
  return [name, label](Platform::DialogWindow& dialog) {
    AliasFields fields(dialog);
    fields.name->setText(name);
    fields.label->setText(label);
    DialogInput::click(*fields.ok);
  };
}

class EffectAliasTest : private Widgets, public kvtest::CommandTest {
 protected:
  EffectAliasTest() {
    // Removes every file in the alias folder so each test starts with none.
    for (const auto& file : System::FileName::findFiles(L"%Alias%/*.*")) System::File::removeFile(file.path);
  }
  ~EffectAliasTest() override {
    // Clears the failing flag so later tests can write again.
    kvtest::Fragile::failing = false;
    // Without a main window nothing else takes the refusals' tooltip down before the toolkit goes.
    Window::ToolTips::destroy();
  }

  static std::string aliasFile(const std::string& name) {
    return kvtest::readFile(System::wideToUtf8(System::FileName::getExpandedPath(L"%Alias%/")) + name);
  }
  // Matches on both name and code, since one name can exist as both an object alias and an effect
  // alias.
  Effect::AliasDefine* alias(const std::wstring& name, uint8_t code) {
    for (const auto& entry : registry->getAliases())
      if (entry->name == name && entry->code == code) return entry.get();
    return nullptr;
  }
  // What an alias keeps of an object: length, offsets, flags and every effect with its item texts.
  static std::string shape(const Edit::Object& object) {
    // Starts with the length end − start, so the image placed from frame 10 to 109 gives "99".
    std::string out = std::to_string(object.end - object.start) + " clip=" + std::to_string(object.clipping) + " |";
    for (int32_t offset : object.sectionOffsets) out += std::to_string(offset) + ",";
    for (const auto& effect : object.effects) {
      out += " " + System::wideToUtf8(effect->name) + (effect->disable ? "(off)" : "") + ":";
      for (const Effect::EffectItem* item : effect->items) out += item->toString() + ";";
    }
    return out;
  }
  // An image with two sections, clipping, a moved X and a disabled blur.
  std::shared_ptr<Edit::Object> sample() {
    // Layer 0, frames 10 to 109; the section added at 40 gives the frame key "10,40,109".
    auto object = add(names::kImage, 0, 10, 109);
    object->addSection(40, nullptr);
    object->clipping = true;
    kvtest::number(*object->effects[0], L"X").setValueAt(12.5, 1);
    // The blur becomes the third effect, which a later test reads as effects[2].
    object->addEffect(names::kBlur, nullptr)->disable = true;
    return object;
  }

  // A member, built after both bases, so it is installed for the whole test body.
  BoxPrompt prompt;
};

TEST_F(EffectAliasTest, ObjectAndEffectAliasesAreWrittenAndReadBack) {
  const auto object = sample();
  DialogInput::whenShown(enter(L"ひな形", L"自作"));
  // true writes the frames key, false leaves it out.
  ASSERT_TRUE(Component::EffectAlias::createObjectAlias(*object, true));
  const std::string text = aliasFile("ひな形.object");
  EXPECT_EQ(text.substr(0, 30), "[Object]\r\nframe=10,40,109\r\ncli");
  Effect::AliasDefine* objectAlias = alias(L"ひな形", Effect::AliasDefine::kObject);
  ASSERT_NE(objectAlias, nullptr);
  EXPECT_EQ(objectAlias->label, L"自作");
  // Places the alias on layer 3 at frame 500.
  objectAlias->createObject(3, 500);
  ASSERT_EQ(scene().getSceneLayer(3).objects.size(), 1u);
  const auto& copy = *scene().getSceneLayer(3).objects[0];
  EXPECT_EQ(copy.start, 500);
  EXPECT_EQ(shape(copy), shape(*object));

  // Without frames: no "frame" key; the copy takes the default length.
  DialogInput::whenShown(enter(L"全体", L""));
  ASSERT_TRUE(Component::EffectAlias::createObjectAlias(*object, false));
  EXPECT_EQ(aliasFile("全体.object").find("frame="), std::string::npos);

  // The effect form: the one effect, which the alias adds to another object with its values.
  const auto blur = object->effects[2];
  kvtest::number(*blur, L"Y").setValueAt(-3, 0);
  DialogInput::whenShown(enter(L"ぼかし弱", L"フィルタ"));
  ASSERT_TRUE(Component::EffectAlias::createEffectAlias(*blur));
  const std::string effectHead = "[Effect.0]\r\neffect.name=ぼかし\r\neffect.disable=1\r\n";
  EXPECT_EQ(aliasFile("ぼかし弱.effect").substr(0, effectHead.size()), effectHead);
  Effect::AliasDefine* effectAlias = alias(L"ぼかし弱", Effect::AliasDefine::kEffect);
  ASSERT_NE(effectAlias, nullptr);
  EXPECT_EQ(effectAlias->label, L"フィルタ");
  const auto other = add(names::kFigure, 1, 0, 50);
  // The figure starts with two effects; the alias adds the blur as a third.
  effectAlias->setEffect(nullptr, other, false);
  ASSERT_EQ(other->effects.size(), 3u);
  // Compares from the blur's name to the end, so the blur and its item values must match the
  // source.
  EXPECT_EQ(shape(*other).substr(shape(*other).find(" ぼかし")), shape(*object).substr(shape(*object).find(" ぼかし")));
  // No message box appeared during any of these creations.
  EXPECT_TRUE(prompt.texts.empty());
}

// The setting window's whole-object alias of an object with every flag at its default holds an [Object] section
// without keys: it is still an object alias, and placing it from the menu makes the object.
TEST_F(EffectAliasTest, AWholeObjectAliasOfAPlainObjectPlacesThatObject) {
  const auto plain = add(names::kImage, 0, 10, 109);
  kvtest::number(*plain->effects[0], L"X").setValueAt(-4, 0);
  DialogInput::whenShown(enter(L"そのまま", L""));
  ASSERT_TRUE(Component::EffectAlias::createObjectAlias(*plain, false));
  // The [Object] section has no keys and is followed directly by [Object.0].
  EXPECT_EQ(aliasFile("そのまま.object").substr(0, 20), "[Object]\r\n[Object.0]");
  Effect::AliasDefine* made = alias(L"そのまま", Effect::AliasDefine::kObject);
  ASSERT_NE(made, nullptr);
  made->createObject(2, 300);
  ASSERT_EQ(scene().getSceneLayer(2).objects.size(), 1u);
  const auto& copy = *scene().getSceneLayer(2).objects[0];
  EXPECT_EQ(copy.start, 300);
  EXPECT_EQ(copy.end, 300 + 800000 / scene().zoom.value);  // no frames: the default length
  EXPECT_TRUE(copy.camera);
  EXPECT_FALSE(copy.clipping);
  // Compares from '|' onward, leaving out length and clipping.
  EXPECT_EQ(shape(copy).substr(shape(copy).find('|')), shape(*plain).substr(shape(*plain).find('|')));
}

TEST_F(EffectAliasTest, AnOverwriteAsksFirstAndDecliningReturnsToTheDialogWithTheTexts) {
  const auto object = sample();
  kvtest::writeFile(System::wideToUtf8(System::FileName::getExpandedPath(L"%Alias%/x.object")), "[Object]\r\n");
  registry->clearAliases();
  registry->registerAlias(L"object", Effect::AliasDefine::kObject);
  std::wstring shownAgain;
  // The first overwrite question is declined, which reopens the dialog; the second is accepted.
  prompt.answers = {Platform::ModalPrompt::AnswerCancel, Platform::ModalPrompt::AnswerOk};
  // The reopened dialog's script records the texts it finds already filled in, then confirms them.
  prompt.nextDialog.push_back([&](Platform::DialogWindow& dialog) {
    AliasFields fields(dialog);
    shownAgain = fields.name->text() + L"|" + fields.label->text();
    DialogInput::click(*fields.ok);
  });
  DialogInput::whenShown(enter(L"x", L"再"));
  ASSERT_TRUE(Component::EffectAlias::createObjectAlias(*object, true));
  // The overwrite question is asked once for each confirmation of the name x.
  ASSERT_EQ(prompt.texts.size(), 2u);
  EXPECT_EQ(prompt.texts[0], L"同名のエイリアスが存在しています\n上書きしますか？");
  EXPECT_EQ(shownAgain, L"x|再");
  EXPECT_NE(aliasFile("x.object").find("frame=10,40,109"), std::string::npos);
  int entries = 0;
  // Overwriting replaces the registry entry rather than adding a second one named x.
  for (const auto& entry : registry->getAliases()) entries += entry->name == L"x";
  EXPECT_EQ(entries, 1);
  EXPECT_EQ(alias(L"x", Effect::AliasDefine::kObject)->label, L"再");
}

TEST_F(EffectAliasTest, RefusedNamesKeepTheDialogOpenAndACancelWritesNothing) {
  const auto object = sample();
  const std::size_t before = registry->getAliases().size();
  std::vector<std::wstring> tips;
  DialogInput::whenShown([&](Platform::DialogWindow& dialog) {
    AliasFields fields(dialog);
    // An empty name and names holding a dot, backslash or tab are refused; "ok" is then refused
    // because of the comma in its label.
    for (const wchar_t* name : {L"", L"a.b", L"a\\b", L"../x", L"a\tb", L"ok"}) {
      fields.name->setText(name);
      fields.label->setText(std::wstring(name) == L"ok" ? L"a,b" : L"");
      DialogInput::click(*fields.ok);
      tips.push_back(Window::ToolTips::text());
    }
    // After every refusal the same dialog is still the active one.
    EXPECT_EQ(DialogInput::active(), &dialog);
    // Escape cancels the dialog, so the create call returns false.
    DialogInput::key(dialog, Platform::VirtualKey::Escape);
  });
  EXPECT_FALSE(Component::EffectAlias::createObjectAlias(*object, true));
  const std::wstring refused = L"使用できない文字が含まれています   \\ / :*? \"'<>|%=,.";
  EXPECT_EQ(tips, (std::vector<std::wstring>{L"必須項目です", refused, refused, refused, refused, refused}));
  EXPECT_TRUE(System::FileName::findFiles(L"%Alias%/*.*").empty());
  EXPECT_EQ(registry->getAliases().size(), before);
}

TEST_F(EffectAliasTest, AFailedWriteKeepsTheOldAliasWholeAndRegistersNothingNew) {
  const auto object = add(names::kImage, 0, 0, 99);
  object->addEffect(names::kFragile, nullptr);
  kvtest::writeFile(System::wideToUtf8(System::FileName::getExpandedPath(L"%Alias%/x.object")), "[Object]\r\nold\r\n");
  // The failing flag makes the fragile effect break the write.
  kvtest::Fragile::failing = true;
  DialogInput::whenShown(enter(L"x", L""));
  EXPECT_FALSE(Component::EffectAlias::createObjectAlias(*object, true));
  DialogInput::whenShown(enter(L"y", L""));
  EXPECT_FALSE(Component::EffectAlias::createObjectAlias(*object, true));
  // The overwrite question for x comes first, then one failure box for each attempt.
  EXPECT_EQ(prompt.texts, (std::vector<std::wstring>{L"同名のエイリアスが存在しています\n上書きしますか？",
                                                     L"エイリアスの保存に失敗しました", L"エイリアスの保存に失敗しました"}));
  // The failed overwrite leaves the old file's text exactly as it was.
  EXPECT_EQ(aliasFile("x.object"), "[Object]\r\nold\r\n");
  // Only the old file remains: the failed write of y left no file behind.
  EXPECT_EQ(System::FileName::findFiles(L"%Alias%/*.*").size(), 1u);
  EXPECT_EQ(alias(L"y", Effect::AliasDefine::kObject), nullptr);
}

}  // namespace
