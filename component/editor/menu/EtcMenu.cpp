/*
 * Builds the other-information menu of three items that are not keyboard commands. The plug-in and
 * script items gather their rows from the services at each click and show them in a two-column
 * list dialog. The version item shows a message box with text assembled from the window title and
 * the build's version macro.
 */
#include "component/editor/menu/EtcMenu.h"

#include "effect/EffectService.h"
#include "effect/script/ScriptLoader.h"
#include "plugin/input/InputPlugin.h"
#include "plugin/input/InputService.h"
#include "plugin/output/OutputService.h"
#include "system/Text.h"
#include "system/TranslateService.h"
#include "window/MessageBoxes.h"
#include "window/WindowService.h"
#include "window/dialog/ListViewDialog.h"
#include "window/menu/WindowMenu.h"

namespace Menu {
namespace {

// Column widths for the list dialog: the name column, then the kind column.
constexpr int32_t kNameWidth = 550;
constexpr int32_t kKindWidth = 150;

std::wstring dialogText(const wchar_t* text) {
  // Kind labels are translated with the dialog kind, so the second column follows the user
  // interface language.
  return Translate::TranslateService::translate(Translate::TranslateService::Kind::Dialog, text);
}

// A list of two columns, the first named by its caller; rows of another width are left out.
void showList(const wchar_t* title, const wchar_t* firstColumn, std::vector<std::vector<std::wstring>> rows) {
  Dialog::ListViewDialog dialog(title);
  dialog.columns = {{firstColumn, kNameWidth}, {L"種別", kKindWidth}};
  for (auto& row : rows)
    if (row.size() == dialog.columns.size()) dialog.rows.push_back(std::move(row));
  dialog.show();
}

}  // namespace

void EtcMenu::initialize() {
  // The rows are built when the item is chosen, so plug-ins or scripts loaded after the menu was
  // built still appear.
  insertItem(menu, L"プラグイン情報", [] { showList(L"プラグイン情報", L"プラグイン", pluginRows()); }, {.shortcut = false});
  insertItem(menu, L"スクリプト情報", [] { showList(L"スクリプト情報", L"スクリプト情報", scriptRows()); },
             {.shortcut = false});
  menu.insertSeparator();
  insertItem(menu, L"バージョン情報", [] { Dialog::showInformation(versionText().c_str()); }, {.shortcut = false});
}

// Input plug-ins come first, then output plug-ins. Plug-ins with no information text are skipped,
// and a missing service adds no rows.
std::vector<std::vector<std::wstring>> EtcMenu::pluginRows() {
  std::vector<std::vector<std::wstring>> rows;
  if (Plugin::InputService* input = Plugin::InputService::instance()) {
    const std::wstring kind = dialogText(L"入力プラグイン");
    for (const auto& plugin : input->getPluginList())
      if (!plugin->information.empty()) rows.push_back({plugin->information, kind});
  }
  if (Plugin::OutputService* output = Plugin::OutputService::instance()) {
    const std::wstring kind = dialogText(L"出力プラグイン");
    for (const auto& plugin : output->getPluginList())
      if (!plugin->information.empty()) rows.push_back({plugin->information, kind});
  }
  return rows;
}

std::vector<std::vector<std::wstring>> EtcMenu::scriptRows() {
  std::vector<std::vector<std::wstring>> rows;
  if (const Effect::EffectService* effects = Effect::EffectService::instance())
    for (const Effect::ScriptLoader::FileRow& row : Effect::ScriptLoader::getScriptFileList(*effects))
      rows.push_back({row.path, row.group});
  return rows;
}

std::wstring EtcMenu::versionText() {
  // The version macro is narrow UTF-8 text, converted to wide before it is joined. The text is the
  // title, a line with the version, a blank line and the credit.
  return std::wstring(Window::WindowService::kTitle) + L"\nversion " + System::utf8ToWide(KV_VERSION) +
         L"\n\nby the korvane2 developers";
}

}  // namespace Menu
