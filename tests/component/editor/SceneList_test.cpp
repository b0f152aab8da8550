/*
 * Tests the scene list window with simulated mouse and drag input through ComponentFixture. Each
 * test acquires the SceneListComponent service, lays out the windows, names scenes 1 to 3 and
 * announces scene 0. Rows are SceneButtonControl items, and the helpers read their scene ids in
 * order, find a point inside a row, and drag a row in 2-pixel steps. The cases cover the pure
 * dragStep rule, switching by click, reordering by drag with scene 0 pinned first, the pressed
 * look and tooltip, dropping exchange files, and the context menus.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "component/editor/ComponentTest.h"
#include "component/editor/SceneButtonControl.h"
#include "component/editor/SceneListComponent.h"
#include "support/TestEnv.h"
#include "window/StyleMetrics.h"
#include "window/ToolTips.h"

namespace {

using Component::SceneButtonControl;
using Component::SceneListComponent;
using Cursor = Window::WindowMouseService::Cursor;

class SceneListTest : public kvtest::ComponentFixture {
 protected:
  void SetUp() override {
    ComponentFixture::SetUp();
    window = &System::Service<SceneListComponent>::acquire();
    // Relayout before any test so that the rows have rects to aim at.
    windows().relayout();
    for (int id : {1, 2, 3}) edit().project.getScene(id)->name = L"Scene" + std::to_wstring(id);
    edit().updateScene(0);
  }
  void TearDown() override {
    System::Service<SceneListComponent>::release();
    ComponentFixture::TearDown();
  }
  // at() throws for a missing row, and the cast assumes every list item is a SceneButtonControl.
  SceneButtonControl& row(size_t i) { return static_cast<SceneButtonControl&>(*window->list.items.at(i)); }
  std::vector<int> ids() {
    std::vector<int> out;
    for (size_t i = 0; i < window->list.items.size(); ++i) out.push_back(row(i).scene->id);
    return out;
  }
  // Row 0's left edge gives the x used for every row.
  int centreX() { return row(0).fullRect.left + 30; }
  int centreY(size_t i) { return row(i).fullRect.top + Window::StyleMetrics::listItemHeight / 2; }
  // Presses row i and drags it to a point dy pixels below the press, step by step, then releases.
  void drag(size_t i, int dy) {
    const int x = centreX(), y = centreY(i);
    input->press(x, y);
    // The step takes the sign of dy. For dy = 7 the moves land at +2, +4 and +6, and the release
    // at +7. For dy = 0 no move happens, so the drag is a plain click.
    const int step = dy < 0 ? -2 : 2;
    for (int d = step; std::abs(d) <= std::abs(dy); d += step) input->move(x, y + d);
    input->release(x, y + dy);
  }
  int current() { return edit().project.displayScene; }

  SceneListComponent* window = nullptr;
};

TEST_F(SceneListTest, TheDragStepNeedsFourPixelsIntoTheNeighbour) {
  struct Case {
    int d, index, count, h, hp, hn, step;
  };
  const int h = 24;
  // With all three heights 24, the result changes from 0 to 1 between first arguments 28 and 29,
  // and from 0 to -1 between -4 and -5. Index 0 going up, index 2 of 3 going down, a count of 1
  // and a zero offset all give 0. The lower rows show that the limits move with the neighbours'
  // heights.
  const Case cases[] = {
      {h + 4, 1, 3, h, h, h, 0},  {h + 5, 1, 3, h, h, h, 1},    {-4, 1, 3, h, h, h, 0},
      {-5, 1, 3, h, h, h, -1},    {-100, 0, 3, h, h, h, 0},
      {100, 2, 3, h, h, h, 0},    {100, 0, 1, h, h, h, 0},       {0, 1, 3, h, h, h, 0},
      // Rows of other heights.
      {-5, 1, 3, 20, 40, 40, 0},  {-15, 1, 3, 20, 40, 40, -1},  {34, 1, 3, 20, 40, 40, 0},  {35, 1, 3, 20, 40, 40, 1},
      {-5, 1, 3, 40, 20, 20, -1}, {24, 1, 3, 40, 20, 20, 0},    {25, 1, 3, 40, 20, 20, 1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SceneButtonControl::dragStep(c.d, c.index, c.count, c.h, c.hp, c.hn), c.step)
        << "d=" << c.d << " index=" << c.index << " h=" << c.h << "/" << c.hp << "/" << c.hn;
  }
}

TEST_F(SceneListTest, RowsListTheScenesInDisplayOrderAndAClickSwitches) {
  EXPECT_EQ(ids(), (std::vector<int>{0, 1, 2, 3}));
  // After the switch the list is rebuilt, yet it keeps the same order.
  input->click(centreX(), centreY(2));
  EXPECT_EQ(current(), 2);
  EXPECT_EQ(ids(), (std::vector<int>{0, 1, 2, 3}));  // rebuilt after the switch
  EXPECT_EQ(row(2).scene->id, 2);
}

TEST_F(SceneListTest, ADragReordersWithoutSwitchingAndSceneZeroStaysFirst) {
  const int h = Window::StyleMetrics::listItemHeight + 2;
  // A drag of h + 6 moves scene 1 below scene 2 without changing the current scene.
  drag(1, h + 6);
  EXPECT_EQ(ids(), (std::vector<int>{0, 2, 1, 3}));
  EXPECT_EQ(current(), 0);
  // The order is the scenes' own, so it survives a rebuild.
  window->rebuild();
  EXPECT_EQ(ids(), (std::vector<int>{0, 2, 1, 3}));

  // Scene 2 now sits in row 1, and the upward drag would carry it past scene 0.
  drag(1, -(h + 6));  // scene 2 cannot pass scene 0
  EXPECT_EQ(ids(), (std::vector<int>{0, 2, 1, 3}));

  input->press(centreX(), centreY(0));
  // Scene 0's row shows the No cursor as soon as it is pressed, and the long drag that follows
  // leaves the order alone.
  EXPECT_EQ(mouse().windowCursor(), Cursor::No);
  for (int d = 2; d <= 3 * h; d += 2) input->move(centreX(), centreY(0) + d);
  input->release(centreX(), centreY(0) + 3 * h);
  EXPECT_EQ(ids(), (std::vector<int>{0, 2, 1, 3}));
  EXPECT_EQ(current(), 0);
}

TEST_F(SceneListTest, TheCurrentSceneKeepsTheSelectedLookWhilePressed) {
  // A pixel just inside each row's corner: row 1 is idle, while row 0 holds the current scene.
  const uint32_t idle = rgb(row(1).fullRect.left + 1, row(1).fullRect.top + 1);
  const uint32_t chosen = rgb(row(0).fullRect.left + 1, row(0).fullRect.top + 1);
  EXPECT_NE(idle, chosen);
  input->move(centreX(), centreY(0));
  input->press(centreX(), centreY(0));
  EXPECT_EQ(rgb(row(0).fullRect.left + 1, row(0).fullRect.top + 1), chosen);
  input->release(centreX(), centreY(0));
  // Hover is called directly. The tooltip is the scene's own info text.
  row(1).procMouseHover();
  EXPECT_EQ(Window::ToolTips::text(), edit().project.findScene(1)->getInfoText());
}

TEST_F(SceneListTest, ExchangeFilesOfAnyCaseMakeAScene) {
  kvtest::TempDir dir;
  const std::string sto = dir.file("CLIP.STO");
  // The upper-case name checks that the extension is matched whatever its case.
  kvtest::writeFile(sto, "[strata]\r\nwidth=640\r\nheight=360\r\nrate=30\r\nscale=1\r\n");
  const std::string other = dir.file("notes.xyz");
  kvtest::writeFile(other, "text");
  // 40 pixels below the last row's middle.
  const int x = centreX(), y = centreY(3) + 40;
  // A file of an unknown extension is refused, and dragLeave ends that drag before the next one
  // begins.
  EXPECT_FALSE(input->dragFiles({System::utf8ToWide(other)}, x, y));
  input->dragLeave();
  EXPECT_TRUE(input->dragFiles({System::utf8ToWide(sto)}, x, y));
  EXPECT_EQ(Window::ToolTips::text(), L"シーンを作成");
  EXPECT_TRUE(input->dropFiles({System::utf8ToWide(sto)}, x, y));
  // Four rows plus the new scene. The new scene becomes current and takes the file's 640 width.
  EXPECT_EQ(ids().size(), 5u);
  EXPECT_EQ(edit().project.findScene(current())->videoWidth, 640);
}

TEST_F(SceneListTest, TheMenusOfferTheSceneCommands) {
  window->procContextMenu(10, 10);
  // prompt.menus records each shown menu as lines, where "-" is a separator and " [grey]" marks a
  // disabled item.
  EXPECT_EQ(prompt.menus.back()[0], "シーンを新規作成");
  EXPECT_EQ(prompt.menus.back()[1], "-");
  row(0).procContextMenu(5, 5);
  const std::vector<std::string> head(prompt.menus.back().begin(), prompt.menus.back().begin() + 6);
  EXPECT_EQ(head, (std::vector<std::string>{"シーンを新規作成", "シーンを削除 [grey]", "-", "シーン名を変更", "シーンの設定",
                                            "-"}));
  // The row's open flag is cleared once its menu returns.
  EXPECT_FALSE(row(0).menuOpen);
}

}  // namespace
