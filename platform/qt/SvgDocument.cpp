/*
 * Holds an SVG file as an editable element tree and draws it with the toolkit's SVG renderer.
 * create reads the bytes into the tree and resolves the fill and fill-opacity cascade from style
 * attributes and text/css style sheets into plain attributes. It then writes the tree back to XML
 * and keeps the document only if the renderer accepts that text. Edits go through the element
 * setters. Each render writes the tree out again at the requested size, moving colour alpha into
 * fill-opacity, and fits the view box itself before drawing.
 */
#include "platform/qt/SvgDocument.h"

#include <QByteArray>
#include <QColor>
#include <QPainter>
#include <QSvgRenderer>
#include <QXmlStreamReader>
#include <algorithm>
#include <cmath>
#include <cwctype>
#include <map>
#include <optional>

#include "platform/qt/DrawQt.h"
#include "platform/qt/QtApplication.h"
#include "system/Text.h"

namespace Platform {
namespace {

// Only these five characters count as white space; other Unicode spaces do not.
bool isSpace(wchar_t c) { return c == L' ' || c == L'\t' || c == L'\n' || c == L'\r' || c == L'\f'; }

std::wstring trim(const std::wstring& text) {
  size_t begin = 0, end = text.size();
  while (begin < end && isSpace(text[begin])) ++begin;
  while (end > begin && isSpace(text[end - 1])) --end;
  return text.substr(begin, end - begin);
}

// Only ASCII letters are folded. Keywords, property names and colour names are compared in this
// lower case.
std::wstring lower(std::wstring text) {
  for (wchar_t& c : text)
    if (c >= L'A' && c <= L'Z') c = static_cast<wchar_t>(c - L'A' + L'a');
  return text;
}

// --- Colours -------------------------------------------------------------------------------------------------

int hexDigit(wchar_t c) {
  if (c >= L'0' && c <= L'9') return c - L'0';
  if (c >= L'a' && c <= L'f') return c - L'a' + 10;
  if (c >= L'A' && c <= L'F') return c - L'A' + 10;
  return -1;
}

// One number of a functional colour: 0 to 255, or a percentage of 255 (scale 1 for the alpha part).
bool colorComponent(const std::wstring& text, float scale, float* out) {
  std::wstring t = trim(text);
  bool percent = !t.empty() && t.back() == L'%';
  if (percent) t.pop_back();
  if (t.empty()) return false;
  // The whole trimmed text must be a number: strtod's end must reach the end of the string, so
  // "12px" or "50 %" fail.
  std::string narrow(t.begin(), t.end());
  char* end = nullptr;
  double v = std::strtod(narrow.c_str(), &end);
  if (end != narrow.c_str() + narrow.size() || !std::isfinite(v)) return false;
  // "50%" gives 0.5 whatever the scale; "128" with scale 255 gives about 0.502; "300" is clamped
  // to 1.
  if (percent) v = v / 100.0;
  else v = v / scale;
  *out = static_cast<float>(std::clamp(v, 0.0, 1.0));
  return true;
}

// CSS colour texts: #rgb, #rgba, #rrggbb, #rrggbbaa, rgb(), rgba(), "transparent" and the SVG colour names.
bool parseColor(const std::wstring& value, System::ColorRGBA* out) {
  const std::wstring text = trim(value);
  if (text.empty()) return false;
  if (text[0] == L'#') {
    const std::wstring digits = text.substr(1);
    for (wchar_t c : digits)
      if (hexDigit(c) < 0) return false;
    // pair reads two digits as one byte, so "80" gives 128/255. single repeats one digit, so "8"
    // gives 8 * 17 = 136/255, the same as "88".
    auto pair = [&](size_t i) { return (hexDigit(digits[i]) * 16 + hexDigit(digits[i + 1])) / 255.0f; };
    auto single = [&](size_t i) { return hexDigit(digits[i]) * 17 / 255.0f; };
    // Any other length, such as five digits or a lone '#', is refused.
    switch (digits.size()) {
      case 3:
      case 4:
        *out = {single(0), single(1), single(2), digits.size() == 4 ? single(3) : 1.0f};
        return true;
      case 6:
      case 8:
        *out = {pair(0), pair(2), pair(4), digits.size() == 8 ? pair(6) : 1.0f};
        return true;
      default:
        return false;
    }
  }
  // Keywords and functions are matched in lower case, so "Transparent" and "RGB(1,2,3)" are
  // accepted.
  const std::wstring name = lower(text);
  if (name == L"transparent") {
    *out = {0, 0, 0, 0};
    return true;
  }
  // Each function name accepts three or four parts, so rgb() with an alpha and rgba() without one
  // are both read.
  for (const wchar_t* function : {L"rgba(", L"rgb("}) {
    const std::wstring prefix = function;
    if (name.compare(0, prefix.size(), prefix) != 0) continue;
    // Once a prefix matches, a text that does not end in ')' fails the whole colour; it is never
    // tried as a name.
    if (name.back() != L')') return false;
    std::vector<std::wstring> parts;
    std::wstring inner = name.substr(prefix.size(), name.size() - prefix.size() - 1), part;
    for (wchar_t c : inner) {
      if (c == L',') parts.push_back(part), part.clear();
      else part.push_back(c);
    }
    parts.push_back(part);
    // Parts are split only at commas, so space-separated arguments form one part and fail.
    if (parts.size() != 3 && parts.size() != 4) return false;
    System::ColorRGBA c;
    if (!colorComponent(parts[0], 255, &c.r) || !colorComponent(parts[1], 255, &c.g) ||
        !colorComponent(parts[2], 255, &c.b))
      return false;
    c.a = 1.0f;
    // Alpha uses scale 1, so "0.5" and "50%" both give 0.5.
    if (parts.size() == 4 && !colorComponent(parts[3], 1, &c.a)) return false;
    *out = c;
    return true;
  }
  // Colour names: Qt knows the SVG set.
  for (wchar_t c : name)
    if (c < L'a' || c > L'z') return false;
  const QColor named = QColor::fromString(QString::fromStdWString(name));
  if (!named.isValid()) return false;
  *out = {static_cast<float>(named.redF()), static_cast<float>(named.greenF()), static_cast<float>(named.blueF()),
          1.0f};
  return true;
}

// The keywords are compared in lower case. A url() keeps its reference in its original case, taken
// up to the first ')' without checking what follows. A colour is tried last, and out is written
// only on success.
bool parsePaint(const std::wstring& value, SvgPaint* out) {
  const std::wstring text = trim(value);
  const std::wstring name = lower(text);
  SvgPaint paint;
  if (name == L"none") {
    paint.type = SvgPaintType::None;
  } else if (name == L"currentcolor") {
    paint.type = SvgPaintType::CurrentColor;
  } else if (name.compare(0, 4, L"url(") == 0) {
    const size_t close = text.find(L')');
    if (close == std::wstring::npos) return false;
    paint.type = SvgPaintType::Uri;
    paint.uri = trim(text.substr(4, close - 4));
  } else if (parseColor(text, &paint.color)) {
    paint.type = SvgPaintType::Color;
  } else {
    return false;
  }
  *out = paint;
  return true;
}

// A fill opacity: a number or a percentage, clamped to 0 ... 1; the fallback for a text that is neither.
float parseOpacity(const std::wstring& value, float fallback) {
  float v = 0.0f;
  return colorComponent(value, 1.0f, &v) ? v : fallback;
}

// Six significant digits in the shortest form: 0.5 gives "0.5", 2 gives "2", and 1234567 gives
// "1.23457e+06".
std::wstring formatNumber(double v) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%.6g", v);
  std::string text = buffer;
  return std::wstring(text.begin(), text.end());
}

// An opaque colour becomes #rrggbb; {1, 0.5, 0, 1} gives #ff8000, because 0.5 * 255 = 127.5 rounds
// to 128 = 0x80. Any other colour becomes rgba() with byte channels and a numeric alpha, which
// parseColor reads back.
std::wstring colorText(const System::ColorRGBA& color) {
  auto byte = [](float v) { return static_cast<int>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); };
  wchar_t buffer[64];
  if (color.a >= 1.0f) {
    std::swprintf(buffer, 64, L"#%02x%02x%02x", byte(color.r), byte(color.g), byte(color.b));
    return buffer;
  }
  return L"rgba(" + std::to_wstring(byte(color.r)) + L"," + std::to_wstring(byte(color.g)) + L"," +
         std::to_wstring(byte(color.b)) + L"," + formatNumber(std::clamp(color.a, 0.0f, 1.0f)) + L")";
}

// --- Style declarations and sheets ---------------------------------------------------------------------------

struct Declaration {
  std::wstring name;  // lower case
  std::wstring value;
  // Set when the value ended in "!important"; that marker is then cut off the value.
  bool important = false;
};

// "a: b; c: d !important" into declarations; semicolons inside quotes and parentheses do not split.
std::vector<Declaration> parseDeclarations(const std::wstring& text) {
  std::vector<Declaration> list;
  std::vector<std::wstring> parts;
  std::wstring part;
  int depth = 0;
  wchar_t quote = 0;
  for (wchar_t c : text) {
    // Inside quotes only the matching quote ends the quoted text; semicolons and parentheses there
    // are kept as text.
    if (quote) {
      if (c == quote) quote = 0;
    } else if (c == L'"' || c == L'\'') {
      quote = c;
    } else if (c == L'(') {
      ++depth;
    } else if (c == L')') {
      // A stray ')' cannot make the depth negative, so later semicolons still split.
      depth = std::max(0, depth - 1);
    } else if (c == L';' && depth == 0) {
      parts.push_back(part);
      part.clear();
      continue;
    }
    part.push_back(c);
  }
  parts.push_back(part);
  // A part without a colon, such as the empty text after a final semicolon, is dropped.
  for (const std::wstring& p : parts) {
    const size_t colon = p.find(L':');
    if (colon == std::wstring::npos) continue;
    Declaration d;
    d.name = lower(trim(p.substr(0, colon)));
    d.value = trim(p.substr(colon + 1));
    const size_t bang = d.value.rfind(L'!');
    // Only the last '!' is tested: "red ! Important" gives the value "red" and marks it important.
    if (bang != std::wstring::npos && lower(trim(d.value.substr(bang + 1))) == L"important") {
      d.important = true;
      d.value = trim(d.value.substr(0, bang));
    }
    if (!d.name.empty()) list.push_back(std::move(d));
  }
  return list;
}

// Joins declarations with ';' and no spaces: {fill red, stroke blue important} gives
// "fill:red;stroke:blue !important", which parseDeclarations reads back as the same list.
std::wstring declarationsText(const std::vector<Declaration>& list) {
  std::wstring text;
  for (const Declaration& d : list) {
    if (!text.empty()) text += L";";
    text += d.name + L":" + d.value + (d.important ? L" !important" : L"");
  }
  return text;
}

// One compound selector: a type (empty for any), ids, classes and attribute tests.
struct Compound {
  std::wstring type;
  std::vector<std::wstring> ids;
  std::vector<std::wstring> classes;
  struct Attribute {
    std::wstring name, value;
    wchar_t op = 0;  // 0 present, '=' equal, '~' one of the words
  };
  std::vector<Attribute> attributes;
};

// A complex selector, rightmost compound last; combinators[i] joins parts[i] and parts[i + 1] (' ' or '>').
struct Selector {
  std::vector<Compound> parts;
  std::vector<wchar_t> combinators;
  // Summed over all compounds: each id weighs 1000000, each class or attribute test 1000, and a
  // type 1. So one id outranks up to 999 classes.
  long specificity = 0;
};

// Any character above 127 counts, so non-ASCII names are read whole.
bool isNameChar(wchar_t c) { return std::iswalnum(static_cast<wint_t>(c)) || c == L'-' || c == L'_' || c > 127; }

// Returns nothing for any selector it cannot match exactly, so the caller drops that selector
// instead of matching too many elements.
std::optional<Selector> parseSelector(const std::wstring& text) {
  Selector selector;
  size_t i = 0;
  const size_t n = text.size();
  auto readName = [&]() {
    std::wstring name;
    while (i < n && (isNameChar(text[i]) || text[i] == L'\\')) {
      // A backslash takes the next character literally, so "a\.b" reads as the name "a.b". A
      // backslash at the very end stays in the name.
      if (text[i] == L'\\' && i + 1 < n) ++i;
      name.push_back(text[i++]);
    }
    return name;
  };
  wchar_t pending = 0;
  while (i < n) {
    bool space = false;
    while (i < n && isSpace(text[i])) ++i, space = true;
    if (i >= n) break;
    if (text[i] == L'>' || text[i] == L'+' || text[i] == L'~') {
      if (text[i] != L'>') return std::nullopt;  // sibling combinators are not supported
      pending = L'>';
      ++i;
      continue;
    }
    if (!selector.parts.empty()) {
      if (!pending && !space) return std::nullopt;
      selector.combinators.push_back(pending ? pending : L' ');
    } else if (pending) {
      return std::nullopt;
    }
    pending = 0;
    Compound compound;
    bool any = false;
    if (text[i] == L'*') {
      ++i;
      any = true;
    } else if (isNameChar(text[i])) {
      compound.type = readName();
      any = true;
    }
    // The rest of the compound runs to white space or a combinator. Each piece is an id, a class
    // or an attribute test.
    while (i < n && !isSpace(text[i]) && text[i] != L'>' && text[i] != L'+' && text[i] != L'~') {
      const wchar_t c = text[i++];
      if (c == L'#' || c == L'.') {
        std::wstring name = readName();
        if (name.empty()) return std::nullopt;
        (c == L'#' ? compound.ids : compound.classes).push_back(std::move(name));
      } else if (c == L'[') {
        const size_t close = text.find(L']', i);
        if (close == std::wstring::npos) return std::nullopt;
        std::wstring inside = text.substr(i, close - i);
        i = close + 1;
        Compound::Attribute a;
        size_t eq = inside.find(L'=');
        if (eq == std::wstring::npos) {
          a.name = trim(inside);
        } else {
          a.op = L'=';
          // "~=" tests one word of the value. Any other operator, such as "^=", "|=" or "*=",
          // fails the selector.
          if (eq > 0 && inside[eq - 1] == L'~') a.op = L'~';
          else if (eq > 0 && !isNameChar(inside[eq - 1]) && !isSpace(inside[eq - 1])) return std::nullopt;
          a.name = trim(inside.substr(0, a.op == L'~' ? eq - 1 : eq));
          a.value = trim(inside.substr(eq + 1));
          // Matching quotes around the value are removed, so [x="1"] and [x=1] test the same
          // thing.
          if (a.value.size() >= 2 && (a.value[0] == L'"' || a.value[0] == L'\'') && a.value.back() == a.value[0])
            a.value = a.value.substr(1, a.value.size() - 2);
        }
        if (a.name.empty()) return std::nullopt;
        compound.attributes.push_back(std::move(a));
      } else {
        return std::nullopt;  // pseudo-classes and anything else this reader does not know
      }
      any = true;
    }
    if (!any) return std::nullopt;
    // For "svg > g.a#b" the sum is 1 for svg plus 1000000 + 1000 + 1 for the second compound,
    // which gives 1001002.
    selector.specificity += static_cast<long>(compound.ids.size()) * 1000000L +
                            static_cast<long>(compound.classes.size() + compound.attributes.size()) * 1000L +
                            (compound.type.empty() ? 0 : 1);
    selector.parts.push_back(std::move(compound));
  }
  // A trailing '>' with nothing after it fails, as does an empty text.
  if (selector.parts.empty() || pending) return std::nullopt;
  return selector;
}

struct Rule {
  std::wstring selectorText;
  std::vector<Selector> selectors;  // the ones this reader understands
  std::vector<Declaration> declarations;
  // Numbers the rules of all style sheets in source order; at equal specificity the later rule
  // wins.
  int order = 0;
};

std::wstring stripComments(const std::wstring& text) {
  std::wstring out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == L'/' && i + 1 < text.size() && text[i + 1] == L'*') {
      const size_t end = text.find(L"*/", i + 2);
      if (end == std::wstring::npos) break;
      i = end + 1;
      continue;
    }
    out.push_back(text[i]);
  }
  return out;
}

// The index just past the block that opens at text[open] ('{'), or npos.
size_t blockEnd(const std::wstring& text, size_t open) {
  // Counts nested braces that are outside quotes: for "{a{b}c}" at 0 it returns 7. A block that
  // never closes gives npos.
  int depth = 0;
  wchar_t quote = 0;
  for (size_t i = open; i < text.size(); ++i) {
    const wchar_t c = text[i];
    if (quote) {
      if (c == quote) quote = 0;
    } else if (c == L'"' || c == L'\'') {
      quote = c;
    } else if (c == L'{') {
      ++depth;
    } else if (c == L'}') {
      if (--depth == 0) return i + 1;
    }
  }
  return std::wstring::npos;
}

// A style sheet: its rules (those at the top level; rules inside at-rules are kept as text only) and the sheet as
// text again, its fill declarations left out.
struct StyleSheet {
  std::vector<Rule> rules;
  std::wstring rewritten;
};

// *order carries on across calls, so rules of a later style element rank after those of earlier
// ones.
StyleSheet parseStyleSheet(const std::wstring& source, int* order) {
  StyleSheet sheet;
  const std::wstring text = stripComments(source);
  size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && isSpace(text[i])) ++i;
    if (i >= text.size()) break;
    // At-rules are copied through unchanged, up to their ';' or the end of their block, whichever
    // comes first. Their inner rules take no part in the cascade, so fills inside them stay in the
    // rewritten sheet.
    if (text[i] == L'@') {
      const size_t brace = text.find(L'{', i), semicolon = text.find(L';', i);
      size_t end;
      if (brace != std::wstring::npos && (semicolon == std::wstring::npos || brace < semicolon))
        end = blockEnd(text, brace);
      else
        end = semicolon == std::wstring::npos ? std::wstring::npos : semicolon + 1;
      if (end == std::wstring::npos) end = text.size();
      sheet.rewritten += text.substr(i, end - i) + L"\n";
      i = end;
      continue;
    }
    const size_t brace = text.find(L'{', i);
    // Text after the last block that contains no '{' is dropped.
    if (brace == std::wstring::npos) break;
    size_t end = blockEnd(text, brace);
    if (end == std::wstring::npos) end = text.size();
    Rule rule;
    rule.selectorText = trim(text.substr(i, brace - i));
    // The body leaves out the closing brace. For a block that runs unterminated to the end, the
    // last character is kept unless it is '}'.
    const size_t bodyEnd = end > brace && end <= text.size() && text[end - 1] == L'}' ? end - 1 : end;
    rule.declarations = parseDeclarations(text.substr(brace + 1, bodyEnd - brace - 1));
    rule.order = (*order)++;
    std::wstring part;
    int depth = 0;
    // Commas inside () or [] do not split, so "a, [x=\"1,2\"]" gives two selectors.
    for (wchar_t c : rule.selectorText) {
      if (c == L'(' || c == L'[') ++depth;
      if (c == L')' || c == L']') --depth;
      if (c == L',' && depth == 0) {
        // A selector this reader cannot parse is left out of the rule, but the rule still applies
        // through its other selectors and its text stays in the rewritten sheet.
        if (auto s = parseSelector(trim(part))) rule.selectors.push_back(std::move(*s));
        part.clear();
      } else {
        part.push_back(c);
      }
    }
    if (auto s = parseSelector(trim(part))) rule.selectors.push_back(std::move(*s));
    // The rewritten rule keeps every declaration except fill and fill-opacity, which have moved
    // into attributes. The rule is written even when nothing is left in it.
    std::vector<Declaration> kept;
    for (const Declaration& d : rule.declarations)
      if (d.name != L"fill" && d.name != L"fill-opacity") kept.push_back(d);
    sheet.rewritten += rule.selectorText + L"{" + declarationsText(kept) + L"}\n";
    sheet.rules.push_back(std::move(rule));
    i = end;
  }
  return sheet;
}

// Splits on white space and drops empty words: " a  b " gives {"a", "b"}.
std::vector<std::wstring> words(const std::wstring& text) {
  std::vector<std::wstring> list;
  std::wstring word;
  for (wchar_t c : text) {
    if (isSpace(c)) {
      if (!word.empty()) list.push_back(word), word.clear();
    } else {
      word.push_back(c);
    }
  }
  if (!word.empty()) list.push_back(word);
  return list;
}

}  // namespace

// --- Elements ------------------------------------------------------------------------------------------------

bool SvgElement::isAttributeSpecified(const std::wstring& name) const {
  for (const auto& a : attributes_)
    if (a.first == name) return true;
  return false;
}

// The first attribute with the name wins. A missing one reads as empty, so only
// isAttributeSpecified tells an empty value apart from no value.
std::wstring SvgElement::getAttribute(const std::wstring& name) const {
  for (const auto& a : attributes_)
    if (a.first == name) return a.second;
  return {};
}

// Fails both when the attribute is missing and when its text is not a paint; out is written only
// on success.
int32_t SvgElement::getPaint(const std::wstring& name, SvgPaint* out) const {
  if (!out || !isAttributeSpecified(name)) return kDrawInvalidArgument;
  return parsePaint(getAttribute(name), out) ? kDrawOk : kDrawInvalidArgument;
}

// An existing value is replaced in place, so the attribute keeps its position; a new attribute
// goes at the end.
void SvgElement::setAttribute(const std::wstring& name, const std::wstring& value) {
  for (auto& a : attributes_) {
    if (a.first == name) {
      a.second = value;
      return;
    }
  }
  attributes_.emplace_back(name, value);
}

// A colour with alpha below 1 is stored as rgba(); when it is a fill, write turns that alpha into
// fill-opacity.
void SvgElement::setColor(const std::wstring& name, const System::ColorRGBA& color) {
  setAttribute(name, colorText(color));
}

void SvgElement::setNumber(const std::wstring& name, float value) { setAttribute(name, formatNumber(value)); }

// --- Reading -------------------------------------------------------------------------------------------------

struct SvgTree {
  // Fails on a second top-level element, nesting deeper than kMaxDepth, an end tag with nothing
  // open, an XML error, or a root whose local name is not svg.
  static int32_t read(const std::string& bytes, SvgDocument& document);
  static void resolveFills(SvgDocument& document);
  // Consecutive Characters tokens are merged into one text child, so the tree never holds two text
  // children in a row.
  static void appendText(SvgElement& element, const QStringView& text) {
    std::wstring wide = toWString(text.toString());
    if (!element.children_.empty() && !element.children_.back().element)
      element.children_.back().text += wide;
    else
      element.children_.push_back({nullptr, std::move(wide)});
  }
  static bool matches(const SvgElement& element, const Compound& compound);
  static bool matches(const SvgElement& element, const Selector& selector, size_t part);
  // The fill opacity an element inherits as written (original), the alpha of the fill colour it inherits, and
  // the fill opacity the written document gives it.
  struct Opacity {
    float original = 1.0f;
    float fillAlpha = 1.0f;
    float written = 1.0f;
  };
  static void write(std::string& out, const SvgElement& element, const float* width, const float* height,
                    bool isRoot, const Opacity& inherited);
};

int32_t SvgTree::read(const std::string& bytes, SvgDocument& document) {
  // fromRawData wraps the bytes without copying them. bytes outlives the reader, which lives only
  // for this call.
  QXmlStreamReader reader(QByteArray::fromRawData(bytes.data(), static_cast<qsizetype>(bytes.size())));
  // Namespace declarations stay attributes and names stay as written, so the document is written back alike.
  reader.setNamespaceProcessing(false);
  std::vector<SvgElement*> open;
  while (!reader.atEnd()) {
    const QXmlStreamReader::TokenType token = reader.readNext();
    if (token == QXmlStreamReader::StartElement) {
      if (open.empty() && document.root_) return kSvgInvalidData;
      if (static_cast<int>(open.size()) >= SvgDocument::kMaxDepth) return kSvgInvalidData;
      auto element = std::make_unique<SvgElement>();
      // The local name is the part after the last colon, so "svg:rect" gives "rect". Selectors and
      // the root check use the local name; writing uses the qualified name.
      element->qualifiedName_ = toWString(reader.qualifiedName().toString());
      const size_t colon = element->qualifiedName_.rfind(L':');
      element->localName_ =
          colon == std::wstring::npos ? element->qualifiedName_ : element->qualifiedName_.substr(colon + 1);
      for (const QXmlStreamAttribute& a : reader.attributes())
        element->attributes_.emplace_back(toWString(a.qualifiedName().toString()), toWString(a.value().toString()));
      SvgElement* raw = element.get();
      if (open.empty()) {
        document.root_ = std::move(element);
      } else {
        SvgElement* parent = open.back();
        raw->parent_ = parent;
        // The sibling link is taken from the last element child, skipping text children. When
        // there is none, the new element becomes firstChild_.
        SvgElement* last = nullptr;
        for (auto it = parent->children_.rbegin(); it != parent->children_.rend() && !last; ++it)
          last = it->element.get();
        if (last) last->nextSibling_ = raw;
        else parent->firstChild_ = raw;
        // raw was taken before the move; it stays valid because the unique_ptr keeps the same
        // object.
        parent->children_.push_back({std::move(element), {}});
      }
      open.push_back(raw);
    } else if (token == QXmlStreamReader::EndElement) {
      if (open.empty()) return kSvgInvalidData;
      open.pop_back();
    } else if (token == QXmlStreamReader::Characters) {
      // Comments, processing instructions and any text outside the root element are not kept.
      if (!open.empty()) appendText(*open.back(), reader.text());
    }
  }
  // Elements left open, reader errors, or a document with no element at all fail.
  if (reader.hasError() || !document.root_ || !open.empty()) return kSvgInvalidData;
  if (document.root_->localName_ != L"svg") return kSvgInvalidData;
  return kDrawOk;
}

bool SvgTree::matches(const SvgElement& element, const Compound& compound) {
  // Type selectors compare the local name, and the comparison is case-sensitive.
  if (!compound.type.empty() && compound.type != element.localName_) return false;
  // Every id in the compound must equal the id attribute, so "#a#b" matches nothing.
  for (const std::wstring& id : compound.ids)
    if (element.getAttribute(L"id") != id) return false;
  if (!compound.classes.empty()) {
    const std::vector<std::wstring> classes = words(element.getAttribute(L"class"));
    for (const std::wstring& c : compound.classes)
      if (std::find(classes.begin(), classes.end(), c) == classes.end()) return false;
  }
  for (const Compound::Attribute& a : compound.attributes) {
    // The attribute must be present even for an '=' test against an empty value.
    if (!element.isAttributeSpecified(a.name)) return false;
    const std::wstring value = element.getAttribute(a.name);
    if (a.op == L'=' && value != a.value) return false;
    if (a.op == L'~') {
      const std::vector<std::wstring> list = words(value);
      if (std::find(list.begin(), list.end(), a.value) == list.end()) return false;
    }
  }
  return true;
}

// Whether the element matches the selector up to (and including) parts[part] as its rightmost compound.
bool SvgTree::matches(const SvgElement& element, const Selector& selector, size_t part) {
  // For "g > rect" and a rect element, part 1 is tested against the rect, then '>' tests only its
  // parent against part 0. With a space combinator every ancestor is tried until one matches.
  if (!matches(element, selector.parts[part])) return false;
  if (part == 0) return true;
  const wchar_t combinator = selector.combinators[part - 1];
  for (const SvgElement* up = element.parent_; up; up = up->parent_) {
    if (matches(*up, selector, part - 1)) return true;
    if (combinator == L'>') return false;
  }
  return false;
}

namespace {

// The properties whose cascade is resolved when the document is read.
const wchar_t* const kResolved[] = {L"fill", L"fill-opacity"};

bool isResolved(const std::wstring& name) {
  return std::find_if(std::begin(kResolved), std::end(kResolved), [&](const wchar_t* p) { return name == p; }) !=
         std::end(kResolved);
}

}  // namespace

// Moves every element's fill and fill opacity into its attributes: the cascade of the style attribute, the style
// sheets and the attribute decides, then the style attribute and the sheets lose those declarations.
void SvgTree::resolveFills(SvgDocument& document) {
  // Collects the parsed rules of all style elements in document order.
  std::vector<Rule> rules;
  int order = 0;
  std::vector<SvgElement*> all;
  // A depth-first walk that pushes children in reverse, so all lists the elements in document
  // order, starting at the root.
  std::vector<SvgElement*> stack{document.root_.get()};
  while (!stack.empty()) {
    SvgElement* element = stack.back();
    stack.pop_back();
    all.push_back(element);
    for (auto it = element->children_.rbegin(); it != element->children_.rend(); ++it)
      if (it->element) stack.push_back(it->element.get());
  }
  for (SvgElement* element : all) {
    if (element->localName_ != L"style") continue;
    const std::wstring type = trim(element->getAttribute(L"type"));
    // A style element with a type other than text/css is left as it is.
    if (!type.empty() && lower(type) != L"text/css") continue;
    std::wstring text;
    for (const auto& child : element->children_)
      if (!child.element) text += child.text;
    StyleSheet sheet = parseStyleSheet(text, &order);
    for (Rule& rule : sheet.rules) rules.push_back(std::move(rule));
    // The text children are replaced by the rewritten sheet, as a single text child placed first;
    // element children of the style element stay.
    element->children_.erase(std::remove_if(element->children_.begin(), element->children_.end(),
                                            [](const SvgElement::Child& c) { return !c.element; }),
                             element->children_.end());
    element->children_.insert(element->children_.begin(), SvgElement::Child{nullptr, sheet.rewritten});
  }
  for (SvgElement* element : all) {
    const bool hasStyle = element->isAttributeSpecified(L"style");
    std::vector<Declaration> inlineStyle;
    if (hasStyle) inlineStyle = parseDeclarations(element->getAttribute(L"style"));
    for (const wchar_t* property : kResolved) {
      // Candidates by rank: important inline, important sheet, inline, sheet (by specificity, then order), and
      // the attribute below them all.
      std::optional<std::wstring> value;
      int rank = 0;
      long specificity = -1;
      int ruleOrder = -1;
      for (const Declaration& d : inlineStyle) {
        if (d.name != property) continue;
        const int r = d.important ? 4 : 2;
        // ">=" lets a later inline declaration of the same rank replace an earlier one.
        if (r >= rank) value = d.value, rank = r;
      }
      for (const Rule& rule : rules) {
        for (const Declaration& d : rule.declarations) {
          if (d.name != property) continue;
          const int r = d.important ? 3 : 1;
          // A sheet declaration below the current rank is skipped. A normal inline fill (rank 2)
          // beats any normal sheet fill (rank 1) whatever its specificity, but loses to an
          // important sheet fill (rank 3).
          if (r < rank) continue;
          for (const Selector& selector : rule.selectors) {
            if (!matches(*element, selector, selector.parts.size() - 1)) continue;
            // A higher rank wins outright. Within one rank a higher specificity wins, and at equal
            // specificity the later rule wins. Inside a single rule, ">=" lets a later declaration
            // of the same property replace an earlier one.
            if (r > rank || selector.specificity > specificity ||
                (selector.specificity == specificity && rule.order >= ruleOrder)) {
              value = d.value, rank = r, specificity = selector.specificity, ruleOrder = rule.order;
            }
          }
        }
      }
      // The existing attribute is the lowest candidate: it stays only when no declaration applies
      // and is overwritten otherwise.
      if (value) element->setAttribute(property, *value);
    }
    // fill and fill-opacity leave the style attribute, and a style attribute with nothing left is
    // removed.
    if (hasStyle) {
      std::vector<Declaration> kept;
      for (const Declaration& d : inlineStyle)
        if (!isResolved(d.name)) kept.push_back(d);
      auto& attributes = element->attributes_;
      if (kept.empty()) {
        attributes.erase(std::remove_if(attributes.begin(), attributes.end(),
                                        [](const auto& a) { return a.first == L"style"; }),
                         attributes.end());
      } else {
        element->setAttribute(L"style", declarationsText(kept));
      }
    }
  }
}

// --- The document --------------------------------------------------------------------------------------------

namespace {

// Works on the UTF-8 bytes. In attributes, double quotes, newlines and tabs become character
// references so that attribute-value normalisation keeps them; in text they stay as they are.
// Carriage returns are escaped in both, since an XML parser turns a literal one into a newline.
void escape(std::string& out, const std::wstring& text, bool attribute) {
  for (char c : System::wideToUtf8(text)) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += attribute ? "&quot;" : "\"";
        break;
      case '\n':
        out += attribute ? "&#10;" : "\n";
        break;
      case '\t':
        out += attribute ? "&#9;" : "\t";
        break;
      case '\r':
        out += "&#13;";
        break;
      default:
        out += c;
    }
  }
}

}  // namespace

SvgDocument::~SvgDocument() = default;

int32_t SvgDocument::create(const std::string& bytes, std::shared_ptr<SvgDocument>* out) {
  if (!out) return kDrawInvalidArgument;
  *out = nullptr;
  // Larger input is refused before any parsing starts.
  if (bytes.size() > kMaxFileSize) return kSvgInvalidData;
  std::shared_ptr<SvgDocument> document(new SvgDocument());
  // A negative code from read is passed on to the caller.
  if (int32_t hr = SvgTree::read(bytes, *document); hr < 0) return hr;
  SvgTree::resolveFills(*document);
  // What the renderer refuses is no document either. Its text elements reach the font database, which needs the
  // application object.
  QtApplication::ensure();
  // The renderer judges the tree as it will be written, after fills have been resolved.
  const std::string xml = document->toXml();
  QSvgRenderer renderer(QByteArray::fromRawData(xml.data(), static_cast<qsizetype>(xml.size())));
  if (!renderer.isValid()) return kSvgInvalidData;
  *out = std::move(document);
  return kDrawOk;
}

// The renderer takes fill colours without alpha: a colour's alpha is written as fill opacity, and so that children
// still inherit what they did, an element whose opacity to draw differs from the one it would inherit writes it.
void SvgTree::write(std::string& out, const SvgElement& element, const float* width, const float* height,
                    bool isRoot, const Opacity& inherited) {
  // Take a g whose fill is "rgba(255,0,0,0.5)" and has no fill-opacity. Then original is 1 and
  // fillAlpha is 0.5, so drawn is 0.5, which differs from the inherited 1; the g gets
  // fill="#ff0000" fill-opacity="0.5". A child with fill "blue" draws 1, which is not 0.5, so it
  // writes fill-opacity 1. A child without a fill draws 0.5 and writes nothing.
  Opacity own = inherited;
  const bool hasOpacity = element.isAttributeSpecified(L"fill-opacity");
  // A fill-opacity text that cannot be read falls back to the inherited value.
  if (hasOpacity) own.original = parseOpacity(element.getAttribute(L"fill-opacity"), inherited.original);
  SvgPaint paint;
  std::wstring fill;
  bool replaceFill = false;
  if (element.isAttributeSpecified(L"fill") && parsePaint(element.getAttribute(L"fill"), &paint)) {
    // Only a colour carries alpha. none, currentColor and url() reset the alpha to 1, while an
    // unreadable fill keeps the inherited alpha.
    own.fillAlpha = paint.type == SvgPaintType::Color ? paint.color.a : 1.0f;
    if (paint.type == SvgPaintType::Color && paint.color.a < 1.0f) {
      fill = colorText({paint.color.r, paint.color.g, paint.color.b, 1.0f});
      replaceFill = true;
    }
  }
  const float drawn = own.original * own.fillAlpha;
  // An element's own fill-opacity is always written, because the original attribute is skipped
  // below and drawn takes its place.
  const bool writeOpacity = hasOpacity || drawn != inherited.written;
  own.written = writeOpacity ? drawn : inherited.written;

  out += "<";
  out += System::wideToUtf8(element.qualifiedName_);
  for (const auto& a : element.attributes_) {
    // On the root, a requested size replaces the width and height that were written.
    if (isRoot && ((width && a.first == L"width") || (height && a.first == L"height"))) continue;
    if (a.first == L"fill-opacity") continue;
    out += " " + System::wideToUtf8(a.first) + "=\"";
    escape(out, replaceFill && a.first == L"fill" ? fill : a.second, true);
    out += "\"";
  }
  if (writeOpacity) out += " fill-opacity=\"" + System::wideToUtf8(formatNumber(drawn)) + "\"";
  if (isRoot && width) out += " width=\"" + System::wideToUtf8(formatNumber(*width)) + "\"";
  if (isRoot && height) out += " height=\"" + System::wideToUtf8(formatNumber(*height)) + "\"";
  // An element with no children is written as a self-closing tag.
  if (element.children_.empty()) {
    out += "/>";
    return;
  }
  out += ">";
  for (const auto& child : element.children_) {
    // Children start from this element's opacity state, so inheritance follows the tree.
    if (child.element) write(out, *child.element, nullptr, nullptr, false, own);
    else escape(out, child.text, false);
  }
  out += "</" + System::wideToUtf8(element.qualifiedName_) + ">";
}

// Null sizes keep the root's own width and height. With no root the result is the XML declaration
// alone.
std::string SvgDocument::toXml(const float* width, const float* height) const {
  std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
  if (root_) SvgTree::write(out, *root_, width, height, true, SvgTree::Opacity());
  return out;
}

bool SvgDocument::render(QPainter& painter, float width, float height) const {
  // "!(x > 0)" also refuses NaN.
  if (!root_ || !(width > 0.0f) || !(height > 0.0f)) return false;
  // The XML is built again on each call, so edits made since the last render take effect.
  const std::string xml = toXml(&width, &height);
  QSvgRenderer renderer(QByteArray::fromRawData(xml.data(), static_cast<qsizetype>(xml.size())));
  if (!renderer.isValid()) return false;
  // The part of user space that the viewport shows: the view box fitted by "preserveAspectRatio", or user units
  // as pixels without one.
  QRectF box(0, 0, width, height);
  std::vector<double> numbers;
  {
    // View box numbers may be separated by commas, white space or both.
    std::wstring text = root_->getAttribute(L"viewBox"), number;
    for (wchar_t& c : text)
      if (c == L',') c = L' ';
    for (const std::wstring& w : words(text)) {
      std::string narrow(w.begin(), w.end());
      char* end = nullptr;
      const double v = std::strtod(narrow.c_str(), &end);
      // One bad number clears the list, and so does any count other than four; box then stays at
      // user units as pixels.
      if (end != narrow.c_str() + narrow.size() || !std::isfinite(v)) {
        numbers.clear();
        break;
      }
      numbers.push_back(v);
    }
  }
  if (numbers.size() == 4) {
    const double vx = numbers[0], vy = numbers[1], vw = numbers[2], vh = numbers[3];
    if (!(vw > 0) || !(vh > 0)) return true;  // a view box without area disables drawing
    const std::vector<std::wstring> aspect = words(root_->getAttribute(L"preserveAspectRatio"));
    size_t k = 0;
    // A leading "defer" is skipped, so the next word is read as the alignment.
    if (k < aspect.size() && aspect[k] == L"defer") ++k;
    const std::wstring align = k < aspect.size() ? aspect[k] : L"xMidYMid";
    const bool slice = k + 1 < aspect.size() && aspect[k + 1] == L"slice";
    if (align == L"none") {
      box = QRectF(vx, vy, vw, vh);
    } else {
      // Take a 200 by 100 viewport and view box "0 0 50 50" with the default meet. s = min(4, 2) =
      // 2, so box is 100 by 50 user units, and centring gives x = 0 - (100 - 50) * 0.5 = -25.
      const double sx = width / vw, sy = height / vh;
      const double s = slice ? std::max(sx, sy) : std::min(sx, sy);
      auto factor = [&](const wchar_t* min, const wchar_t* max) {
        // Alignment is matched by substring and case-sensitively: "xMaxYMin" gives 1 for x and 0
        // for y, and an alignment that does not match centres.
        if (align.find(min) != std::wstring::npos) return 0.0;
        if (align.find(max) != std::wstring::npos) return 1.0;
        return 0.5;
      };
      const double ax = factor(L"xMin", L"xMax"), ay = factor(L"YMin", L"YMax");
      const double bw = width / s, bh = height / s;
      box = QRectF(vx - (bw - vw) * ax, vy - (bh - vh) * ay, bw, bh);
    }
  }
  // The renderer maps this box, not the document's own viewBox, onto the target rectangle.
  renderer.setViewBox(box);
  painter.save();
  // Clipping to the viewport keeps content outside it, such as the overflow of "slice", from
  // drawing past width by height. save and restore undo the clip afterwards.
  painter.setClipRect(QRectF(0, 0, width, height), Qt::IntersectClip);
  renderer.render(&painter, QRectF(0, 0, width, height));
  painter.restore();
  return true;
}

}  // namespace Platform
