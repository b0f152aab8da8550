/*
 * Makes two digit-only edit fields in one row and checks both against the same range on submit.
 * The fields live in widthControl and heightControl; the base `control` stays null here.
 */
#include "window/dialog/DialogItemImageSize.h"

#include <algorithm>
#include <string>

namespace Dialog {

DialogItemImageSize::DialogItemImageSize(const wchar_t* label, int32_t width, int32_t height, int32_t minimum,
                                         int32_t maximum)
    : DialogItem(label), width(width), height(height), minimum(minimum), maximum(maximum) {}

void DialogItemImageSize::create(Platform::DialogWindow& dialog, int x, int y, int rowWidth, int rowHeight,
                                 Platform::WindowHandle* parent) {
  // Halves the row minus a 4-pixel gap. For example, a 200-pixel row gives two 98-pixel fields,
  // the second at x + 102. Narrow rows give width 0 instead of a negative one.
  const int fieldWidth = std::max((rowWidth - 4) / 2, 0);
  widthControl = createControl(dialog, Platform::DialogControl::Kind::Edit, L"", x, y, fieldWidth, rowHeight, parent);
  heightControl = createControl(dialog, Platform::DialogControl::Kind::Edit, L"", x + fieldWidth + 4, y, fieldWidth,
                                rowHeight, parent);
  for (Platform::DialogControl* field : {widthControl, heightControl}) field->setDigitsOnly(true);
  widthControl->setText(std::to_wstring(width));
  heightControl->setText(std::to_wstring(height));
}

bool DialogItemImageSize::submit() {
  // Short-circuits, so the height is checked only once the width passes, and at most one tooltip
  // shows at a time.
  return integerRule(widthControl, width, minimum, maximum) && integerRule(heightControl, height, minimum, maximum);
}

void DialogItemImageSize::destroyed() {
  DialogItem::destroyed();
  // Both pointers are cleared with the base pointer, because their controls are gone once the
  // dialog ends.
  widthControl = heightControl = nullptr;
}

}  // namespace Dialog
