#pragma once

#include <string>

namespace Platform {

// The toolkit's own texts (the standard buttons of its dialogs, the file dialogs' labels, its edit menus) in the
// language of the program's texts: the toolkit's catalogue "qtbase" of that language, from the toolkit's
// translations folder. Used on the user-interface thread once the Qt application object exists.
class ToolkitLanguage {
 public:
  // Installs the catalogue for the program's texts in place of the one installed before. languageFile is the
  // title of the language file the program shows, empty while it shows its built-in (Japanese) texts. A file
  // named for a language (its code such as "en", "pt_BR", "zh-TW", or its name in English or in itself such as
  // "English", "Deutsch") takes that language; any other name takes the desktop's language, except Japanese,
  // which is the built-in texts' and not the file's. Without a catalogue of that language the toolkit keeps its
  // own English texts.
  static void use(const std::wstring& languageFile);
  // Removes the installed catalogue: the toolkit's English texts.
  static void remove();
  // The locale the installed catalogue was chosen for ("ja_JP", "zh_TW"), empty when none is installed.
  static std::wstring current();
};

}  // namespace Platform
