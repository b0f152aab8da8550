/*
 * Draws one palette of the manager as an 8 x 8 grid and turns mouse input into colour edits. Mouse
 * moves set hoverIndex through cellAt, a hover shows a tooltip and a left click passes the hovered
 * cell's colour to the window. The context menu edits the hovered cell. Edits write into the
 * shared palette object, then savePalette saves the file and rebuilds the preset colours inside an
 * update section. Each handler that reads a cell first checks that a palette is shown and that
 * hoverIndex lies inside its colour list. menuOpen keeps the hover frame while the cell menu is
 * up.
 */
#include "component/setting/color/EffectColorPaletteControl.h"

#include <algorithm>
#include <cmath>

#include "component/setting/color/EffectColorSettingComponent.h"
#include "effect/EffectService.h"
#include "effect/preset/PaletteDefine.h"
#include "effect/preset/PaletteManager.h"
#include "platform/qt/DrawBrush.h"
#include "system/Color.h"
#include "system/File.h"
#include "system/Format.h"
#include "system/Log.h"
#include "system/TranslateService.h"
#include "window/MessageBoxes.h"
#include "window/StyleBrushSet.h"
#include "window/ToolTips.h"
#include "window/WindowMouseService.h"
#include "window/control/ControlResource.h"
#include "window/control/ControlText.h"
#include "window/control/PaintScope.h"
#include "window/dialog/DialogItemNameText.h"
#include "window/dialog/InputNameDialog.h"
#include "window/dialog/InputNameLabelDialog.h"
#include "window/menu/PopupMenu.h"

namespace Component {
namespace {

using Translate::TranslateService;

// Translates a text in the message category; used for the tooltip's captions.
std::wstring message(const wchar_t* text) { return TranslateService::translate(TranslateService::Kind::Message, text); }

}  // namespace

EffectColorPaletteControl::EffectColorPaletteControl(Window::ControlArea& area, EffectColorSettingComponent& window)
    : WindowControlRenderTarget(area, 0, 0, 1, 1), window(window) {
  contextMenuEnabled = true;
  rightButtonEnabled = true;
}

EffectColorPaletteControl::~EffectColorPaletteControl() = default;

Effect::PaletteManager& EffectColorPaletteControl::manager() { return effects_->paletteManager; }

void EffectColorPaletteControl::setPalette(const std::wstring& name) {
  // An unknown name falls back to the first listed palette. With no palettes at all, palette stays
  // null, so painting, clicks and the cell menu do nothing.
  std::shared_ptr<Effect::Palette> found = manager().findPalette(name);
  if (!found) {
    const std::vector<std::shared_ptr<Effect::Palette>> list = manager().getPaletteList();
    if (!list.empty()) found = list.front();
  }
  palette = found;
  // Keeps the window's stored palette name, a saved setting, equal to the palette shown.
  window.selectedPalette = palette ? palette->name : std::wstring();
}

int EffectColorPaletteControl::cellAt(int x, int y) const {
  // A zero size is raised to 1 so the divisions below never divide by zero.
  const int w = std::max(fullRect.width, 1), h = std::max(fullRect.height, 1);
  // Example: width 160 and x 45 give 45*8/160 = 2. A point left of or beyond the edge clamps to 0
  // or 7. Rows use the height the same way, so the result is row*8+column, in 0..63.
  const int column = std::clamp(x * kColumns / w, 0, kColumns - 1);
  const int row = std::clamp(y * kColumns / h, 0, kColumns - 1);
  return row * kColumns + column;
}

void EffectColorPaletteControl::procMouseMove(int x, int y) {
  const int index = cellAt(x, y);
  // Repaints only when the pointer moves into another cell.
  if (index == hoverIndex) return;
  hoverIndex = index;
  procPaint();
  trackMouseEvent();
}

void EffectColorPaletteControl::procMouseLeave() {
  // While the cell menu is open, the hovered cell stays framed. The menu's close callback clears
  // menuOpen and then calls this again.
  if (menuOpen) return;
  hoverIndex = -1;
  procPaint();
}

void EffectColorPaletteControl::procMouseHover() {
  // Cells past the palette's colour count show no tooltip.
  if (!palette || hoverIndex < 0 || static_cast<size_t>(hoverIndex) >= palette->colors.size()) return;
  const Effect::PaletteColor& entry = palette->colors[static_cast<size_t>(hoverIndex)];
  std::wstring text;
  // A preset name, when set, comes first on its own line. It is followed by the palette name and
  // the 8-bit channels, such as "R : 255".
  if (!entry.name.empty()) text = message(L"プリセット名") + L" : " + entry.name + L"\n";
  const System::ColorRGB24 bytes = System::toRGB24(entry.color.r, entry.color.g, entry.color.b);
  text += message(L"パレット") + L" : " + palette->name +
          System::format(L"\nR : %d\nG : %d\nB : %d", bytes[0], bytes[1], bytes[2]);
  Window::ToolTips::showAtCursor(text.c_str());
}

void EffectColorPaletteControl::procLeftDown(int, int) {
  if (!palette || hoverIndex < 0 || static_cast<size_t>(hoverIndex) >= palette->colors.size()) return;
  // setColor ignores a colour whose 8-bit form equals the current one, but applyColor still writes
  // the current colour into the target.
  window.setColor(palette->colors[static_cast<size_t>(hoverIndex)].color);
  window.applyColor();
}

void EffectColorPaletteControl::savePalette() {
  manager().savePaletteFile(*palette);
  {
    // The block bounds the update section, so it ends after the preset colours are rebuilt and
    // before the repaint.
    Edit::UpdateSection section = editService().beginUpdateSection();
    section.notifyObject = true;
    manager().reloadPresetColor();
  }
  procPaint();
}

void EffectColorPaletteControl::procContextMenu(int x, int y) {
  // The index is copied because hoverIndex can still change while the menu is open. Each lambda
  // also holds the palette shown now through shown, so the entry it edits stays alive even if
  // another palette is selected.
  const int index = hoverIndex;
  if (!palette || index < 0 || static_cast<size_t>(index) >= palette->colors.size()) {
    // Outside a colour cell, the window's own context menu is shown instead.
    window.procContextMenu(x, y);
    return;
  }
  menuOpen = true;
  const std::shared_ptr<Effect::Palette> shown = palette;
  Window::PopupMenu menu;
  menu.insertItem(L"現在の色を登録", [this, shown, index] {
    shown->colors[static_cast<size_t>(index)].color = window.color;
    savePalette();
  });
  menu.insertSeparator();
  // Copy only fills the window's copy buffer; nothing is saved.
  menu.insertItem(L"コピー", [this, shown, index] { window.copyColor = shown->colors[static_cast<size_t>(index)].color; });
  menu.insertItem(L"貼り付け", [this, shown, index] {
    shown->colors[static_cast<size_t>(index)].color = window.copyColor;
    savePalette();
  });
  menu.insertSeparator();
  menu.insertItem(L"プリセット名を設定", [this, index] { editPresetName(index); });
  const Window::MenuItem clear = menu.insertItem(L"プリセット名を解除", [this, shown, index] {
    shown->colors[static_cast<size_t>(index)].name.clear();
    savePalette();
  });
  // Removing the preset name is disabled for a cell that has none.
  if (shown->colors[static_cast<size_t>(index)].name.empty()) menu.enableItem(clear, false);
  // Runs when the menu closes: menuOpen is cleared first so procMouseLeave can drop the hover
  // frame.
  menu.show([this] {
    menuOpen = false;
    procMouseLeave();
  });
}

void EffectColorPaletteControl::selectPalette() {
  Window::PopupMenu menu;
  for (const std::shared_ptr<Effect::Palette>& entry : manager().getPaletteList()) {
    const std::wstring name = entry->name;
    // The name is captured by value so the menu item keeps it after the loop moves on.
    const Window::MenuItem item = menu.insertItem(name.c_str(), [this, name] {
      System::Log::info("Component::EffectColorPaletteControl::selectPalette", L"change palette : %s", name.c_str());
      setPalette(name);
      procPaint();
    });
    // The check mark follows the window's stored name, which setPalette keeps equal to the shown
    // palette.
    if (name == window.selectedPalette) menu.checkItem(item, true);
  }
  menu.insertSeparator();
  menu.insertItem(L"新しいパレットを作成", [this] {
    createPalette();
    procPaint();
  });
  menu.show();
}

void EffectColorPaletteControl::createPalette() {
  Dialog::InputNameDialog dialog(L"パレットを作成 - 色設定");
  Dialog::DialogItemNameText* nameItem = dialog.addItemNameText(L"パレット名", L"");
  // When the dialog does not complete, no palette is made.
  if (!dialog.create(0)) return;
  const std::wstring name = nameItem->text;
  const std::wstring path = Effect::PaletteDefine::getFilePath(name);
  // An existing file for that name is overwritten only after the user confirms.
  if (System::File::exists(path) && !Dialog::showConfirm(L"同名のパレットが存在しています\n上書きしますか？")) return;
  System::Log::info("Component::EffectColorPaletteControl::createPalette", L"create palette : %s", name.c_str());

  Effect::Palette made(name);
  // The new palette copies the shown palette's colours, or starts with Palette::kColorCount
  // default entries when none is shown. Every entry's preset name is then cleared.
  made.colors = palette ? palette->colors : std::vector<Effect::PaletteColor>(Effect::Palette::kColorCount);
  for (Effect::PaletteColor& entry : made.colors) entry.name.clear();
  // A palette that could not be written has been reported; the palettes stay as they were.
  if (!manager().savePaletteFile(made)) return;
  {
    Edit::UpdateSection section = editService().beginUpdateSection();
    section.notifyObject = true;
    // All palettes are reloaded from their files inside the section, so the new one is listed
    // before setPalette looks it up by name.
    manager().loadPalettes();
  }
  setPalette(name);
}

void EffectColorPaletteControl::editPresetName(int index) {
  if (!palette || index < 0 || static_cast<size_t>(index) >= palette->colors.size()) return;
  const std::shared_ptr<Effect::Palette> shown = palette;
  std::wstring name = shown->colors[static_cast<size_t>(index)].name;
  std::wstring label;
  // The starting label comes from the preset registered under the cell's current name. An unnamed
  // or unregistered cell starts with an empty label.
  if (auto found = manager().presetColors.find(name); found != manager().presetColors.end())
    label = found->second->label;
  Dialog::InputNameLabelDialog dialog(L"プリセット名を設定 - 色設定", L"プリセット名",
                                     manager().getPresetColorLabelList());
  // The dialog reopens with the entered values until the name is free, unchanged or confirmed to
  // take an existing preset's name. A cancel in any round leaves everything as it was.
  for (;;) {
    if (!dialog.show(name, label)) return;
    const bool taken = manager().presetColors.count(name) != 0;
    if (!taken || name == shown->colors[static_cast<size_t>(index)].name) break;
    if (Dialog::showConfirm(L"同名のプリセットが存在しています\n変更しますか？")) break;
  }
  // The manager renames the entry. The label is then set on whichever preset now carries that
  // name.
  manager().setPresetColorName(*shown, index, name);
  if (auto found = manager().presetColors.find(name); found != manager().presetColors.end())
    found->second->label = label;
  procPaint();
}

void EffectColorPaletteControl::procPaint() {
  Control::PaintScope scope(*this, *this);
  if (!scope) return;
  const int w = fullRect.width, h = fullRect.height;
  fillRectangle(0, 0, w, h, brushes.grouping.get());
  // At 15 pixels or less either way, or without a palette, only the background is painted.
  if (w <= 15 || h <= 15 || !palette) return;
  Resource::TextFormat& small = fontResource->controlSmall;
  // Names get a dark band only when a cell is taller than twice the small font's height. With a
  // 12-pixel font, ceil(24) < h/8 needs h of at least 200. Otherwise a named cell is marked by an
  // outline instead.
  const bool bands = static_cast<int>(std::ceil(2.0f * small.getHeight())) < h / kColumns;
  // At most 64 cells are drawn, however many colours the palette holds.
  const size_t count = std::min<size_t>(palette->colors.size(), kColumns * kColumns);
  for (size_t i = 0; i < count; ++i) {
    const Effect::PaletteColor& entry = palette->colors[i];
    const int column = static_cast<int>(i) % kColumns, row = static_cast<int>(i) / kColumns;
    // Edges come from integer division, so neighbouring cells share boundaries without gaps. With
    // w 100, column 1 spans 12..25.
    const int x0 = column * w / kColumns, x1 = (column + 1) * w / kColumns;
    const int y0 = row * h / kColumns, y1 = (row + 1) * h / kColumns;
    Platform::SolidColorBrush fill({entry.color.r, entry.color.g, entry.color.b, 1.0f});
    // The fill starts one pixel in, leaving a one-pixel line of background between cells.
    fillRectangle(x0 + 1, y0 + 1, x1, y1, &fill);
    if (entry.name.empty()) continue;
    if (bands) {
      const Control::ControlText name(*small.get(), entry.name);
      // Black at half opacity (128/255) behind the name.
      Platform::SolidColorBrush shade({0.0f, 0.0f, 0.0f, 128.0f / 255.0f});
      const int top = y1 - name.height - 1;
      fillRectangle(x0 + 1, top, x1, y1, &shade);
      Media::RenderTarget::DrawScope band(*this, x0 + 1, top, x1, y1);
      name.draw(*this, 1, 0, brushes.text.get());
    } else {
      const float grey = System::contrastGrey(entry.color.r, entry.color.g, entry.color.b);
      Platform::SolidColorBrush outline({grey, grey, grey, 1.0f});
      // The half-pixel offsets put the 1.75-wide outline inside the cell's fill.
      const float l = x0 + 2.5f, t = y0 + 2.5f, r = x1 - 1.5f, b = y1 - 1.5f;
      const Platform::DrawPoint frame[4] = {{l, t}, {r, t}, {r, b}, {l, b}};
      drawPath(frame, 4, &outline, 1.75f, nullptr);
    }
  }
  // The hover frame is drawn last so it lies over names and outlines.
  if (hoverIndex < 0) return;
  const int column = hoverIndex % kColumns, row = hoverIndex / kColumns;
  const float l = static_cast<float>(column * w / kColumns + 2), t = static_cast<float>(row * h / kColumns + 2);
  const float r = static_cast<float>((column + 1) * w / kColumns - 1);
  const float b = static_cast<float>((row + 1) * h / kColumns - 1);
  const Platform::DrawPoint frame[4] = {{l, t}, {r, t}, {r, b}, {l, b}};
  // A 3-wide edge stroke under a 2-wide hover stroke gives the frame a two-tone border.
  drawPath(frame, 4, brushes.anchorEdge.get(), 3.0f, nullptr);
  drawPath(frame, 4, brushes.anchorHover.get(), 2.0f, nullptr);
}

}  // namespace Component
