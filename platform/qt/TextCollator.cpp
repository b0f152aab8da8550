#include "platform/qt/TextCollator.h"

#include <QCollator>
#include <QLocale>

#include "platform/qt/DrawQt.h"

namespace Platform {
namespace {

// The text as it is compared: the compatibility form (full-width letters and digits and half-width katakana
// become ordinary ones), katakana as hiragana, case folded, and without symbols and punctuation.
QString folded(const std::wstring& text) {
  const QString normal = toQString(text).normalized(QString::NormalizationForm_KC).toCaseFolded();
  QString out;
  out.reserve(normal.size());
  for (QChar c : normal) {
    if (c.isPunct() || c.isSymbol()) continue;
    const char16_t u = c.unicode();
    out += u >= 0x30A1 && u <= 0x30F6 ? QChar(static_cast<char16_t>(u - 0x60)) : c;
  }
  return out;
}

QCollator& collator() {
  static QCollator instance = [] {
    QCollator made(QLocale::system());
    made.setCaseSensitivity(Qt::CaseInsensitive);
    return made;
  }();
  return instance;
}

int sign(int value) { return value < 0 ? -1 : value > 0 ? 1 : 0; }

// Digit runs compare by their value (then by length, so "01" follows "1"); other runs by the collator.
int compareRuns(const QString& a, const QString& b) {
  qsizetype i = 0, j = 0;
  while (i < a.size() && j < b.size()) {
    const bool digitA = a[i].isDigit(), digitB = b[j].isDigit();
    qsizetype endA = i, endB = j;
    while (endA < a.size() && a[endA].isDigit() == digitA) ++endA;
    while (endB < b.size() && b[endB].isDigit() == digitB) ++endB;
    const QString runA = a.mid(i, endA - i), runB = b.mid(j, endB - j);
    int order = 0;
    if (digitA && digitB) {
      qsizetype zerosA = 0, zerosB = 0;
      while (zerosA < runA.size() - 1 && runA[zerosA] == u'0') ++zerosA;
      while (zerosB < runB.size() - 1 && runB[zerosB] == u'0') ++zerosB;
      const QString valueA = runA.mid(zerosA), valueB = runB.mid(zerosB);
      order = valueA.size() != valueB.size() ? sign(static_cast<int>(valueA.size() - valueB.size()))
                                             : sign(valueA.compare(valueB));
      if (order == 0) order = sign(static_cast<int>(runA.size() - runB.size()));
    } else {
      order = sign(collator().compare(runA, runB));
    }
    if (order != 0) return order;
    i = endA;
    j = endB;
  }
  return sign(static_cast<int>((a.size() - i) - (b.size() - j)));
}

}  // namespace

int TextCollator::compare(const std::wstring& a, const std::wstring& b) { return compareRuns(folded(a), folded(b)); }

}  // namespace Platform
