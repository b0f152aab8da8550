/*
 * Picks and installs Qt's own "qtbase" translation catalogue for the language the program's texts
 * use. languageOf turns the title of a language file into a locale, and use loads that locale's
 * catalogue from Qt's translations folder and installs it into the application. The translator and
 * its locale name are kept in function-local statics, so at most one catalogue is installed
 * through this code at a time, and remove undoes it.
 */
#include "platform/qt/ToolkitLanguage.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>
#include <memory>

#include "system/Log.h"

namespace Platform {
namespace {

// The installed catalogue and the name of the language it was chosen for.
std::unique_ptr<QTranslator>& installed() {
  // The application holds only a pointer to an installed translator, so this static owns it until
  // remove.
  static std::unique_ptr<QTranslator> translator;
  return translator;
}
std::wstring& installedLanguage() {
  static std::wstring name;
  return name;
}

bool isLanguage(const QLocale& locale) {
  return locale.language() != QLocale::C && locale.language() != QLocale::AnyLanguage;
}

// The language a file's title names: a locale code, or a language's name in English or in the language itself
// (letter case aside); C when it names none.
QLocale namedLanguage(const QString& title) {
  const QString name = title.trimmed();
  if (name.isEmpty()) return QLocale::c();
  // Dashes become underscores, so "zh-TW" parses as the code zh_TW.
  const QLocale code(QString(name).replace(QLatin1Char('-'), QLatin1Char('_')));
  if (isLanguage(code)) return code;
  // The locales are scanned in Qt's order and the first language whose English or native name
  // matches wins.
  const auto all = QLocale::matchingLocales(QLocale::AnyLanguage, QLocale::AnyScript, QLocale::AnyTerritory);
  for (const QLocale& locale : all) {
    if (!isLanguage(locale)) continue;
    if (name.compare(QLocale::languageToString(locale.language()), Qt::CaseInsensitive) == 0 ||
        name.compare(locale.nativeLanguageName(), Qt::CaseInsensitive) == 0)
      return QLocale(locale.language(), locale.script(), locale.territory());
  }
  return QLocale::c();
}

QLocale languageOf(const std::wstring& languageFile) {
  // An empty title means the built-in texts, which are Japanese.
  if (languageFile.empty()) return QLocale(QLocale::Japanese, QLocale::Japan);
  const QLocale named = namedLanguage(QString::fromStdWString(languageFile));
  if (isLanguage(named)) return named;
  const QLocale desktop = QLocale::system();
  // A Japanese desktop gives C, so use installs nothing, because the unnamed file's language is
  // not the built-in Japanese.
  return desktop.language() == QLocale::Japanese ? QLocale::c() : desktop;
}

}  // namespace

void ToolkitLanguage::use(const std::wstring& languageFile) {
  // The old catalogue goes first, so any early return below leaves none installed.
  remove();
  if (!QCoreApplication::instance()) return;
  const QLocale locale = languageOf(languageFile);
  if (!isLanguage(locale) || locale.language() == QLocale::English) return;  // the toolkit's own texts
  const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
  auto translator = std::make_unique<QTranslator>();
  // The file sought is "qtbase_" followed by the locale's name, tried in the forms Qt derives from
  // the locale.
  if (!translator->load(locale, QStringLiteral("qtbase"), QStringLiteral("_"), folder)) {
    System::Log::warn("Platform::ToolkitLanguage::use", "no toolkit texts for [%s] in [%s]",
                      locale.name().toUtf8().constData(), folder.toUtf8().constData());
    return;
  }
  QCoreApplication::installTranslator(translator.get());
  installed() = std::move(translator);
  installedLanguage() = locale.name().toStdWString();
}

void ToolkitLanguage::remove() {
  if (!installed()) return;
  if (QCoreApplication::instance()) QCoreApplication::removeTranslator(installed().get());
  installed().reset();
  installedLanguage().clear();
}

std::wstring ToolkitLanguage::current() { return installedLanguage(); }

}  // namespace Platform
