/*
 * Builds and runs a modal dialog from items and buttons. create prepares and resolves the owner,
 * then runs the platform dialog. That dialog calls initialize for the layout and command for each
 * command. Afterwards every item is told the dialog is gone, also when it throws. initialize
 * measures one text row, decides whether "OK" shows, then sizes and places the window and creates
 * the labels, item controls and buttons top to bottom. command confirms only when submitAll
 * passes, runs button callbacks, and passes the rest to onMessage.
 */
#include "window/dialog/DialogTemplate.h"

#include <algorithm>
#include <cerrno>

#include "edit/EditHooks.h"
#include "media/draw/GdiFontList.h"
#include "system/Exception.h"
#include "system/TranslateService.h"
#include "window/ToolTips.h"
#include "window/WindowService.h"
#include "window/dialog/DialogItemInteger.h"
#include "window/dialog/DialogItemListBox.h"
#include "window/dialog/DialogItemNameText.h"
#include "window/dialog/DialogItemNumber.h"
#include "window/dialog/DialogItemText.h"
#include "window/menu/PopupMenu.h"

namespace Dialog {
namespace {

// A null text gives an empty string without a lookup.
std::wstring dialogText(const wchar_t* text) {
  return text ? Translate::TranslateService::translate(Translate::TranslateService::Kind::Dialog, text) : L"";
}

}  // namespace

DialogTemplate::DialogTemplate(const wchar_t* title) : title(title) {}

DialogTemplate::~DialogTemplate() = default;

bool DialogTemplate::onMessage(Platform::DialogWindow&, int, int) { return false; }

DialogItemText* DialogTemplate::addItemText(const std::wstring& text, bool required) {
  // This text item always gets the same label.
  return addItem(std::make_unique<DialogItemText>(L"名前", text, required));
}

DialogItemNameText* DialogTemplate::addItemNameText(const wchar_t* label, const std::wstring& text) {
  return addItem(std::make_unique<DialogItemNameText>(label, text));
}

DialogItemInteger* DialogTemplate::addInteger(const wchar_t* label, int32_t value, int32_t minimum, int32_t maximum) {
  return addItem(std::make_unique<DialogItemInteger>(label, value, minimum, maximum));
}

DialogItemNumber* DialogTemplate::addItemNumber(const wchar_t* label, float value, double minimum, double maximum) {
  return addItem(std::make_unique<DialogItemNumber>(label, static_cast<double>(value), minimum, maximum));
}

DialogItemNumber* DialogTemplate::addItemNumber(const wchar_t* label, double value, double minimum, double maximum) {
  return addItem(std::make_unique<DialogItemNumber>(label, value, minimum, maximum));
}

DialogItemListBox* DialogTemplate::addItemListBox(const wchar_t* label, int32_t index) {
  return addItem(std::make_unique<DialogItemListBox>(label, index));
}

void DialogTemplate::addButton(const wchar_t* label, std::function<void()> callback, int32_t buttonWidth) {
  // The identifier is 10000 plus the index; command maps it back, so the third button is 10002.
  buttons.push_back({label, std::move(callback), buttonWidth, 10000 + static_cast<int32_t>(buttons.size())});
}

bool DialogTemplate::create(int minimumWidth, Platform::WindowHandle* owner) {
  Window::ToolTips::hide();
  if (const auto& stopPlayback = Edit::EditHooks::get().stopPlayback) stopPlayback();
  width = minimumWidth;
  height = 0;
  std::wstring caption = dialogText(title);
  // The caption is cut to 63 characters.
  if (caption.size() > 63) caption.resize(63);
  if (!owner) {
    if (Window::WindowService* service = System::Service<Window::WindowService>::get())
      if (Platform::NativeWindow* main = service->window()) owner = Platform::DialogWindow::handleOf(*main);
  }
  owner_ = owner;
  int result = 0;
  try {
    result = Platform::DialogWindow::run(caption, *this, owner);
  } catch (...) {
    window = nullptr;
    for (auto& item : items) item->destroyed();
    throw;
  }
  window = nullptr;
  for (auto& item : items) item->destroyed();
  // -1 from run is a failure; errno is set before the exception is built from the last error.
  if (result == -1) {
    errno = EINVAL;
    throw System::Exception::fromLastError("DialogBoxIndirectParam", "Dialog::DialogTemplate::create");
  }
  return result != 0;
}

void DialogTemplate::initialize(Platform::DialogWindow& dialog) {
  window = &dialog;
  const Resource::GdiFontList fonts;
  dialog.setFont(*fonts.font);
  const int textHeight = dialog.textHeight(L"!#@/");
  // One row is the text height plus 4, so 16 gives 20. A failed measurement gives 0.
  rowHeight = textHeight > 0 ? textHeight + 4 : 0;
  // "OK" shows with more than one item or a preset item height. okMode 1 forces it on, and any
  // other nonzero value forces it off.
  showOk = items.size() > 1;
  int widestLabel = 0;
  bool anyLabel = false;
  // There is an 18 margin, each row adds its height plus 6, and the button row adds rowHeight plus
  // 12. Two 20-high items with "OK" give 18+26+26+32 = 102.
  int content = 18;
  for (auto& item : items) {
    if (item->height != 0) showOk = true;
    else item->height = rowHeight;
    if (item->label && *item->label) {
      widestLabel = std::max(widestLabel, dialog.textWidth(dialogText(item->label)));
      anyLabel = true;
    }
    content += item->height + 6;
  }
  if (okMode != 0) showOk = okMode == 1;
  if (showOk || !buttons.empty()) content += rowHeight + 12;
  // The label column is the widest label plus 8; the width is at least that plus 324.
  const int labelColumn = anyLabel ? widestLabel + 8 : 0;
  width = std::max(labelColumn + 324, width);
  height = std::max(content, height);

  int windowWidth = 0, windowHeight = 0;
  dialog.frameSize(width, height, windowWidth, windowHeight);
  const Platform::ScreenRect ownerRect = Platform::DialogWindow::windowRect(owner_);
  int x = 0, y = 0;
  if (showOk) {
    x = (ownerRect.left + ownerRect.right - windowWidth) / 2;
    y = (ownerRect.top + ownerRect.bottom - windowHeight) / 2;
  } else {
    int px = 0, py = 0;
    if (Window::PopupMenu::isCommandRunning()) {
      // Opened by a context-menu command: where that menu opened.
      px = Window::PopupMenu::menuPointX();
      py = Window::PopupMenu::menuPointY();
    } else {
      Platform::DialogWindow::cursorPosition(px, py);
    }
    // The dialog opens at the point, but is pulled left or up so it does not pass the owner's
    // right or bottom edge.
    x = std::min(px, ownerRect.right - windowWidth);
    y = std::min(py, ownerRect.bottom - windowHeight);
  }
  dialog.setGeometry(x, y, windowWidth, windowHeight);

  int rowTop = 12;
  for (auto& item : items) {
    if (item->label && *item->label)
      dialog.createControl(Platform::DialogControl::Kind::Static, 0, dialogText(item->label), 12, rowTop,
                           labelColumn, rowHeight, nullptr, true);
    // Controls start 12 right of the label column and leave a 12 margin on the right, never going
    // below width 0.
    item->create(dialog, labelColumn + 12, rowTop, std::max(width - labelColumn - 24, 0), item->height, nullptr);
    rowTop += item->height + 6;
  }
  const int buttonTop = rowTop + 6;
  int running = 12;
  for (const Button& button : buttons) {
    // Buttons run left to right with a 12 gap and a default width of four rows. Each is clamped so
    // it ends 12 inside the right edge.
    const int buttonWidth = button.width ? button.width : 4 * rowHeight;
    dialog.createControl(Platform::DialogControl::Kind::Button, button.id, dialogText(button.label),
                         std::min(running, width - buttonWidth - 12), buttonTop, buttonWidth, rowHeight);
    running += buttonWidth + 12;
  }
  // "OK" sits at the right, but never left of the 12 margin.
  if (showOk)
    dialog.createControl(Platform::DialogControl::Kind::Button, kOkId, dialogText(L"OK"),
                         std::max(width - 4 * rowHeight - 12, 12), buttonTop, 4 * rowHeight, rowHeight);
}

bool DialogTemplate::submitAll() {
  // Stops at the first refusal; later items are not checked and the dialog stays open.
  for (auto& item : items)
    if (!item->submit()) return false;
  return true;
}

void DialogTemplate::command(Platform::DialogWindow& dialog, int id, int code) {
  switch (id) {
    case 1:
      // Identifier 1 (Enter) confirms only in the layout without "OK". Identifier 2 ends with 0,
      // so create returns false.
      if (!showOk && submitAll()) dialog.end(1);
      break;
    case 2: dialog.end(0); break;
    case kOkId:
      if (submitAll()) dialog.end(1);
      break;
    default:
      if (id >= 10000) {
        const size_t index = static_cast<size_t>(id - 10000);
        if (index < buttons.size()) {
          buttons[index].callback();
          // A button's callback takes the command, and onMessage does not see it.
          return;
        }
      }
      break;
  }
  // Every other command, 1, 2 and "OK" included, also reaches onMessage; its result is not used
  // here.
  onMessage(dialog, id, code);
}

}  // namespace Dialog
