#pragma once

#include <cstdint>
#include <string>

#include "edit/FrameRate.h"
#include "window/dialog/DialogTemplate.h"

namespace Dialog {

// A scene's name, size, frame rate and sampling rate; each value is optional (null adds no row and is not
// written). The titles: "シーンの設定", "シーンを作成", "プロジェクトを作成".
class SceneDialog : public DialogTemplate {
 public:
  using DialogTemplate::DialogTemplate;
  bool show(std::wstring* name, int32_t* width, int32_t* height, Edit::FrameRate::Ratio* frameRate,
            int32_t* samplingRate);
};

}  // namespace Dialog
