#include "window/dialog/DislpayColorSettingDialog.h"

#include "edit/EditService.h"
#include "media/gpu/Direct3DService.h"
#include "render/cache/CacheService.h"
#include "system/Service.h"
#include "window/dialog/DialogItemListBox.h"
#include "window/dialog/DialogItemStatic.h"

namespace Dialog {
namespace {

DialogItemListBox* addSpace(DialogTemplate& dialog, const wchar_t* label, int32_t index) {
  DialogItemListBox* item = dialog.addItemListBox(label, index);
  for (const wchar_t* name : {L"自動", L"BT.601", L"BT.709"}) item->addItem(name);
  return item;
}

}  // namespace

bool DislpayColorSettingDialog::show() {
  Media::Direct3DService* direct3D = System::Service<Media::Direct3DService>::get();
  if (!direct3D) return false;
  Media::Direct3DSettings& settings = direct3D->settings;
  DialogItemListBox* dpi = addItemListBox(L"高DPI表示", settings.highDpiMode);
  dpi->addItem(L"固定サイズ表示");
  dpi->addItem(L"拡大サイズ表示");
  addItem(std::make_unique<DialogItemStatic>(nullptr, L"アプリケーションの再起動後に反映されます"));
  DialogItemListBox* input = addSpace(*this, L"YUV入力変換", settings.inputMatrix());
  DialogItemListBox* output = addSpace(*this, L"YUV出力変換", settings.outputMatrix());
  if (!create(0)) return false;
  const bool newInput = settings.inputMatrix() != input->index;
  settings.highDpiMode = dpi->index;
  settings.setInputMatrix(input->index);
  settings.setOutputMatrix(output->index);
  Edit::EditService* edit = System::Service<Edit::EditService>::get();
  // Pictures converted on the CPU keep the matrix they were made with: the cached ones go, inside an edit
  // transaction so that no render pass reads the cache meanwhile.
  Cache::CacheService* caches = Cache::CacheService::instance();
  if (newInput && caches) {
    if (edit) {
      Edit::UpdateSection section = edit->beginUpdateSection();
      caches->imageCache->discard();
    } else {
      caches->imageCache->discard();
    }
  }
  // The preview is rendered again with the new conversion.
  if (edit && edit->currentScene) edit->clampCurrentFrame();
  return true;
}

}  // namespace Dialog
