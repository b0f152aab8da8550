#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace Platform {
class NativeMenu;
}

namespace Window {

// The keyboard commands: every menu-bar command that its menu declares as a shortcut, with its name (the top
// menu's caption, ":" and the item's caption), its key code, the default key code it asked for and the menu
// item it runs. Key codes are a virtual-key code in the low 12 bits plus 0x4000 for Ctrl, 0x2000 for Shift and
// 0x1000 for Alt; 0 is no key. The user's changed keys live in "%AppData%\keyboard.ini" by command name. One
// process-wide instance (System::Service), made before the mouse and window services; user-interface thread
// only.
class Shortcut {
 public:
  static constexpr int kAlt = 0x1000;
  static constexpr int kShift = 0x2000;
  static constexpr int kCtrl = 0x4000;
  static constexpr int kKeyMask = 0x0FFF;

  struct Entry {
    std::wstring name;
    int code = 0;
    int defaultCode = 0;
    Platform::NativeMenu* menu = nullptr;
    int commandId = 0;
  };

  // Extends the key names from the system configuration's "KeyCode" section (virtual-key code = name), then
  // reads keyboard.ini.
  Shortcut();

  // Reads the stored codes: sections "shortcut.0", "shortcut.1", ... up to the first one missing, each with
  // "name" and "code"; the first section of a name wins. A section without them, or with a code that is not a
  // number, ends the reading (logged); the pairs before it stay. A missing file stores nothing.
  void load();
  // Writes keyboard.ini anew with every entry whose code differs from its default. A file that cannot be
  // written is logged and the previous one stays as it was.
  void save();

  // Adds a command. A stored code for the name is its code; without one it takes the default code unless
  // another entry holds that key already (then none). The key's name is shown in the item's caption.
  void registerCommand(const wchar_t* name, int defaultCode, Platform::NativeMenu* menu, int commandId);
  // The first entry whose code is code; null for 0 or no match.
  Entry* findByCode(int code);
  // The default code of the entry bound to the key with the modifiers held now; 0 when none.
  int getDefaultCode(int virtualKey);
  // Runs the command bound to a key pressed now (Ctrl and Shift, held or not, fall back to the plain key; Alt
  // stays); true when the key was used.
  bool processKey(int virtualKey);
  // "Ctrl+", "Shift+", "Alt+" and the key's name; empty (and logged) for a key without a name.
  static std::wstring getCodeName(int code);
  // Every key that has a name (virtual-key code → name), for choosing keys.
  static const std::map<int, std::wstring>& keyNameTable();
  // The code of the key with the modifiers held now.
  static int currentCode(int virtualKey);
  void eraseCommands(const std::function<bool(const Entry&)>& predicate);

  // The path of the shortcut file.
  static std::wstring filePath();

  std::vector<Entry> entries;
  std::map<std::wstring, int> storedCodes;
};

}  // namespace Window
