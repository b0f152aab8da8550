/*
 * Checks that the translation service reads its tables from a language file in the test data
 * folder, copes with broken or missing files, picks a language for the star setting, registers new
 * files and keeps the chosen language in the main store. The Translation helper holds the service
 * for one test and releases it at scope end. Tests change the language by setting the field and
 * reloading. The static translate and the active flag show which tables are consulted.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "support/TestEnv.h"
#include "system/Config.h"
#include "system/FileName.h"
#include "system/Service.h"
#include "system/Text.h"
#include "system/TranslateService.h"

using Translate::TranslateService;

namespace {

std::string languageFolder() {
  System::FileName::initializeVariableList();
  return kvtest::dataRoot() + "/Language";
}

// Holds the service from construction to destruction, so each test works on one acquired instance
// that is released on exit.
struct Translation {
  TranslateService& service = System::Service<TranslateService>::acquire();
  ~Translation() { System::Service<TranslateService>::release(); }
  void use(const wchar_t* language) {
    service.language = language;
    service.loadLanguage();
  }
};

}  // namespace

TEST(TranslateService, TablesComeFromTheLanguageFile) {
  kvtest::writeFile(languageFolder() + "/English.kvl2",
                    "[Message]\r\n一行目\\n二行目=Line one\\nLine two\r\n同じ=\r\n[Menu]\r\nファイル=File\r\n"
                    "[Effect]\r\nぼかし=Blur\r\n[Dialog]\r\n設定=Settings\r\n[Name]\r\nシーン=Scene\r\n");
  Translation t;
  t.use(L"English");
  ASSERT_TRUE(TranslateService::active.load());
  EXPECT_STREQ(TranslateService::translate(TranslateService::Kind::Message, L"一行目\n二行目"), L"Line one\nLine two");
  // An entry with an empty value gives back the source text itself.
  EXPECT_STREQ(TranslateService::translate(TranslateService::Kind::Message, L"同じ"), L"同じ");
  const wchar_t* unknown = L"未知";
  // An unknown text is returned as the very pointer passed in, not as a copy.
  EXPECT_EQ(TranslateService::translate(TranslateService::Kind::Menu, unknown), unknown);
  EXPECT_STREQ(t.service.translateMenu(L"ファイル"), L"File");
  EXPECT_STREQ(TranslateService::translate(TranslateService::Kind::Effect, L"ぼかし"), L"Blur");
  EXPECT_STREQ(TranslateService::translate(TranslateService::Kind::Dialog, L"設定"), L"Settings");
  EXPECT_STREQ(TranslateService::translate(TranslateService::Kind::Name, L"シーン"), L"Scene");
  // A null text passes through as null.
  EXPECT_EQ(t.service.table(TranslateService::Kind::Effect).translate(nullptr), nullptr);

  t.use(L"");  // built-in texts: the tables are kept but not consulted
  EXPECT_FALSE(TranslateService::active.load());
  EXPECT_STREQ(TranslateService::translate(TranslateService::Kind::Menu, L"ファイル"), L"ファイル");
  EXPECT_STREQ(t.service.translateMenu(L"ファイル"), L"ファイル");
}

TEST(TranslateService, MissingOrCorruptFilesNeverCrash) {
  std::string garbage(5000, '\0');
  for (size_t i = 0; i < garbage.size(); ++i) garbage[i] = static_cast<char>((i * 131) % 251);
  // The garbage section is followed by a second Menu section whose only entry has an empty value,
  // so a line break maps to itself after the damaged part.
  kvtest::writeFile(languageFolder() + "/Broken.kvl2", "[Menu]\n" + garbage + "\n[Menu]\n\\n=\n");
  Translation t;
  t.use(L"Broken");
  EXPECT_TRUE(TranslateService::active.load());
  EXPECT_STREQ(t.service.translateMenu(L"\n"), L"\n");
  t.use(L"NotInstalled");  // a missing file: empty tables, still active
  EXPECT_TRUE(TranslateService::active.load());
  EXPECT_STREQ(t.service.translateMenu(L"ファイル"), L"ファイル");
}

TEST(TranslateService, StarChoosesByTheUserInterfaceLanguage) {
  kvtest::writeFile(languageFolder() + "/Zulu.kvl2", "");
  kvtest::writeFile(languageFolder() + "/English.kvl2", "");
  // The extension differs, so this file is not listed. The list starts with Default, then the
  // other names in order.
  kvtest::writeFile(languageFolder() + "/Old.kvl22", "");
  Translation t;
  EXPECT_EQ(t.service.getLanguageList(), (std::vector<std::wstring>{L"Default", L"English", L"Zulu"}));
  // With a Japanese locale the star picks the built-in texts: the language becomes empty and
  // translation is inactive. With a German locale it picks English.
  setenv("LC_ALL", "ja_JP.UTF-8", 1);
  t.use(L"*");
  EXPECT_EQ(t.service.language, L"");
  EXPECT_FALSE(TranslateService::active.load());
  setenv("LC_ALL", "de_DE.UTF-8", 1);
  t.use(L"*");
  EXPECT_EQ(t.service.language, L"English");
  EXPECT_TRUE(TranslateService::active.load());
  unsetenv("LC_ALL");
}

TEST(TranslateService, RegisteringCopiesReplacesAndReloads) {
  kvtest::TempDir dir;
  kvtest::writeFile(languageFolder() + "/French.kvl2", "[Menu]\nファイル=Vieux\n");
  kvtest::writeFile(dir.file("French.kvl2"), "[Menu]\nファイル=Fichier\n[Message]\n言語ファイルを設定しました=Langue définie\n");
  std::vector<std::wstring> shown;
  int reloads = 0;
  TranslateService::setInformationHandler([&](const std::wstring& text) { shown.push_back(text); });
  TranslateService::addReloadListener([&] { ++reloads; });
  Translation t;
  // Registering copies the file over the one already in the language folder, selects it, reloads
  // once and shows the confirmation through the information handler, translated by the new file.
  t.service.registerLanguageFile(dir.wpath() + L"/French.kvl2");
  EXPECT_EQ(t.service.language, L"French");
  EXPECT_STREQ(t.service.translateMenu(L"ファイル"), L"Fichier");
  EXPECT_EQ(kvtest::readFile(languageFolder() + "/French.kvl2"), kvtest::readFile(dir.file("French.kvl2")));
  EXPECT_EQ(reloads, 1);
  EXPECT_EQ(shown, (std::vector<std::wstring>{L"Langue définie"}));

  try {
    t.service.registerLanguageFile(dir.wpath() + L"/Missing.kvl2");
    FAIL() << "no exception";
  } catch (const std::exception& e) {
    // Only the start of the error text is compared, since more may follow the status code.
    EXPECT_EQ(std::string(e.what()).rfind("CopyFile() failed.\n\n[Note]\nHRESULT: 0x80070002", 0), 0u) << e.what();
  }
  // A failed registration leaves the current language in place.
  EXPECT_EQ(t.service.language, L"French");
  TranslateService::setInformationHandler(nullptr);
}

TEST(TranslateService, TheLanguageIsKeptInTheMainStore) {
  kvtest::TempDir dir;
  System::IniFile& main = System::Config::acquireMainStore();
  main.getValue("Translate", "Language").text = "";
  {
    Translation t;
    EXPECT_EQ(t.service.language, L"");
    t.service.language = L"English";
  }
  // The Translation above has gone out of scope and released the service, and by then the language
  // set on it is found in the main store.
  EXPECT_EQ(main.getSection("Translate").getValue("Language").text, "English");
  System::Config::releaseMainStore();
}
