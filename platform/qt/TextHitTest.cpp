/*
 * Sets a text once for hit testing and answers where positions, points and ranges fall. The text
 * is cut into paragraphs at breaks, each set by its own QTextLayout in the whole-pixel font that
 * fontOf gives, with all lines stacked downwards in pixels. Positions are wchar_t indices into the
 * whole text, mapped per paragraph to Qt's UTF-16 offsets and back, and Qt's x values are
 * multiplied by the font factor.
 */
#include "platform/qt/TextHitTest.h"

#include <QTextLayout>
#include <algorithm>
#include <cmath>

#include "platform/qt/DrawQt.h"
#include "platform/qt/TextFormat.h"

namespace Platform {
namespace {

// As TextLayout sets lines without wrapping.
constexpr qreal kUnboundedWidth = 1.0e6;

// Wrap and EmergencyBreak both take the default: break at word boundaries, and inside a word only
// when it does not fit.
QTextOption::WrapMode wrapModeOf(WordWrapping wrapping) {
  switch (wrapping) {
    case WordWrapping::NoWrap: return QTextOption::NoWrap;
    case WordWrapping::WholeWord: return QTextOption::WordWrap;
    case WordWrapping::Character: return QTextOption::WrapAnywhere;
    default: return QTextOption::WrapAtWordBoundaryOrAnywhere;
  }
}

bool isBreak(wchar_t c) { return c == L'\n' || c == L'\r' || c == 0x2029; }

}  // namespace

struct TextHitTest::Data {
  struct Paragraph {
    uint32_t start = 0;   // first character (code point) of the paragraph in the whole text
    uint32_t length = 0;  // characters, without the break
    // Offsets for a, a character above U+FFFF, and b are 0, 1, 3, 4; the end offset is always
    // pushed, so this is never empty.
    std::vector<int> utf16;  // UTF-16 offset of each character, and of the end
    std::unique_ptr<QTextLayout> layout;

    int toUtf16(uint32_t local) const { return utf16[std::min<size_t>(local, utf16.size() - 1)]; }
    // An offset inside a surrogate pair rounds up: with offsets 0, 1, 3, 4, offset 2 gives
    // character 2.
    uint32_t fromUtf16(int offset) const {
      return static_cast<uint32_t>(std::lower_bound(utf16.begin(), utf16.end(), offset) - utf16.begin());
    }
  };
  struct Line {
    size_t paragraph;
    int index;  // line of the paragraph's layout
    float top, height;
  };
  std::vector<Paragraph> paragraphs;
  // In paragraph order, then Qt's line order; each top is the previous top plus the previous
  // height.
  std::vector<Line> lines;  // top and height in pixels
  uint32_t textLength = 0;
  qreal factor = 1.0;  // pixels per unit of the whole-pixel font the layouts are set in

  const Paragraph& paragraphOf(const Line& line) const { return paragraphs[line.paragraph]; }
  QTextLine qtLine(const Line& line) const { return paragraphOf(line).layout->lineAt(line.index); }
  // Characters of a line in the whole text: [first, end).
  void lineRange(const Line& line, uint32_t& first, uint32_t& end) const {
    const Paragraph& p = paragraphOf(line);
    const QTextLine q = qtLine(line);
    first = p.start + p.fromUtf16(q.textStart());
    end = p.start + p.fromUtf16(q.textStart() + q.textLength());
  }
  size_t lineOfPosition(uint32_t position) const {
    for (size_t i = 0; i < lines.size(); ++i) {
      uint32_t first = 0, end = 0;
      lineRange(lines[i], first, end);
      const bool lastOfParagraph = i + 1 == lines.size() || lines[i + 1].paragraph != lines[i].paragraph;
      // A position on a break belongs to the line the break ends.
      if (position < end || (lastOfParagraph && position == end)) return i;
    }
    return lines.empty() ? 0 : lines.size() - 1;
  }
  // Positions outside the paragraph clamp to its start or end, so a break's x is that of the line
  // end.
  float xOf(const Line& line, uint32_t position) const {
    const Paragraph& p = paragraphOf(line);
    const uint32_t local = position > p.start ? position - p.start : 0;
    return static_cast<float>(qtLine(line).cursorToX(p.toUtf16(std::min(local, p.length))) * factor);
  }
};

TextHitTest::TextHitTest(const std::wstring& text, const TextFormat& format, float maxWidth, float)
    : data_(std::make_unique<Data>()) {
  // Set as TextLayout sets it: a whole pixel size, scaled to the exact one.
  const ScaledFont scaled =
      fontOf(format.familyName(), format.fontWeight(), format.fontStyle(), format.fontStretch(), format.fontSize());
  const QFont& font = scaled.font;
  data_->factor = scaled.factor;
  const qreal f = scaled.factor;
  data_->textLength = static_cast<uint32_t>(text.size());
  uint32_t start = 0;
  float y = 0.0f;
  // Running until i equals the size makes the last paragraph, even an empty one after a trailing
  // break.
  for (uint32_t i = 0; i <= text.size(); ++i) {
    if (i < text.size() && !isBreak(text[i])) continue;
    Data::Paragraph paragraph;
    paragraph.start = start;
    paragraph.length = i - start;
    const std::wstring part = text.substr(start, i - start);
    int offset = 0;
    for (wchar_t c : part) {
      paragraph.utf16.push_back(offset);
      offset += static_cast<uint32_t>(c) > 0xFFFF ? 2 : 1;
    }
    paragraph.utf16.push_back(offset);
    paragraph.layout = std::make_unique<QTextLayout>(toQString(part), font, referenceDevice());
    QTextOption option;
    option.setWrapMode(wrapModeOf(format.wordWrapping()));
    // Design metrics keep fractional advances, matching the unhinted font from fontOf.
    option.setUseDesignMetrics(true);
    option.setTextDirection(Qt::LeftToRight);
    paragraph.layout->setTextOption(option);
    // Width is in whole-size font units: 100 pixels at factor 1.024 is about 97.66, and a negative
    // width counts as 0.
    const qreal width =
        format.wordWrapping() == WordWrapping::NoWrap ? kUnboundedWidth : std::max(0.0f, maxWidth) / f;
    paragraph.layout->beginLayout();
    for (;;) {
      QTextLine line = paragraph.layout->createLine();
      if (!line.isValid()) break;
      line.setLeadingIncluded(true);
      line.setLineWidth(width);
      // Lines are placed in font units while y is in pixels, hence the division by f.
      line.setPosition(QPointF(0.0, y / f));
      const float height = static_cast<float>(line.height() * f);
      data_->lines.push_back({data_->paragraphs.size(), line.lineNumber(), y, height});
      y += height;
    }
    paragraph.layout->endLayout();
    data_->paragraphs.push_back(std::move(paragraph));
    // A CR LF pair ends one paragraph.
    if (i < text.size() && text[i] == L'\r' && i + 1 < text.size() && text[i + 1] == L'\n') ++i;
    start = i + 1;
  }
}

TextHitTest::~TextHitTest() = default;

uint32_t TextHitTest::lineCount() const { return static_cast<uint32_t>(data_->lines.size()); }

// With no lines, this returns default metrics. A position at or past the end gives the caret at
// the end of the last line, with zero length and width. Otherwise trailing moves left to the
// character's right edge while width stays the character's own.
HitTestMetrics TextHitTest::hitTestTextPosition(uint32_t position, bool trailing) const {
  HitTestMetrics metrics;
  const Data& d = *data_;
  if (d.lines.empty()) return metrics;
  if (position >= d.textLength) {
    const Data::Line& last = d.lines.back();
    metrics.textPosition = d.textLength;
    metrics.left = d.xOf(last, d.textLength);
    metrics.top = last.top;
    metrics.height = last.height;
    return metrics;
  }
  const Data::Line& line = d.lines[d.lineOfPosition(position)];
  uint32_t first = 0, end = 0;
  d.lineRange(line, first, end);
  const float left = d.xOf(line, position);
  // A break character has no width.
  const float right = position < end ? d.xOf(line, position + 1) : left;
  metrics.textPosition = position;
  metrics.length = 1;
  metrics.left = trailing ? right : left;
  metrics.width = right - left;
  metrics.top = line.top;
  metrics.height = line.height;
  return metrics;
}

HitTestMetrics TextHitTest::hitTestPoint(float x, float y, bool* trailing, bool* inside) const {
  HitTestMetrics metrics;
  const Data& d = *data_;
  if (trailing) *trailing = false;
  if (inside) *inside = false;
  if (d.lines.empty()) return metrics;
  // A point above the first line hits that line; a point below every line hits the last.
  size_t index = d.lines.size() - 1;
  for (size_t i = 0; i < d.lines.size(); ++i) {
    if (y < d.lines[i].top + d.lines[i].height) {
      index = i;
      break;
    }
  }
  const Data::Line& line = d.lines[index];
  const Data::Paragraph& p = d.paragraphOf(line);
  uint32_t first = 0, end = 0;
  d.lineRange(line, first, end);
  const QTextLine q = d.qtLine(line);
  // x is converted to font units, and Qt's nearest caret is mapped back to a position in the whole
  // text.
  const uint32_t caret = p.start + p.fromUtf16(q.xToCursor(x / d.factor, QTextLine::CursorBetweenCharacters));
  // The nearest character boundary, as the character before it hit on its trailing half.
  bool isTrailing = false;
  uint32_t position = caret;
  // Example: caret 3 gives position 2, trailing; a caret on the line's first character gives that
  // character, leading.
  if (caret > first) {
    position = caret - 1;
    isTrailing = true;
  }
  const float left = d.xOf(line, position);
  const float right = position < end ? d.xOf(line, position + 1) : left;
  metrics.textPosition = position;
  metrics.length = position < end ? 1 : 0;
  metrics.left = left;
  metrics.width = right - left;
  metrics.top = line.top;
  metrics.height = line.height;
  if (trailing) *trailing = isTrailing;
  // Inside needs y within this line and x between 0 and the x of the line end.
  if (inside) *inside = y >= line.top && y < line.top + line.height && x >= 0.0f && x < d.xOf(line, end);
  return metrics;
}

// Each line overlapping [position, position + length) gives one box clipped to that line; breaks
// lie in no line, so they add no box.
std::vector<HitTestMetrics> TextHitTest::hitTestTextRange(uint32_t position, uint32_t length) const {
  std::vector<HitTestMetrics> boxes;
  const Data& d = *data_;
  const uint32_t rangeEnd = position + length;
  for (const Data::Line& line : d.lines) {
    uint32_t first = 0, end = 0;
    d.lineRange(line, first, end);
    const uint32_t from = std::max(first, position), to = std::min(end, rangeEnd);
    if (from >= to) continue;
    HitTestMetrics box;
    box.textPosition = from;
    box.length = to - from;
    box.left = d.xOf(line, from);
    box.width = d.xOf(line, to) - box.left;
    box.top = line.top;
    box.height = line.height;
    boxes.push_back(box);
  }
  return boxes;
}

}  // namespace Platform
