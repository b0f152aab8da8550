#pragma once

#include <atomic>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

#include "system/Config.h"
#include "system/IniFile.h"

namespace Translate {

// The translation service: the built-in user-interface texts are the keys of five tables, filled from the chosen
// language file "%Language%/<name>.kvl2" (ini text with the sections "Effect", "Message", "Menu", "Dialog" and
// "Name"). While a language is active every shown text is looked up; a text without a translation shows as it
// is. Acquire it through System::Service<TranslateService>; the group "Translate" keeps the language name ("*"
// chooses at the next load, empty means the built-in texts).
class TranslateService {
 public:
  class Table {
   public:
    // The translation of text, or text itself (the same pointer) when there is none; null for null.
    const wchar_t* translate(const wchar_t* text) const;
    std::unordered_map<std::wstring, std::wstring> map;
  };
  enum class Kind { Effect, Message, Menu, Dialog, Name };

  TranslateService();
  ~TranslateService();
  TranslateService(const TranslateService&) = delete;
  TranslateService& operator=(const TranslateService&) = delete;

  // The lookup every caller applies: the table's translation while a language is active, else the text.
  static const wchar_t* translate(Kind kind, const wchar_t* text);
  const wchar_t* translateMenu(const std::wstring& text) const;
  Table& table(Kind kind);

  // Loads the language named by `language` (resolving "*" first); any failure falls back to the built-in texts.
  void loadLanguage();
  void loadSection(Table& table, const System::IniFile::SectionRef& section);
  // "Default", then the title of every "*.kvl2" in %Language% (in name order).
  std::vector<std::wstring> getLanguageList() const;
  // Copies a language file into %Language% (replacing one of the same name), makes it the language, reloads and
  // tells the user. A failed copy throws and changes nothing.
  void registerLanguageFile(const std::wstring& path);
  // Loads the language again and lets the user interface rebuild its texts (the reload listeners).
  void reload();

  // The user interface's part of a reload (menus, shortcuts, windows), registered by the window layer.
  static void addReloadListener(std::function<void()> listener);
  // Shows an information text to the user; without a handler the text goes to the log.
  static void setInformationHandler(std::function<void(const std::wstring&)> handler);
  static bool hasInformationHandler();

  // True while a language file is loaded.
  static std::atomic<bool> active;

  Table effect, message, menu, dialog, name;

 private:
  System::Config config_{"Translate"};

 public:
  std::wstring language = L"*";

 private:
  System::Config::String languageParameter_{config_, "Language", &language, L"*"};
  System::Config::AutoSave autoSave_{config_};
};

}  // namespace Translate
