/*
 * Installs lambdas into the edit model's hooks, so edit code can open dialogs without depending on
 * them. Each lambda copies its input into the dialog and writes results back only when the dialog
 * is confirmed. Its return value says whether the user confirmed.
 */
#include "window/dialog/DialogHooks.h"

#include "edit/EditHooks.h"
#include "edit/EditService.h"
#include "edit/Scene.h"
#include "system/Service.h"
#include "system/TranslateService.h"
#include "window/MessageBoxes.h"
#include "window/dialog/DialogItemInteger.h"
#include "window/dialog/DialogItemText.h"
#include "window/dialog/FileDialogs.h"
#include "window/dialog/FrameLengthDialog.h"
#include "window/dialog/InputIntegerDialog.h"
#include "window/dialog/InputStringDialog.h"
#include "window/dialog/SceneDialog.h"

namespace Dialog {

void DialogHooks::install() {
  Edit::EditHooks& hooks = Edit::EditHooks::get();
  hooks.showSceneDialog = [](const std::wstring& title, Edit::SceneSettings& values, bool withName) {
    SceneDialog dialog(title.c_str());
    std::wstring name = values.name;
    // The dialog takes pointers to separate locals, so the caller's values stay untouched on
    // cancel.
    int32_t width = values.width, height = values.height, audioRate = values.audioRate;
    Edit::FrameRate::Ratio rate{values.rate, values.scale};
    // Passing no name pointer means the name is not edited, and values.name keeps its value.
    if (!dialog.show(withName ? &name : nullptr, &width, &height, &rate, &audioRate)) return false;
    if (withName) values.name = name;
    values.width = width;
    values.height = height;
    values.rate = rate.rate;
    values.scale = rate.scale;
    values.audioRate = audioRate;
    return true;
  };
  hooks.showFrameLengthDialog = [](const std::wstring& title, int32_t& frames) {
    // When there is no edit service or no current scene, the length is measured at 30 / 1.
    int32_t rate = 30, scale = 1;
    if (Edit::EditService* edit = System::Service<Edit::EditService>::get())
      if (edit->currentScene) {
        rate = edit->currentScene->videoRate;
        scale = edit->currentScene->videoScale;
      }
    FrameLengthDialog dialog(title.c_str(), rate, scale);
    return dialog.show(frames);
  };
  hooks.showNumberDialog = [](const std::wstring& title, const std::wstring& label, int32_t& value, int32_t minimum,
                              int32_t maximum) {
    InputIntegerDialog dialog(title.c_str());
    auto* item = dialog.addInteger(label.c_str(), value, minimum, maximum);
    if (!dialog.create(0)) return false;
    // Written back only after create reports confirmation, so a cancel leaves value as it was.
    value = item->value;
    return true;
  };
  // Layer and scene names: an empty text is accepted, as it clears a layer's name.
  hooks.showInputStringDialog = [](const std::wstring& title, std::wstring& text) {
    InputStringDialog dialog(title.c_str());
    auto* item = dialog.addItemText(text, false);
    if (!dialog.create(0)) return false;
    text = item->text;
    return true;
  };
  hooks.showProjectSaveDialog = [](std::wstring& path) {
    // The project filter restricts the choices. On cancel the function's result is returned and
    // `path` is left to it.
    return showSaveFileDialog(path, FileDialogs::kProjectFilter, nullptr, nullptr);
  };
  // "言語ファイルを設定しました" after a language file was dropped on the editor.
  Translate::TranslateService::setInformationHandler([](const std::wstring& text) { showInformation(text.c_str()); });
}

}  // namespace Dialog
