/*
 * Checks how the dock layout turns each client's placement into a pixel rectangle, and how it
 * repairs, shows, hides and reorders clients. A placement is given as left, top, right and bottom
 * fractions of the layout extent, an area code and a visible flag. Each test registers Client
 * objects, calls windows().relayout() and compares their pixelRect or fractions. Hidden clients
 * end up at (65536, 65536) with no size. The fixture fixes the extent at 1003 x 601 pixels with
 * 5-pixel separators and destroys its clients before the window service.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "window/StyleMetrics.h"
#include "window/WindowClientRenderTarget.h"
#include "window/layout/DockLayout.h"
#include "window/menu/PopupMenu.h"
#include "window/WindowTest.h"

using Lines = std::vector<std::string>;
using Layout = Window::WindowClientLayout;

namespace {

// A docked window that fills itself and takes context menus.
class Client final : public Window::WindowClientRenderTarget {
 public:
  // Context menus are enabled so that a right click opens the placement menu the menu test
  // inspects.
  Client(const char* group, Layout layout) : Window::WindowClientRenderTarget(L"test", group, layout) {
    contextMenuEnabled = true;
  }
  void procPaint() override {
    DrawScope scope(*this, pixelRect.left, pixelRect.top, pixelRect.left + pixelRect.width,
                    pixelRect.top + pixelRect.height, true);
    // Fills the whole client with the text brush so that its area is painted.
    fillRectangle(0, 0, pixelRect.width, pixelRect.height, brushes.text.get());
  }
};

struct Pixels {
  int x, y, width, height;
  bool operator==(const Pixels&) const = default;
};
std::ostream& operator<<(std::ostream& out, const Pixels& p) {
  return out << "(" << p.x << ", " << p.y << ", " << p.width << ", " << p.height << ")";
}
Pixels pixelsOf(const Client& c) { return {c.pixelRect.left, c.pixelRect.top, c.pixelRect.width, c.pixelRect.height}; }

class DockLayoutTest : public kvtest::WindowFixture {
 protected:
  // A layout extent of 1003 x 601 pixels, chosen so that no product of a fraction lies near a whole pixel.
  void SetUp() override {
    kvtest::WindowFixture::SetUp();
    setLayoutExtent(1003, 601);
    ASSERT_EQ(windows().layoutWidth(), 1003);
    ASSERT_EQ(windows().layoutHeight(), 601);
    // The pixel rectangles expected below assume separators 5 pixels wide.
    ASSERT_EQ(Window::StyleMetrics::windowSeparatorSize, 5);
  }
  // The clients go before the window service they are registered with.
  void TearDown() override {
    clients.clear();
    kvtest::WindowFixture::TearDown();
  }
  Client& add(const char* name, Layout layout) {
    clients.push_back(std::make_unique<Client>(name, layout));
    return *clients.back();
  }
  std::vector<std::unique_ptr<Client>> clients;
};

// Area codes in the order of a placement's fifth field: left, right, top, bottom and centre. The
// tests compare area with these numbers.
constexpr int L = 0, R = 1, T = 2, B = 3, C = 4;

}  // namespace

TEST_F(DockLayoutTest, TheBuiltInLayoutTilesTheFiveAreas) {
  // The built-in placements of the editor's windows.
  Client& explorer = add("Window.explorer:1", {0, 0, 0.2f, 0.7f, L, true});
  Client& explorer2 = add("Window.explorer:2", {0, 0, 0.2f, 0.7f, L, false});
  Client& scenes = add("Window.scene.list", {0, 0.7f, 0.2f, 1, L, true});
  Client& objects = add("Window.object.list", {0.8f, 0, 1, 0.3f, R, true});
  Client& setting = add("Window.setting", {0.8f, 0.3f, 1, 0.7f, R, true});
  add("Window.setting.color", {0.8f, 0.7f, 1, 1, R, false});
  Client& preview = add("Window.preview", {0.2f, 0, 0.8f, 0.7f, T, true});
  Client& timeline = add("Window.edit", {0.2f, 0.7f, 0.5f, 1, B, true});
  add("Window.setting.time", {0.5f, 0.7f, 0.8f, 1, B, false});
  add("Window.setting.text", {0.5f, 0.7f, 0.8f, 1, B, false});
  Client& log = add("Window.log", {0, 0.7f, 1, 1, C, false});
  windows().relayout();

  // The right windows keep their 0.3 : 0.4 heights; the timeline spans the bottom between the side strips.
  EXPECT_EQ(pixelsOf(explorer), (Pixels{1, 0, 195, 415}));
  // Scenes start at 415 + 5 = 420, one separator below the explorer, and 420 + 176 = 596 is also
  // where the right and bottom strips end; on the right, 252 + 5 = 257 puts the setting window
  // under the object list.
  EXPECT_EQ(pixelsOf(scenes), (Pixels{1, 420, 195, 176}));
  EXPECT_EQ(pixelsOf(objects), (Pixels{803, 0, 196, 252}));
  EXPECT_EQ(pixelsOf(setting), (Pixels{803, 257, 196, 339}));
  EXPECT_EQ(pixelsOf(preview), (Pixels{201, 0, 597, 415}));
  EXPECT_EQ(pixelsOf(timeline), (Pixels{201, 420, 597, 176}));
  // The two clients created hidden get the off-extent position and no size.
  EXPECT_EQ(pixelsOf(explorer2), (Pixels{65536, 65536, 0, 0}));
  EXPECT_EQ(pixelsOf(log), (Pixels{65536, 65536, 0, 0}));
}

TEST_F(DockLayoutTest, AnAreaAloneTakesTheWholeExtent) {
  struct Case {
    const char* group;
    Layout layout;
  };
  // Each case's client is a loop local destroyed at the end of its iteration, so every case is
  // laid out alone; whatever its area or fractions, even with no extent, it fills 998 x 596 from
  // (1, 0).
  for (const Case& c : {Case{"Window.test.centre", {0, 0.7f, 1, 1, C, true}},
                        Case{"Window.test.narrowLeft", {0.9f, 0, 0.95f, 1, L, true}},
                        Case{"Window.test.noExtent", {0.5f, 0.5f, 0.5f, 0.5f, B, true}}}) {
    Client window(c.group, c.layout);
    windows().relayout();
    EXPECT_EQ(pixelsOf(window), (Pixels{1, 0, 998, 596})) << c.group;
  }
}

TEST_F(DockLayoutTest, ShowingAHiddenWindowInAnEmptyAreaGivesItABandOfItsWidth) {
  Client& centre = add("Window.test.centre", {0, 0, 1, 1, C, true});
  Client& right = add("Window.test.right", {0.75f, 0, 1, 1, R, true});
  Client& explorer = add("Window.test.explorer", {0, 0, 0.2f, 0.7f, L, false});
  windows().relayout();
  // Showing the explorer in the empty left area gives it its stored 0.2 width at full height. The
  // other clients are squeezed into the remaining 0.8, e.g. the centre's right edge becomes 0.2 +
  // 0.8 * 0.8 = 0.84.
  explorer.toggleVisible();
  EXPECT_NEAR(explorer.right, 0.2f, 1e-6);
  EXPECT_NEAR(centre.left, 0.2f, 1e-6);
  EXPECT_NEAR(centre.right, 0.2f + 0.8f * 0.8f, 1e-6);  // compressed toward the right by 1 - 0.2
  EXPECT_NEAR(right.left, centre.right, 1e-6);
  EXPECT_EQ(explorer.top, 0.0f);
  EXPECT_EQ(explorer.bottom, 1.0f);
  // Toggling again hides the explorer, and the centre gets its left edge back at 0.
  explorer.toggleVisible();
  EXPECT_TRUE(explorer.isHidden());
  EXPECT_EQ(pixelsOf(explorer).x, 65536);
  EXPECT_EQ(centre.left, 0.0f);
}

TEST_F(DockLayoutTest, BrokenStoredPlacementsAreRepaired) {
  // As a hand-edited korvane2.ini can leave them.
  Client& negative = add("Window.test.negative", {-0.5f, -1, 0.3f, 3, L, true});
  Client& reversed = add("Window.test.reversed", {0.9f, 0.8f, 0.1f, 0.2f, R, true});
  Client& noNumber = add("Window.test.nan", {std::nanf(""), 0, 1, std::nanf(""), T, true});
  // 9 is none of the five area codes.
  Client& noArea = add("Window.test.area", {0.2f, 0.2f, 0.8f, 0.8f, 9, true});
  Client& past = add("Window.test.past", {1.5f, 1.5f, 2, 2, B, true});
  windows().relayout();
  // Every fraction must be clamped into 0..1 and every rectangle must stay inside the 1003 x 601
  // extent, whatever the input was.
  for (const Client* c : {&negative, &reversed, &noNumber, &noArea, &past}) {
    for (float f : {c->left, c->top, c->right, c->bottom}) {
      EXPECT_GE(f, 0.0f) << c->caption;
      EXPECT_LE(f, 1.0f);
    }
    EXPECT_GE(c->pixelRect.width, 0);
    EXPECT_GE(c->pixelRect.height, 0);
    EXPECT_LE(c->pixelRect.left + c->pixelRect.width, 1003);
    EXPECT_LE(c->pixelRect.top + c->pixelRect.height, 601);
  }
  // An unknown area falls back to the centre, where the client gets a visible width.
  EXPECT_EQ(noArea.area, C);
  EXPECT_GT(noArea.pixelRect.width, 0);
}

TEST_F(DockLayoutTest, ThePlacementMenuMovesAndClosesTheWindow) {
  Client& upper = add("Window.test.upper", {0, 0, 0.3f, 0.5f, L, true});
  Client& lower = add("Window.test.lower", {0, 0.5f, 0.3f, 1, L, true});
  add("Window.test.centre", {0.3f, 0, 1, 1, C, true});
  windows().relayout();

  // Sets how the scripted prompt answers the next popup menu (a null choice picks nothing, id 0).
  // It then right-clicks 10 pixels inside the client and returns the menu as recorded lines.
  auto menuOf = [&](Client& client, const wchar_t* choice) {
    prompt.chooseMenuItem = [choice](Platform::NativeMenu& menu) {
      return choice ? kvtest::menuItemId(menu, choice) : 0;
    };
    input->click(client.pixelRect.left + 10, client.pixelRect.top + 10, Platform::WindowInput::Right);
    return prompt.menus.back();
  };
  // Submenu lines are indented two spaces per level and carry [checked], [radio] and [grey] marks;
  // for the first window of its area, the first two entries of the nested submenu are grey.
  EXPECT_EQ(menuOf(upper, nullptr), (Lines{"ウィンドウ配置 >", "  左側エリア [checked] [radio]", "  右側エリア [radio]",
                                            "  上側エリア [radio]", "  下側エリア [radio]", "  中央エリア [radio]",
                                            "  -", "  ウィンドウの移動 >", "    先頭に移動 [grey]", "    上に移動 [grey]",
                                            "    下に移動", "    最後に移動", "  -", "  ウィンドウを閉じる"}));

  menuOf(upper, L"ウィンドウ配置/ウィンドウの移動/下に移動");
  // After the move, upper lies below lower and keeps its 0.5 height.
  EXPECT_GT(upper.top, lower.top);
  EXPECT_NEAR(upper.bottom - upper.top, 0.5f, 1e-6);

  menuOf(lower, L"ウィンドウ配置/右側エリア");
  EXPECT_EQ(lower.area, R);
  EXPECT_EQ(lower.right, 1.0f);
  // Moving lower to the right area leaves upper alone on the left, so it fills that area from the
  // top.
  EXPECT_EQ(upper.top, 0.0f);  // alone in the left area now

  menuOf(upper, L"ウィンドウ配置/ウィンドウを閉じる");
  EXPECT_TRUE(upper.isHidden());
  // A hidden window's menu has no moves.
  Window::PopupMenu popup;
  upper.appendWindowMenu(popup);
  // Seven lines, against the fourteen listed above for a visible window.
  EXPECT_EQ(kvtest::menuLines(*popup.menu).size(), 7u);
}

TEST_F(DockLayoutTest, MovingToTheFirstOrLastPlaceKeepsTheWindowsSize) {
  Client& x = add("Window.test.x", {0, 0.6f, 0.3f, 1, B, true});
  Client& y = add("Window.test.y", {0.3f, 0.6f, 0.5f, 1, B, true});
  Client& z = add("Window.test.z", {0.5f, 0.6f, 1, 1, B, true});
  windows().relayout();
  auto order = [&] {
    std::string names;
    // Lists the bottom area's clients in their order and maps each to its letter.
    for (const Window::WindowClient* c : Window::DockLayout::getAreaClientsInOrder(windows().clients(), B))
      names += c == &x ? "x" : c == &y ? "y" : "z";
    return names;
  };
  Window::DockLayout::moveToFirst(windows().clients(), z);
  EXPECT_EQ(order(), "zxy");
  // Moving to the first place changes only the order; z keeps its 0.5 width, and moving it back
  // last puts x again at 0..0.3.
  EXPECT_NEAR(z.right - z.left, 0.5f, 1e-6);
  Window::DockLayout::moveToLast(windows().clients(), z);
  EXPECT_EQ(order(), "xyz");
  EXPECT_NEAR(x.right, 0.3f, 1e-6);
  Window::DockLayout::moveBy(windows().clients(), x, -1);  // already first: nothing
  EXPECT_EQ(order(), "xyz");
}
