/*
 * Keeps five lookup tables filled from a language file and answers lookups through them while the
 * static active flag is set. Construction loads the saved configuration and then the language.
 * reload and registerLanguageFile load it again and then run the reload listeners, so the window
 * layer can rebuild its texts. A load that throws a std::exception clears both language and
 * active, and the built-in texts show.
 */
#include "system/TranslateService.h"

#include <cstdlib>
#include <exception>

#include "system/Exception.h"
#include "system/File.h"
#include "system/FileName.h"
#include "system/Log.h"
#include "system/Service.h"
#include "system/StringHelper.h"
#include "system/Text.h"

namespace Translate {
namespace {

std::vector<std::function<void()>>& reloadListeners() {
  static std::vector<std::function<void()>> list;
  return list;
}

std::function<void(const std::wstring&)>& informationHandler() {
  static std::function<void(const std::wstring&)> handler;
  return handler;
}

// The user's interface language from the locale environment, as the C library reads it for messages.
bool isJapaneseUserInterface() {
  // The first non-empty variable decides. For example, LC_MESSAGES="en_US" outweighs
  // LANG="ja_JP.UTF-8", and "ja", "ja_JP" and "ja.UTF-8" all count as Japanese.
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* value = std::getenv(name);
    if (value && *value) return value[0] == 'j' && value[1] == 'a' && (value[2] == '\0' || value[2] == '_' || value[2] == '.');
  }
  return false;
}

std::wstring withLineFeeds(std::wstring text) {
  // Language files write a line break as a backslash followed by n. Keys and values both get real
  // line feeds, so they match the built-in texts.
  System::replaceAll(text, L"\\n", L"\n");
  return text;
}

}  // namespace

std::atomic<bool> TranslateService::active{false};

const wchar_t* TranslateService::Table::translate(const wchar_t* text) const {
  if (!text) return nullptr;
  auto found = map.find(text);
  // The returned pointer points into the table's own string, and the next loadSection of this
  // table frees it with map.clear().
  return found == map.end() ? text : found->second.c_str();
}

TranslateService::TranslateService() {
  config_.load();
  loadLanguage();
}

// Clearing the flag makes the static translate return texts unchanged once the service is gone.
TranslateService::~TranslateService() { active.store(false); }

const wchar_t* TranslateService::translate(Kind kind, const wchar_t* text) {
  TranslateService* service = System::Service<TranslateService>::get();
  if (!active.load() || !service) return text;
  return service->table(kind).translate(text);
}

const wchar_t* TranslateService::translateMenu(const std::wstring& text) const {
  return active.load() ? menu.translate(text.c_str()) : text.c_str();
}

TranslateService::Table& TranslateService::table(Kind kind) {
  switch (kind) {
    case Kind::Effect: return effect;
    case Kind::Message: return message;
    case Kind::Menu: return menu;
    case Kind::Dialog: return dialog;
    // Name, and any value outside the listed enumerators, falls through to the name table.
    case Kind::Name: break;
  }
  return name;
}

void TranslateService::loadLanguage() {
  // A "*" becomes empty under a Japanese locale. Otherwise it becomes the first file title in the
  // list, because entry 0 is "Default". With no files at all it stays empty.
  if (language == L"*") {
    language.clear();
    if (!isJapaneseUserInterface()) {
      std::vector<std::wstring> list = getLanguageList();
      if (list.size() > 1) language = list[1];
    }
  }
  if (language.empty()) {
    active.store(false);
    return;
  }
  // The tables fill one by one. If one throws partway through, the earlier tables keep their new
  // entries, but active stays false, so lookups skip them.
  try {
    System::IniFile store;
    store.loadFile(L"%Language%/" + language + L".kvl2");
    loadSection(effect, store.getSection("Effect"));
    loadSection(message, store.getSection("Message"));
    loadSection(menu, store.getSection("Menu"));
    loadSection(dialog, store.getSection("Dialog"));
    loadSection(name, store.getSection("Name"));
    active.store(true);
  } catch (const std::exception&) {
    language.clear();
    active.store(false);
  }
}

void TranslateService::loadSection(Table& table, const System::IniFile::SectionRef& section) {
  table.map.clear();
  table.map.reserve(section.keys().size());
  for (const auto& [key, value] : section.keys()) {
    std::wstring source = withLineFeeds(System::utf8ToWide(key));
    // An empty value maps the key to itself, so the text shows untranslated.
    std::wstring translation = value.text.empty() ? source : withLineFeeds(System::utf8ToWide(value.text));
    table.map[source] = std::move(translation);
  }
}

std::vector<std::wstring> TranslateService::getLanguageList() const {
  std::vector<std::wstring> list{L"Default"};
  for (const auto& file : System::File::findFiles(L"%Language%/*.kvl2", nullptr))
    list.push_back(System::FileName::getTitle(file.path));
  return list;
}

void TranslateService::registerLanguageFile(const std::wstring& path) {
  std::wstring source = System::FileName::getExpandedPath(path);
  // With no '/', rfind gives npos, and npos + 1 wraps to 0, so the whole path is taken as the
  // name.
  std::wstring fileName = source.substr(source.rfind(L'/') + 1);
  std::wstring target = System::FileName::getExpandedPath(L"%Language%/" + fileName);
  if (!System::File::copyFile(source, target))
    throw System::Exception::fromLastError("CopyFile", "Translate::TranslateService::registerLanguageFile");
  language = System::FileName::getTitle(target);
  reload();
  // Only a successful load translates this message. Otherwise the built-in text is used.
  const wchar_t* text = active.load() ? message.translate(L"言語ファイルを設定しました") : L"言語ファイルを設定しました";
  if (informationHandler())
    informationHandler()(text);
  else
    System::Log::info("Translate::TranslateService::registerLanguageFile", L"%s", text);
}

void TranslateService::reload() {
  loadLanguage();
  // The listeners run even after a failed load, so the interface rebuilds with the built-in texts.
  for (const auto& listener : reloadListeners()) listener();
}

void TranslateService::addReloadListener(std::function<void()> listener) {
  reloadListeners().push_back(std::move(listener));
}

void TranslateService::setInformationHandler(std::function<void(const std::wstring&)> handler) {
  informationHandler() = std::move(handler);
}

bool TranslateService::hasInformationHandler() { return static_cast<bool>(informationHandler()); }

}  // namespace Translate
