/*
 * Maps key presses to menu commands. Each registered command gets a key code from the user's
 * keyboard.ini or from its default, and its menu caption shows the key's name. processKey turns
 * the pressed key plus the held modifiers into a code, finds the first entry holding it and asks
 * the window service to run its command id. Key names come from a built-in table, extended once
 * from the settings and shared process-wide. The constructor loads stored codes before any command
 * registers, since registerCommand reads storedCodes; save writes back only keys that differ from
 * their defaults.
 */
#include "window/menu/Shortcut.h"

#include <algorithm>
#include <exception>

#include "edit/UndoService.h"
#include "platform/qt/VirtualKey.h"
#include "system/Exception.h"
#include "system/File.h"
#include "system/FileName.h"
#include "system/IniFile.h"
#include "system/Log.h"
#include "system/Service.h"
#include "system/SettingService.h"
#include "system/Text.h"
#include "window/WindowMouseService.h"
#include "window/WindowService.h"
#include "window/menu/BaseMenu.h"

namespace Window {
namespace {

// The names of the keys by virtual-key code: the built-in rows, extended from the system configuration for the
// program's life.
std::map<int, std::wstring>& keyNames() {
  // Built once on first use; the Shortcut constructor later adds or overrides names in it.
  static std::map<int, std::wstring> names = [] {
    std::map<int, std::wstring> table;
    for (int c = 'A'; c <= 'Z'; ++c) table[c] = std::wstring(1, static_cast<wchar_t>(c));
    for (int c = '0'; c <= '9'; ++c) table[c] = std::wstring(1, static_cast<wchar_t>(c));
    table[8] = L"BackSpace";
    table[9] = L"Tab";
    table[13] = L"Enter";
    table[32] = L"Space";
    table[45] = L"Insert";
    table[46] = L"Delete";
    table[36] = L"Home";
    table[35] = L"End";
    table[33] = L"PageUp";
    table[34] = L"PageDown";
    table[38] = L"↑";
    table[40] = L"↓";
    table[37] = L"←";
    table[39] = L"→";
    for (int i = 0; i <= 9; ++i) table[96 + i] = std::to_wstring(i) + L" (NumPad)";
    table[111] = L"/ (NumPad)";
    table[106] = L"* (NumPad)";
    table[109] = L"- (NumPad)";
    table[107] = L"+ (NumPad)";
    table[110] = L". (NumPad)";
    for (int i = 1; i <= 12; ++i) table[111 + i] = L"F" + std::to_wstring(i);
    return table;
  }();
  return names;
}

// A decimal number in the whole text, without blanks or signs beyond a leading minus.
bool parseCode(const std::string& text, int& out) {
  // Example: "-12" gives -12, while "", "-", "+5", " 5" and "1x" are refused; any magnitude above
  // 0x7FFFFFFF is refused too, which also rejects "-2147483648".
  if (text.empty()) return false;
  size_t i = text[0] == '-' ? 1 : 0;
  if (i == text.size()) return false;
  long long value = 0;
  for (; i < text.size(); ++i) {
    if (text[i] < '0' || text[i] > '9') return false;
    value = value * 10 + (text[i] - '0');
    // Checking inside the loop stops the long long from overflowing on a long digit string.
    if (value > 0x7FFFFFFF) return false;
  }
  out = static_cast<int>(text[0] == '-' ? -value : value);
  return true;
}

}  // namespace

const std::map<int, std::wstring>& Shortcut::keyNameTable() { return keyNames(); }

std::wstring Shortcut::filePath() { return System::FileName::getExpandedPath(L"%AppData%/keyboard.ini"); }

Shortcut::Shortcut() {
  if (Setting::SettingService* settings = System::Service<Setting::SettingService>::get()) {
    const System::IniFile::SectionRef section = settings->keyCode().ref();
    // Each key of the section is a code and its value a name. A key that is not a number, or a
    // value that cannot be read, is skipped, and modifier bits in the code are dropped so the name
    // lands on the plain key.
    for (const auto& [key, value] : section.keys()) {
      int code = 0;
      if (!parseCode(key, code)) continue;
      std::wstring name;
      try {
        name = value.toString();
      } catch (const std::exception&) {
        continue;  // the builder logged the malformed text
      }
      if (!name.empty()) keyNames()[code & kKeyMask] = name;
    }
  }
  // Stored codes are read after the names and before any command registers.
  load();
}

void Shortcut::load() {
  // Reloading first forgets the earlier stored codes; entries already registered keep their codes.
  storedCodes.clear();
  const std::wstring path = filePath();
  if (!System::File::exists(path)) return;
  System::IniFile ini;
  ini.loadFile(path);
  for (int n = 0;; ++n) {
    const std::string name = "shortcut." + std::to_string(n);
    // The numbering must be unbroken, because a gap ends the reading; save numbers its sections
    // from 0 without gaps for this reason.
    if (!ini.hasSection(name)) return;
    const System::IniFile::SectionRef section = ini.getSection(name);
    const System::IniFile::VALUE& nameValue = section.findValue("name");
    const System::IniFile::VALUE& codeValue = section.findValue("code");
    int code = 0;
    std::wstring commandName;
    // A missing name or code, or a code that parseCode refuses, makes the section invalid.
    bool valid = nameValue.store && codeValue.store && parseCode(codeValue.text, code);
    if (valid) {
      try {
        commandName = nameValue.toString();
      } catch (const std::exception&) {
        valid = false;
      }
    }
    if (!valid) {
      System::Log::warn("Window::Shortcut::load", "keyboard.ini: [%s] has no valid name and code; reading stops.",
                        name.c_str());
      return;
    }
    storedCodes.emplace(commandName, code);  // the first section of a name wins
  }
}

void Shortcut::save() {
  const std::wstring path = filePath();
  System::Log::info("System::IniFile::Save::Save", L"saveFile : %s", path.c_str());
  std::string bytes;
  int n = 0;
  // Entries that keep their default, including those with no key by default, are skipped. An entry
  // that lost its default key to another command is written with code 0, so the loss survives a
  // restart.
  for (const Entry& entry : entries) {
    if (entry.code == entry.defaultCode) continue;
    bytes += "[shortcut." + std::to_string(n++) + "]\r\n";
    bytes += System::IniFile::Save::line("name", System::wideToUtf8(entry.name));
    bytes += System::IniFile::Save::line("code", std::to_string(entry.code));
  }
  try {
    // A whole new file replaces the old one, or the old one stays.
    System::File::replaceContents(path, bytes.data(), bytes.size());
  } catch (const std::exception& exception) {
    System::Log::error("Window::Shortcut::save", "keyboard.ini was not written; the stored keys stay as they were.\n%s",
                       exception.what());
  }
}

void Shortcut::registerCommand(const wchar_t* name, int defaultCode, Platform::NativeMenu* menu, int commandId) {
  Entry entry;
  entry.name = name ? name : L"";
  entry.defaultCode = defaultCode;
  entry.menu = menu;
  entry.commandId = commandId;
  auto stored = storedCodes.find(entry.name);
  // Example: two commands both defaulting to Ctrl+S register in turn; the first gets the key and
  // the second gets 0, so its caption shows no key.
  if (stored == storedCodes.end()) {
    // The first registered command keeps a key.
    entry.code = defaultCode != 0 && findByCode(defaultCode) ? 0 : defaultCode;
  } else {
    entry.code = stored->second;
    // The user gave this command its key: a command that only holds the key by default gives it up.
    if (entry.code != 0) {
      for (Entry& other : entries) {
        // Only entries without a stored code give way. Two commands the user stored with the same
        // code both keep it, and findByCode then reaches the one registered earlier.
        if (other.code != entry.code || storedCodes.count(other.name)) continue;
        other.code = 0;
        // An empty key name strips the key part from that item's caption.
        setItemKeyText(other.menu, other.commandId, getCodeName(0));
      }
    }
  }
  setItemKeyText(menu, commandId, getCodeName(entry.code));
  entries.push_back(std::move(entry));
}

Shortcut::Entry* Shortcut::findByCode(int code) {
  if (code == 0) return nullptr;
  for (Entry& entry : entries)
    if (entry.code == code) return &entry;
  return nullptr;
}

// Example: 'S' (83, 0x53) with Ctrl held gives 0x4053, and with Ctrl and Shift held gives 0x6053;
// the Menu key counts as Alt.
int Shortcut::currentCode(int virtualKey) {
  using Key = Platform::VirtualKey;
  int code = virtualKey;
  if (Key::isDown(Key::Control)) code += kCtrl;
  if (Key::isDown(Key::Shift)) code += kShift;
  if (Key::isDown(Key::Menu)) code += kAlt;
  return code;
}

int Shortcut::getDefaultCode(int virtualKey) {
  const Entry* entry = findByCode(currentCode(virtualKey));
  return entry ? entry->defaultCode : 0;
}

bool Shortcut::processKey(int virtualKey) {
  const int code = currentCode(virtualKey);
  Entry* entry = findByCode(code);
  if (!entry) {
    // Ctrl and Shift drop together; Alt stays.
    if ((code & 0x1FFF) == 0) return false;
    entry = findByCode(code & 0x1FFF);
    if (!entry) return false;
  }
  // The capture is cancelled before the undo check, so it ends even when the key is then refused.
  if (WindowMouseService* mouse = System::Service<WindowMouseService>::get()) mouse->cancelCapture();
  if (Undo::UndoService* undo = System::Service<Undo::UndoService>::get())
    if (undo->recording) return false;  // a mouse edit is in progress
  // Only the id is taken from the entry and the window service runs it; without that service the
  // key still counts as used.
  const int commandId = entry->commandId;
  if (WindowService* windows = System::Service<WindowService>::get()) windows->runCommand(commandId);
  return true;
}

std::wstring Shortcut::getCodeName(int code) {
  if (code == 0) return {};  // no key: nothing to name, nothing to warn about
  // Example: 0x6041 looks up key 0x41 ('A') and gives "Ctrl+Shift+A"; the modifiers always come in
  // the order Ctrl, Shift, Alt.
  const auto found = keyNames().find(code & kKeyMask);
  if (found == keyNames().end()) {
    System::Log::warn("Window::Shortcut::getCodeName", "invalid shortcut key code. %08x", code);
    return {};
  }
  std::wstring text;
  if (code & kCtrl) text += L"Ctrl+";
  if (code & kShift) text += L"Shift+";
  if (code & kAlt) text += L"Alt+";
  return text + found->second;
}

void Shortcut::eraseCommands(const std::function<bool(const Entry&)>& predicate) {
  // The remaining entries keep their order. storedCodes is left as it is, so re-registered
  // commands get their stored keys again.
  entries.erase(std::remove_if(entries.begin(), entries.end(), predicate), entries.end());
}

}  // namespace Window
