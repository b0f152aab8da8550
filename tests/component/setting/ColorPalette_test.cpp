/*
 * Tests for the palette grid in the effect colour setting window: mapping points to the 8 by 8
 * cells, clicks that apply a cell's colour, hover tooltips, the cell menu, switching and creating
 * palettes, preset names, failed saves and malformed palette files. The fixture captures error
 * reports, then builds and shows a fresh window before each test. The helpers turn a cell index
 * into its centre point and drive the window through the simulated input and the prompt stub.
 * Palettes are written as files and reloaded through the manager before the control is pointed at
 * one.
 */
#include <gtest/gtest.h>

#include <csignal>
#include <memory>
#include <string>
#include <sys/resource.h>

#include "component/setting/color/EffectColorPaletteControl.h"
#include "component/setting/color/EffectColorSettingComponent.h"
#include "component/setting/SettingWindowTest.h"
#include "effect/preset/PaletteDefine.h"
#include "effect/preset/PaletteManager.h"
#include "platform/qt/DialogControl.h"
#include "platform/qt/DialogInput.h"
#include "platform/qt/DialogWindow.h"
#include "platform/qt/VirtualKey.h"
#include "support/TestEnv.h"
#include "system/ErrorReport.h"
#include "system/Text.h"
#include "window/ToolTips.h"
#include "window/dialog/DialogTemplate.h"

using Component::EffectColorSettingComponent;
using Kind = Platform::DialogControl::Kind;
using Key = Platform::VirtualKey;


namespace {

// Collects every error text reported through ErrorReport; SetUp clears it, so each test sees only
// its own reports.
std::vector<std::wstring> shownErrors;
void captureError(const std::wstring& text) { shownErrors.push_back(text); }

// The path the manager reads for a palette name, as UTF-8 for the test file helpers.
std::string paletteFile(const std::wstring& name) {
  return System::wideToUtf8(Effect::PaletteDefine::getFilePath(name));
}

// Writes done while the process may not grow a file beyond a few bytes fail part way, as on a full disk.
class WriteLimit {
 public:
  // Saves the current limit and ignores SIGXFSZ, so a write past the limit fails instead of
  // killing the process. Only the soft limit is lowered to 64 bytes, which lets the destructor
  // raise it back.
  WriteLimit() {
    getrlimit(RLIMIT_FSIZE, &saved_);
    previous_ = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved_;
    small.rlim_cur = 64;
    setrlimit(RLIMIT_FSIZE, &small);
  }
  // Restores the limit first and the old handler after it.
  ~WriteLimit() {
    setrlimit(RLIMIT_FSIZE, &saved_);
    std::signal(SIGXFSZ, previous_);
  }

 private:
  rlimit saved_{};
  void (*previous_)(int) = nullptr;
};

class ColorPaletteTest : public kvtest::SettingWindowFixture {
 protected:
  // The capture is installed before the window is built, so reports raised while building or
  // showing it are recorded too.
  void SetUp() override {
    SettingWindowFixture::SetUp();
    shownErrors.clear();
    System::ErrorReport::install(nullptr, &captureError);
    window = std::make_unique<EffectColorSettingComponent>();
    show(*window);
  }
  // The window goes first, while the capture and fixture are still in place for anything it
  // reports on destruction.
  void TearDown() override {
    window.reset();
    System::ErrorReport::install(nullptr, nullptr);
    SettingWindowFixture::TearDown();
  }

  Component::EffectColorPaletteControl& palette() { return *window->palette; }
  Effect::PaletteManager& manager() { return registry().paletteManager; }
  // The centre of a cell in client pixels.
  void cellPoint(int index, int& x, int& y) {
    // Index 9 is column 1, row 1; with a width of 160 and left 0, x = 0 + 1 * 160 / 8 + 160 / 16 =
    // 30, the middle of that column.
    const Window::Rect& r = palette().fullRect;
    x = r.left + (index % 8) * r.width / 8 + r.width / 16;
    y = r.top + (index / 8) * r.height / 8 + r.height / 16;
  }
  void hoverCell(int index) {
    int x, y;
    cellPoint(index, x, y);
    input->move(x, y);
  }
  // Opens the cell menu of a cell and chooses an entry by its caption (none: the menu closes).
  void cellMenu(int index, const std::wstring& choice) {
    int x, y;
    cellPoint(index, x, y);
    input->move(x - 1, y);  // the closing menu took the hover away
    input->move(x, y);
    // The chooser stays on the prompt stub after this call, so later menus get the same answer
    // unless a test resets it.
    prompt.chooseMenuItem = [choice](Platform::NativeMenu& menu) { return kvtest::menuItemId(menu, choice); };
    // A right press and release over the cell is what opens the cell menu.
    input->press(x, y, Platform::WindowInput::Right);
    input->release(x, y, Platform::WindowInput::Right);
  }
  // Two palettes "a" and "b", red and blue cells, "b" cell 9 named "sky"; "a" shown.
  void twoPalettes() {
    std::string a, b;
    // Each file has 64 lines of "index=rrggbb" ending in CRLF; a name follows a bar, so "b" gets
    // the line "9=0000ff|sky".
    for (int i = 0; i < 64; ++i) {
      a += std::to_string(i) + "=ff0000\r\n";
      b += std::to_string(i) + "=0000ff" + (i == 9 ? "|sky" : "") + "\r\n";
    }
    kvtest::writeFile(paletteFile(L"a"), a);
    kvtest::writeFile(paletteFile(L"b"), b);
    // Reloading lets the manager see both files before setPalette looks "a" up.
    manager().loadPalettes();
    palette().setPalette(L"a");
  }
  // Compares colours as 8-bit triples rather than floats.
  static System::ColorRGB24 bytes(const System::ColorRGBA& c) { return System::toRGB24(c.r, c.g, c.b); }

  std::unique_ptr<EffectColorSettingComponent> window;
};

}  // namespace

// Points on the far edge or outside clamp to the nearest cell, so both (width, height) and (-5,
// -5) still give a cell.
TEST_F(ColorPaletteTest, CellsMapToTheGridWithTheFarEdgesInTheLastRowAndColumn) {
  const Window::Rect& r = palette().fullRect;
  ASSERT_GT(r.width, 15);
  struct Case {
    int x, y, cell;
  } cases[] = {
      {0, 0, 0}, {r.width - 1, 0, 7}, {0, r.height - 1, 56}, {r.width - 1, r.height - 1, 63},
      {r.width, r.height, 63},  // on the far edge
      {-5, -5, 0},              {r.width / 8 + 1, r.height / 8 + 1, 9},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
    EXPECT_EQ(palette().cellAt(c.x, c.y), c.cell);
  }
}

TEST_F(ColorPaletteTest, AClickTakesTheCellsColourAsOneStepAndTheHoverTellsAboutTheCell) {
  auto figure = add(kvtest::names::kFigure, 0);
  edit().setFocusObject(figure);
  ASSERT_TRUE(window->target);
  // The click must add exactly one undo step.
  const int32_t before = undoSteps();
  hoverCell(8);  // the default palette's red row starts with the preset "red"
  palette().procMouseHover();
  EXPECT_EQ(Window::ToolTips::text(), L"プリセット名 : red\nパレット : default\nR : 255\nG : 0\nB : 0");
  int x, y;
  cellPoint(8, x, y);
  input->press(x, y);
  input->release(x, y);
  EXPECT_EQ(bytes(window->color), (System::ColorRGB24{255, 0, 0}));
  const auto& item = first<kvtest::FigureObject>(figure).color;
  EXPECT_EQ(item.red, 255);
  EXPECT_EQ(undoSteps(), before + 1);
  hoverCell(9);
  palette().procMouseHover();
  // rfind with position 0 is a prefix check: the tooltip starts with the palette line, so cell 9
  // has no preset name.
  EXPECT_EQ(Window::ToolTips::text().rfind(L"パレット : default\n", 0), 0u);  // no preset name line
}

TEST_F(ColorPaletteTest, TheCellMenuStoresCopiesPastesAndUnnamesAndSavesThePalette) {
  twoPalettes();
  // Green as 0..1 floats; registering it stores 00ff00 in cell 3 and writes the palette file at
  // once.
  window->setColor({0, 1, 0, 1});
  cellMenu(3, L"現在の色を登録");
  EXPECT_EQ(bytes(palette().palette->colors[3].color), (System::ColorRGB24{0, 255, 0}));
  EXPECT_NE(kvtest::readFile(paletteFile(L"a")).find("3=00ff00\r\n"), std::string::npos);
  EXPECT_FALSE(palette().menuOpen);
  EXPECT_EQ(palette().hoverIndex, -1);  // the hover goes when the menu closes

  // Copy in "a", paste in "b": the buffer belongs to the window.
  cellMenu(3, L"コピー");
  // Switching palettes keeps the copied colour, because the buffer belongs to the window and not
  // to the palette.
  palette().setPalette(L"b");
  cellMenu(0, L"貼り付け");
  EXPECT_EQ(bytes(palette().palette->colors[0].color), (System::ColorRGB24{0, 255, 0}));
  EXPECT_NE(kvtest::readFile(paletteFile(L"b")).find("0=00ff00\r\n"), std::string::npos);

  // Unnaming is greyed for a cell without a name; a named cell loses its name and its preset colour.
  cellMenu(1, L"");
  EXPECT_EQ(prompt.menus.back(), (std::vector<std::string>{"現在の色を登録", "-", "コピー", "貼り付け", "-",
                                                           "プリセット名を設定", "プリセット名を解除 [grey]"}));
  // "sky" is registered as a preset because it names cell 9 of "b"; unnaming the cell must also
  // remove it from the registry.
  ASSERT_EQ(manager().presetColors.count(L"sky"), 1u);
  cellMenu(9, L"プリセット名を解除");
  EXPECT_TRUE(palette().palette->colors[9].name.empty());
  EXPECT_EQ(manager().presetColors.count(L"sky"), 0u);
  EXPECT_EQ(kvtest::readFile(paletteFile(L"b")).find("|sky"), std::string::npos);
}

TEST_F(ColorPaletteTest, APasteStartsBlackAndAMenuOffTheCellsIsTheWindowMenu) {
  twoPalettes();
  cellMenu(5, L"貼り付け");
  EXPECT_EQ(bytes(palette().palette->colors[5].color), (System::ColorRGB24{0, 0, 0}));
  // With no hovered cell the point is treated as off the grid, so the window's own menu opens.
  palette().hoverIndex = -1;
  prompt.chooseMenuItem = nullptr;
  palette().procContextMenu(1, 1);
  ASSERT_FALSE(prompt.menus.empty());
  EXPECT_EQ(prompt.menus.back().front(), "オプション >");
}

TEST_F(ColorPaletteTest, ThePaletteMenuSwitchesAndRemembersThePalette) {
  twoPalettes();
  prompt.chooseMenuItem = [](Platform::NativeMenu& menu) { return kvtest::menuItemId(menu, L"b"); };
  palette().selectPalette();
  // Palettes are listed by name with the shown one checked, followed by a separator and the create
  // entry.
  EXPECT_EQ(prompt.menus.back(), (std::vector<std::string>{"a [checked]", "b", "default", "-", "新しいパレットを作成"}));
  EXPECT_EQ(palette().palette->name, L"b");
  EXPECT_EQ(window->selectedPalette, L"b");

  // A remembered palette whose file went shows the first palette and rewrites the setting.
  System::File::removeFile(System::utf8ToWide(paletteFile(L"b")));
  manager().loadPalettes();
  palette().setPalette(window->selectedPalette);
  EXPECT_EQ(palette().palette->name, L"a");
  EXPECT_EQ(window->selectedPalette, L"a");
}

TEST_F(ColorPaletteTest, ANewPaletteCopiesTheColoursWithoutNamesAndAnOverwriteAsksFirst) {
  twoPalettes();
  palette().setPalette(L"b");
  // The hook must be set before createPalette, because the name dialog is shown and answered
  // during that call.
  auto create = [&](const std::wstring& name) {
    Platform::DialogInput::whenShown([name](Platform::DialogWindow& dialog) {
      for (const auto& control : dialog.controls())
        if (control->kind() == Kind::Edit) control->setText(name);
      Platform::DialogInput::key(dialog, Key::Return);
    });
    palette().createPalette();
  };
  create(L"c");
  ASSERT_NE(manager().findPalette(L"c"), nullptr);
  EXPECT_EQ(palette().palette->name, L"c");
  EXPECT_EQ(bytes(palette().palette->colors[9].color), (System::ColorRGB24{0, 0, 255}));
  EXPECT_TRUE(palette().palette->colors[9].name.empty());
  // Names are not copied into the new palette, so "sky" still comes from "b".
  EXPECT_EQ(manager().presetColors.count(L"sky"), 1u);  // still b's
  EXPECT_EQ(kvtest::readFile(paletteFile(L"c")).find('|'), std::string::npos);

  // "a" exists: declined, nothing changes.
  prompt.answers.push_back(Platform::ModalPrompt::AnswerCancel);
  create(L"a");
  EXPECT_EQ(prompt.shown.back().text, L"同名のパレットが存在しています\n上書きしますか？");
  EXPECT_EQ(palette().palette->name, L"c");
  EXPECT_EQ(bytes(manager().findPalette(L"a")->colors[0].color), (System::ColorRGB24{255, 0, 0}));
  // Accepted: "a" now holds c's colours.
  create(L"a");
  EXPECT_EQ(bytes(manager().findPalette(L"a")->colors[0].color), (System::ColorRGB24{0, 0, 255}));
}

TEST_F(ColorPaletteTest, APresetNameHeldElsewhereMovesAfterConfirmation) {
  twoPalettes();
  const auto b = manager().findPalette(L"b");
  // Fills both the name and the label, then clicks OK.
  auto name = [&](const std::wstring& text, const std::wstring& label) {
    Platform::DialogInput::whenShown([text, label](Platform::DialogWindow& dialog) {
      for (const auto& control : dialog.controls()) {
        if (control->kind() == Kind::Edit) control->setText(text);
        if (control->kind() == Kind::ComboBox) control->setText(label);
      }
      for (const auto& control : dialog.controls())
        if (control->id() == Dialog::DialogTemplate::kOkId) Platform::DialogInput::click(*control);
    });
  };
  // Entry 5 of "a" takes "sky" from entry 9 of "b": asked first, then b loses it and is saved.
  name(L"sky", L"空");
  prompt.answers.push_back(Platform::ModalPrompt::AnswerOk);
  palette().editPresetName(5);
  EXPECT_EQ(prompt.shown.back().text, L"同名のプリセットが存在しています\n変更しますか？");
  EXPECT_EQ(palette().palette->colors[5].name, L"sky");
  EXPECT_TRUE(b->colors[9].name.empty());
  EXPECT_EQ(kvtest::readFile(paletteFile(L"b")).find("|sky"), std::string::npos);
  EXPECT_NE(kvtest::readFile(paletteFile(L"a")).find("5=ff0000|sky\r\n"), std::string::npos);
  ASSERT_EQ(manager().presetColors.count(L"sky"), 1u);
  EXPECT_EQ(manager().presetColors.at(L"sky")->label, L"空");

  // Its own name again needs no question; a name with a separator is refused by the dialog and changes nothing.
  const size_t boxes = prompt.shown.size();
  name(L"sky", L"");
  palette().editPresetName(5);
  EXPECT_EQ(prompt.shown.size(), boxes);
  Platform::DialogInput::whenShown([](Platform::DialogWindow& dialog) {
    for (const auto& control : dialog.controls())
      if (control->kind() == Kind::Edit) control->setText(L"a|b");
    for (const auto& control : dialog.controls())
      if (control->id() == Dialog::DialogTemplate::kOkId) Platform::DialogInput::click(*control);
    Platform::DialogInput::close(dialog);  // refused: the dialog stayed open
  });
  palette().editPresetName(6);
  EXPECT_TRUE(palette().palette->colors[6].name.empty());
}

// Each WriteLimit covers only one action, so the checks can read files freely afterwards.
TEST_F(ColorPaletteTest, APaletteThatCannotBeWrittenIsReportedAndItsFileStaysWhole) {
  twoPalettes();
  const std::string before = kvtest::readFile(paletteFile(L"a"));
  window->setColor({0, 1, 0, 1});
  {
    WriteLimit limit;
    cellMenu(2, L"現在の色を登録");
  }
  EXPECT_EQ(shownErrors, (std::vector<std::wstring>{L"パレットの保存に失敗しました"}));
  // The failed save leaves the earlier contents whole rather than a partly written file.
  EXPECT_EQ(kvtest::readFile(paletteFile(L"a")), before);

  // A new palette that cannot be written is not made and the shown one stays.
  Platform::DialogInput::whenShown([](Platform::DialogWindow& dialog) {
    for (const auto& control : dialog.controls())
      if (control->kind() == Kind::Edit) control->setText(L"d");
    Platform::DialogInput::key(dialog, Key::Return);
  });
  {
    WriteLimit limit;
    palette().createPalette();
  }
  // The second report comes from the failed create.
  EXPECT_EQ(shownErrors.size(), 2u);
  EXPECT_EQ(manager().findPalette(L"d"), nullptr);
  EXPECT_FALSE(System::File::exists(Effect::PaletteDefine::getFilePath(L"d")));
  EXPECT_EQ(palette().palette->name, L"a");
}

TEST_F(ColorPaletteTest, AHostilePaletteFileShowsSixtyFourCells) {
  std::string text;
  for (int i = 0; i < 500; ++i) text += std::to_string(i % 70) + "=" + (i % 3 ? "12zz34" : "a0b0c0") + "|n|x\r\n";
  // An empty key, a bare bar, an index too large for an int and a 100000-character line.
  text += "=\r\n|\r\n9999999999999999999=ffffff\r\n" + std::string(100000, 'x') + "\r\n";
  kvtest::writeFile(paletteFile(L"hostile"), text);
  manager().loadPalettes();
  palette().setPalette(L"hostile");
  ASSERT_EQ(palette().palette->name, L"hostile");
  ASSERT_EQ(palette().palette->colors.size(), 64u);
  EXPECT_EQ(bytes(palette().palette->colors[0].color), (System::ColorRGB24{0xa0, 0xb0, 0xc0}));
  // Painting and the tooltip for the last cell must still work on the parsed result.
  palette().procPaint();
  hoverCell(63);
  palette().procMouseHover();
  EXPECT_FALSE(Window::ToolTips::text().empty());
}
