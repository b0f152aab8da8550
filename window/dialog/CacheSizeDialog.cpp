/*
 * Edits four cache and buffer values, read from and applied to an installed Target when one
 * exists, or else to their groups of the main ini store. setTarget, hasTarget and show all share
 * one function-local Target.
 */
#include "window/dialog/CacheSizeDialog.h"

#include "system/Config.h"
#include "system/Service.h"
#include "system/SettingService.h"
#include "window/dialog/DialogItemInteger.h"

namespace Dialog {
namespace {

CacheSizeDialog::Target& target() {
  static CacheSizeDialog::Target value;
  return value;
}

// The four values in their groups of the main ini store, for the time the services that own them do not run.
struct StoredValues {
  CacheSizeDialog::Values values;
  System::Config cache{"Cache"};
  System::Config input{"Input"};
  System::Config player{"Player"};
  // Each Int binds an ini key to a field of `values`, with the default used when the key is
  // absent.
  System::Config::Int image{cache, "ImageCacheSize", &values.imageCacheSize, 768};
  System::Config::Int audio{cache, "AudioCacheSize", &values.audioCacheSize, 64};
  System::Config::Int handles{input, "FileHandleMax", &values.fileHandleMax, 20};
  System::Config::Int buffer{player, "BufferTime", &values.bufferTime, 500};

  void load() {
    cache.load();
    input.load();
    player.load();
  }
  void save() const {
    System::IniFile* store = System::Config::mainStore();
    // Without a main store nothing is written.
    if (!store) return;
    cache.save(*store);
    input.save(*store);
    player.save(*store);
  }
};

}  // namespace

void CacheSizeDialog::setTarget(Target value) { target() = std::move(value); }

bool CacheSizeDialog::hasTarget() { return target().read && target().apply; }

bool CacheSizeDialog::show() {
  Values values;
  StoredValues stored;
  // read and apply are checked separately, so a Target with only read still saves through the ini
  // store.
  if (target().read) {
    values = target().read();
  } else {
    stored.load();
    values = stored.values;
  }
  Setting::SettingService* settings = System::Service<Setting::SettingService>::get();
  // The upper limit of both cache sizes is the metrics' installedMemory, or 16384 when there is no
  // setting service or it reports 0.
  const int32_t memory = settings && settings->metrics().installedMemory > 0 ? settings->metrics().installedMemory : 16384;
  DialogItemInteger* image = addInteger(L"画像キャッシュサイズ [MB]", values.imageCacheSize, 100, memory);
  DialogItemInteger* audio = addInteger(L"音声キャッシュサイズ [MB]", values.audioCacheSize, 10, memory);
  DialogItemInteger* handles = addInteger(L"ファイルハンドルキャッシュ数", values.fileHandleMax, 5, 200);
  DialogItemInteger* buffer = addInteger(L"プレビュー再生のバッファリング時間 [ms]", values.bufferTime, 100, 30000);
  // On cancel nothing is applied or stored.
  if (!create(0)) return false;
  // The order follows the fields of Values: image, audio, handles, buffer.
  values = {image->value, audio->value, handles->value, buffer->value};
  if (target().apply) {
    target().apply(values);
  } else {
    stored.values = values;
    stored.save();
  }
  return true;
}

}  // namespace Dialog
