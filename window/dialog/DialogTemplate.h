#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/qt/DialogWindow.h"
#include "window/dialog/DialogItem.h"

namespace Dialog {

class DialogItemInteger;
class DialogItemListBox;
class DialogItemNameText;
class DialogItemNumber;
class DialogItemText;

// A modal dialog built from an item list: a label column, one row per item, and a button row. A dialog with
// a single item of the default height has no "OK" button, opens at the mouse and is confirmed with Enter; one
// with more items, or with a tall item, shows "OK" and is centred on its owner. Nothing is written back until
// every item accepted its input. Dialog classes add their items in a show operation, call create, and on
// success read the items' values. User-interface thread only.
class DialogTemplate : private Platform::DialogWindow::Handler {
 public:
  struct Button {
    const wchar_t* label;
    std::function<void()> callback;
    int32_t width;  // 0: four row heights
    int32_t id;     // 10000 + its index
  };

  explicit DialogTemplate(const wchar_t* title);
  virtual ~DialogTemplate();
  DialogTemplate(const DialogTemplate&) = delete;
  DialogTemplate& operator=(const DialogTemplate&) = delete;

  // Sees the commands of the dialog and its controls (identifier, notification code); its result is the
  // dialog's answer to them. The base sees nothing.
  virtual bool onMessage(Platform::DialogWindow& window, int id, int code);

  // Runs the dialog modally over the owner (the main window when null); true when it ended through "OK" (or
  // Enter) with every item submitted.
  bool create(int minimumWidth, Platform::WindowHandle* owner = nullptr);

  DialogItemText* addItemText(const std::wstring& text, bool required);
  DialogItemNameText* addItemNameText(const wchar_t* label, const std::wstring& text);
  DialogItemInteger* addInteger(const wchar_t* label, int32_t value, int32_t minimum, int32_t maximum);
  DialogItemNumber* addItemNumber(const wchar_t* label, float value, double minimum, double maximum);
  DialogItemNumber* addItemNumber(const wchar_t* label, double value, double minimum, double maximum);
  DialogItemListBox* addItemListBox(const wchar_t* label, int32_t index);
  // Appends any item; the template owns it.
  template <class T>
  T* addItem(std::unique_ptr<T> item) {
    T* raw = item.get();
    items.push_back(std::move(item));
    return raw;
  }
  void addButton(const wchar_t* label, std::function<void()> callback, int32_t width = 0);

  const wchar_t* title;
  int32_t width = 0;
  int32_t height = 0;
  bool showOk = false;
  int32_t okMode = 0;
  std::vector<std::unique_ptr<DialogItem>> items;
  std::vector<Button> buttons;
  // The open dialog, while it is open.
  Platform::DialogWindow* window = nullptr;
  // The row height of the last layout.
  int32_t rowHeight = 0;

  static constexpr int kOkId = 6;

 private:
  void initialize(Platform::DialogWindow& dialog) override;
  void command(Platform::DialogWindow& dialog, int id, int code) override;
  bool submitAll();

  Platform::WindowHandle* owner_ = nullptr;
};

}  // namespace Dialog
