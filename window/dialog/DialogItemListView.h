#pragma once

#include <typeinfo>
#include <vector>

#include "system/Exception.h"
#include "window/dialog/DialogItemListViewBase.h"

namespace Dialog {

// The table item over one row class: the rows as that class.
template <class T>
class DialogItemListView : public DialogItemListViewBase {
 public:
  using DialogItemListViewBase::DialogItemListViewBase;

  // Every row object, in the order they were added.
  std::vector<T*> getItemList() { return cast(items, "getItemList"); }
  // The rows in the order shown (the final order once the dialog closed).
  std::vector<T*> getItemViewList() {
    updateItemViewList();
    std::vector<T*> out;
    for (Item* item : viewOrder) out.push_back(checked(item, "getItemViewList"));
    return out;
  }

 private:
  static T* checked(Item* item, const char* operation) {
    T* row = dynamic_cast<T*>(item);
    if (!row) {
      const std::string place = std::string("Dialog::DialogItemListView<") + typeid(T).name() + ">::" + operation;
      throw System::Exception::fromMessage(place.c_str(), "invalid item class.");
    }
    return row;
  }
  static std::vector<T*> cast(const std::vector<std::unique_ptr<Item>>& rows, const char* operation) {
    std::vector<T*> out;
    for (const auto& item : rows) out.push_back(checked(item.get(), operation));
    return out;
  }
};

}  // namespace Dialog
