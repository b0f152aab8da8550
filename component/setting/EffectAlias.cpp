/*
 * Writes object and effect aliases. Both entry points pass a subject, a file extension and an
 * alias code to createAlias, which runs the dialog and has the caller's writer produce the file.
 * The writer composes its text through writeWhole. createAlias then re-registers the aliases and
 * gives the new one the entered label.
 */
#include "component/setting/EffectAlias.h"

#include <functional>

#include "edit/IniWriter.h"
#include "edit/Object.h"
#include "effect/EffectBase.h"
#include "effect/EffectService.h"
#include "system/File.h"
#include "system/FileName.h"
#include "system/Log.h"
#include "system/TranslateService.h"
#include "window/MessageBoxes.h"
#include "window/dialog/AliasDialog.h"

namespace Component {
namespace {

std::wstring dialogText(const wchar_t* text) {
  return Translate::TranslateService::translate(Translate::TranslateService::Kind::Dialog, text);
}

// Composes the file in memory and replaces the target with it whole.
void writeWhole(const std::wstring& path, const std::function<void(System::File& file)>& compose) {
  System::Log::verbose("System::IniFile::Save::Save", L"saveFile : %s", path.c_str());
  System::File file = System::File::createInMemory();
  compose(file);
  // Rewinds after composing, so readToEnd returns every composed byte instead of starting at the
  // end.
  file.seek(0);
  const std::string bytes = file.readToEnd();
  System::File::replaceContents(path, bytes.data(), bytes.size());
}

// The dialog, the overwrite question, the write and the registration shared by both kinds.
bool createAlias(const std::wstring& subject, const wchar_t* kind, uint8_t code,
                 const std::function<void(const std::wstring& path)>& save) {
  Effect::EffectService* registry = Effect::EffectService::instance();
  const std::wstring title = dialogText(L"エイリアスを作成") + L" - " + subject;
  std::wstring name;
  std::wstring label;
  std::wstring path;
  Dialog::AliasDialog dialog(title.c_str(), registry ? registry->getEffectLabelList() : std::vector<std::wstring>{});
  // Maps the entered name to its file: name "blur" with kind "effect" gives the expanded
  // %Alias%/blur.effect. askFile uses it to fill path.
  const auto pathOf = [kind](const std::wstring& entered) {
    return System::FileName::getExpandedPath(L"%Alias%/" + entered + L"." + kind);
  };
  // When askFile returns false, nothing is written or registered.
  if (!dialog.askFile(name, label, pathOf, L"同名のエイリアスが存在しています\n上書きしますか？", path)) return false;
  try {
    // The directory is ensured before each save. A throw from either step is logged and reported,
    // and returns false before the registry is touched.
    System::File::createDirectory(System::FileName::getExpandedPath(L"%Alias%"));
    save(path);
  } catch (const std::exception& e) {
    System::Log::error("Component::EffectAlias::createAlias", "%s", e.what());
    Dialog::showErrorText(L"エイリアスの保存に失敗しました");
    return false;
  }
  if (!registry) return true;
  // The alias list is cleared and rebuilt, object aliases first, so the newly written file is
  // included.
  registry->clearAliases();
  registry->registerAlias(L"object", Effect::AliasDefine::kObject);
  registry->registerAlias(L"effect", Effect::AliasDefine::kEffect);
  // By name and kind: an object alias and an effect alias may share a name.
  for (const auto& alias : registry->getAliases()) {
    if (alias->name == name && alias->code == code) alias->label = label;
  }
  return true;
}

}  // namespace

bool EffectAlias::createObjectAlias(const Edit::Object& object, bool withFrames) {
  // The dialog subject is the translated "オブジェクト" when frames are saved, otherwise "全体".
  return createAlias(dialogText(withFrames ? L"オブジェクト" : L"全体"), L"object", Effect::AliasDefine::kObject,
                     [&](const std::wstring& path) { saveObjectAlias(path, object, withFrames); });
}

bool EffectAlias::createEffectAlias(Effect::EffectBase& effect) {
  return createAlias(effect.getDisplayName(), L"effect", Effect::AliasDefine::kEffect,
                     [&](const std::wstring& path) { saveEffectAlias(path, effect); });
}

void EffectAlias::saveObjectAlias(const std::wstring& path, const Edit::Object& object, bool withFrames) {
  writeWhole(path, [&](System::File& file) {
    Edit::IniWriter::writeSection(file, "Object");
    if (withFrames) object.saveFrameIniFile(file);
    object.saveFlagIniFile(file);
    object.saveEffectIniFile(file, "Object");
  });
}

void EffectAlias::saveEffectAlias(const std::wstring& path, const Effect::EffectBase& effect) {
  writeWhole(path, [&](System::File& file) {
    // A single effect is always written as section 0.
    Edit::IniWriter::writeSection(file, "Effect.0");
    effect.saveIniSectionParameter(file);
  });
}

}  // namespace Component
