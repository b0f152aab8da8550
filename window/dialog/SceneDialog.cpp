/*
 * Builds the scene dialog from whichever values are given and, once it is confirmed, writes the
 * edited values back through those same pointers.
 */
#include "window/dialog/SceneDialog.h"

#include "window/dialog/DialogItemImageSize.h"
#include "window/dialog/DialogItemInteger.h"
#include "window/dialog/DialogItemNumber.h"
#include "window/dialog/DialogItemText.h"

namespace Dialog {

bool SceneDialog::show(std::wstring* name, int32_t* width, int32_t* height, Edit::FrameRate::Ratio* frameRate,
                       int32_t* samplingRate) {
  DialogItemText* nameItem = name ? addItemText(*name, true) : nullptr;
  // The size row appears only when both width and height are given.
  DialogItemImageSize* sizeItem =
      width && height ? addItem(std::make_unique<DialogItemImageSize>(L"解像度", *width, *height, 32, 16384)) : nullptr;
  // The frame rate is edited as one frames-per-second number computed from the ratio, and turned
  // back into a ratio by fromFps on confirmation.
  DialogItemNumber* rateItem =
      frameRate ? addItemNumber(L"フレームレート", Edit::FrameRate::toFps(frameRate->rate, frameRate->scale), 0.001, 1000.0)
                : nullptr;
  DialogItemInteger* samplingItem = samplingRate ? addInteger(L"サンプリングレート", *samplingRate, 1, 3072000) : nullptr;
  // When create returns false, none of the outputs is touched.
  if (!create(0)) return false;
  if (nameItem) *name = nameItem->text;
  if (sizeItem) {
    *width = sizeItem->width;
    *height = sizeItem->height;
  }
  if (rateItem) *frameRate = Edit::FrameRate::fromFps(rateItem->value);
  if (samplingItem) *samplingRate = samplingItem->value;
  return true;
}

}  // namespace Dialog
