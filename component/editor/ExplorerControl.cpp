#include "component/editor/ExplorerControl.h"

#include <algorithm>
#include <cwctype>
#include <string_view>

#include "platform/qt/ExplorerBrowser.h"
#include "system/Exception.h"
#include "system/StringHelper.h"
#include "system/Text.h"
#include "window/WindowMouseService.h"
#include "window/WindowService.h"

namespace Control {
namespace {

// The storage property set of the shell's file properties, whose identifiers name our columns.
constexpr wchar_t kStorageSet[] = L"{B725F130-47EF-101A-A5F1-02608C9EEBAC}";
// Property identifiers by browser column: name, size, type, date modified.
constexpr int kColumnIds[Platform::ExplorerBrowser::ColumnCount] = {10, 12, 4, 14};

std::wstring upper(std::wstring text) {
  for (wchar_t& c : text) c = static_cast<wchar_t>(std::towupper(c));
  return text;
}

bool readInt(const std::wstring& text, int& value) { return System::parseInt(System::wideToUtf8(text), value); }

// The parent folder of a path, or empty at the root.
std::wstring parentOf(const std::wstring& path) {
  std::wstring trimmed = path;
  while (trimmed.size() > 1 && trimmed.back() == L'/') trimmed.pop_back();
  const size_t slash = trimmed.find_last_of(L'/');
  if (slash == std::wstring::npos || trimmed == L"/") return {};
  return slash == 0 ? L"/" : trimmed.substr(0, slash);
}

}  // namespace

ExplorerControl::ExplorerControl(Window::ControlArea& area, int x, int y, int w, int h, System::Config& group)
    : WindowControl(area, x, y, w, h), group_(group) {
  // The browser takes its own input; the control is only a place.
  mouseService.unregisterMouse(this);
}

ExplorerControl::~ExplorerControl() {
  if (!browser_) return;
  try {
    saveSetting();
  } catch (const std::exception&) {
    // logged by the exception builder; the keys keep their previous values
  }
}

void ExplorerControl::initialize() {
  if (browser_) return;
  Window::WindowService& windows = Window::WindowService::require();
  browser_ = std::make_unique<Platform::ExplorerBrowser>(*windows.window());
  browser_->onOpenFolder = [this](const std::wstring& path) { navigate(path); };
  navigate(setting.folderPath);
}

void ExplorerControl::procMove() {
  if (visible && fullRect.width > 0 && fullRect.height > 0) {
    initialize();
    browser_->setRect(fullRect.left, fullRect.top, fullRect.width, fullRect.height);
  } else if (browser_) {
    browser_->setRect(0, 0, 0, 0);
  }
}

bool ExplorerControl::show(const std::wstring& path) {
  if (!browser_ || path.empty()) return false;
  if (!currentPath.empty()) {
    try {
      saveSetting();  // the view being left is the one every folder of this window gets
    } catch (const std::exception&) {
      // logged by the exception builder; the navigation goes on
    }
  }
  if (!browser_->browse(path)) return false;
  currentPath = browser_->folder();
  setting.folderPath = currentPath;
  if (onNavigate) onNavigate();
  loadSetting();
  return true;
}

bool ExplorerControl::navigate(const std::wstring& path) {
  if (!browser_) return false;
  const std::wstring previous = currentPath;
  const bool opened = show(path);
  if (!opened) show(Platform::ExplorerBrowser::desktopPath());
  if (!previous.empty() && currentPath != previous) {
    back_.push_back(previous);
    forward_.clear();
  }
  return opened;
}

bool ExplorerControl::browseHistory(int command) {
  if (!browser_) return false;
  if (command == kNavigateParent) {
    const std::wstring parent = parentOf(currentPath);
    return !parent.empty() && navigate(parent);
  }
  std::vector<std::wstring>& from = command == kNavigateBack ? back_ : forward_;
  std::vector<std::wstring>& to = command == kNavigateBack ? forward_ : back_;
  if (from.empty() || (command != kNavigateBack && command != kNavigateForward)) return false;
  const std::wstring target = from.back();
  from.pop_back();
  to.push_back(currentPath);
  // A folder that went away since leaves the history, as any failed navigation does, on the desktop.
  if (!show(target)) show(Platform::ExplorerBrowser::desktopPath());
  return true;
}

std::wstring ExplorerControl::keyOfColumn(int column) {
  if (column < 0 || column >= Platform::ExplorerBrowser::ColumnCount) return {};
  return std::wstring(kStorageSet) + L" " + std::to_wstring(kColumnIds[column]);
}

bool ExplorerControl::isPropertyKey(const std::wstring& text) {
  // The property set in braces ('h' a hexadecimal digit), any number of blanks, then 1 to 9 decimal digits and
  // nothing else. Read by hand: the text comes from the stored view, and a regular expression engine recurses
  // per blank.
  static constexpr std::wstring_view kSetForm = L"{hhhhhhhh-hhhh-hhhh-hhhh-hhhhhhhhhhhh}";
  const auto isDigit = [](wchar_t c) { return c >= L'0' && c <= L'9'; };
  const auto isHex = [&](wchar_t c) { return isDigit(c) || (c >= L'A' && c <= L'F') || (c >= L'a' && c <= L'f'); };
  if (text.size() < kSetForm.size()) return false;
  for (size_t i = 0; i < kSetForm.size(); ++i) {
    if (kSetForm[i] == L'h' ? !isHex(text[i]) : text[i] != kSetForm[i]) return false;
  }
  const size_t number = text.find_first_not_of(L' ', kSetForm.size());
  if (number == std::wstring::npos || text.size() - number > 9) return false;
  return std::all_of(text.begin() + static_cast<std::ptrdiff_t>(number), text.end(), isDigit);
}

int ExplorerControl::columnOfKey(const std::wstring& key) {
  if (!isPropertyKey(key)) return -2;
  const size_t close = key.find(L'}');
  if (upper(key.substr(0, close + 1)) != kStorageSet) return -1;
  int id = 0;
  if (!readInt(key.substr(key.find_first_not_of(L' ', close + 1)), id)) return -2;
  for (int column = 0; column < Platform::ExplorerBrowser::ColumnCount; ++column)
    if (kColumnIds[column] == id) return column;
  return -1;
}

bool ExplorerControl::resolveColumns(const FolderSetting& setting, const std::vector<std::wstring>& defaults,
                                     std::vector<Column>& columns) {
  columns.clear();
  if (setting.columnNum != 0) {
    const std::vector<std::wstring> keys = System::split(setting.columnList, L',');
    const std::vector<std::wstring> widths = System::split(setting.columnWidth, L',');
    bool valid = static_cast<size_t>(setting.columnNum) == keys.size() && keys.size() == widths.size();
    for (size_t i = 0; valid && i < keys.size(); ++i) {
      int width = 0;
      valid = isPropertyKey(keys[i]) && readInt(widths[i], width);
      columns.push_back({keys[i], width});
    }
    if (valid) return true;
    columns.clear();
  }
  for (const std::wstring& key : defaults) columns.push_back({key, 0});
  return false;
}

void ExplorerControl::loadSetting() {
  if (!browser_) return;
  try {
    browser_->setViewMode(setting.folderViewMode, setting.folderIconSize);
    int sort = -1;
    if (!setting.sortColumn.empty()) {
      sort = columnOfKey(setting.sortColumn);
      if (sort == -2)
        throw System::Exception::fromHResult("PSPropertyKeyFromString", "Control::ExplorerControl::loadSetting",
                                             System::Exception::kInvalidArgument);
    }
    browser_->setSortColumn(sort, setting.sortDirection >= 0);
    std::vector<Column> columns;
    if (!resolveColumns(setting, defaultColumns, columns)) setting.columnNum = static_cast<int32_t>(columns.size());
    std::vector<Platform::ExplorerBrowser::ColumnInfo> shown;
    for (const Column& column : columns) {
      const int index = columnOfKey(column.key);
      if (index >= 0) shown.push_back({index, column.width});
    }
    browser_->setColumns(shown);
  } catch (const std::exception&) {
    // logged by the exception builder; the rest of the view stays as the browser made it
  }
}

void ExplorerControl::saveSetting() {
  if (!browser_) return;
  browser_->getViewMode(setting.folderViewMode, setting.folderIconSize);
  bool ascending = true;
  const int sort = browser_->getSortColumn(ascending);
  if (sort >= 0) {
    setting.sortColumn = keyOfColumn(sort);
    setting.sortDirection = ascending ? 1 : -1;
  } else {
    setting.sortColumn.clear();
  }
  std::vector<std::wstring> keys, widths;
  for (const auto& column : browser_->getColumns()) {
    keys.push_back(keyOfColumn(column.column));
    widths.push_back(std::to_wstring(column.width));
  }
  setting.columnNum = static_cast<int32_t>(keys.size());
  setting.columnList = System::join(keys, L',');
  setting.columnWidth = System::join(widths, L',');
}

}  // namespace Control
