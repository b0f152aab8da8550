/*
 * Sets a text inside a box for drawing and measuring, and builds lazily. create copies the
 * format's settings into Data and each setter changes one setting and marks Data dirty; nothing is
 * laid out until getMetrics, shownText or paintTextLayout calls build. build splits the text into
 * paragraphs, lays each out with QTextLayout in the font's own units, cuts the first overflowing
 * line when trimming is on, and places every line for the alignment while adding up the metrics in
 * pixels. Drawing scales the painter by the same factor, so build's line positions and metrics
 * line up with what is painted.
 */
#include "platform/qt/TextLayout.h"

#include <QPainter>
#include <QTextLayout>
#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/qt/DrawQt.h"

namespace Platform {

struct TextLayout::Data {
  QString text;
  std::wstring family;
  int weight = 400;
  FontStyle style = FontStyle::Normal;
  int stretch = 5;
  float size = 0.0f;
  WordWrapping wrapping = WordWrapping::Wrap;
  TextAlignment textAlignment = TextAlignment::Leading;
  ParagraphAlignment paragraphAlignment = ParagraphAlignment::Near;
  TextFormat::Trimming trimming;
  float maxWidth = 0.0f;
  float maxHeight = 0.0f;

  // Starts true so that the first query builds; every successful setter sets it again, and build
  // clears it before rebuilding everything.
  bool dirty = true;
  // One layout per paragraph of splitParagraphs, in order; each is replaced whole on every build.
  std::vector<std::unique_ptr<QTextLayout>> paragraphs;
  TextMetrics metrics;
  // Pixels per unit of the paragraphs' layouts (their font has a whole pixel size).
  qreal factor = 1.0;

  void build();
  std::unique_ptr<QTextLayout> layOut(const QString& paragraph, const QFont& font) const;
};

namespace {

// Lines without wrapping are given this width, wide enough for any text and small enough for Qt's fixed point.
constexpr qreal kUnboundedWidth = 1.0e6;

// Wrap, EmergencyBreak and any value outside the enum all break at word boundaries, or anywhere
// when a word alone is too wide.
QTextOption::WrapMode wrapModeOf(WordWrapping wrapping) {
  switch (wrapping) {
    case WordWrapping::NoWrap:
      return QTextOption::NoWrap;
    case WordWrapping::WholeWord:
      return QTextOption::WordWrap;
    case WordWrapping::Character:
      return QTextOption::WrapAnywhere;
    case WordWrapping::Wrap:
    case WordWrapping::EmergencyBreak:
    default:
      return QTextOption::WrapAtWordBoundaryOrAnywhere;
  }
}

// A break ends a paragraph even at the very end of the text. For example "a\r\nb\n": at index 1
// the CR pushes "a" and swallows the LF, at index 4 the LF pushes "b", and the final push adds "".
// That makes three paragraphs, and an empty text gives one empty paragraph.
std::vector<QString> splitParagraphs(const QString& text) {
  std::vector<QString> paragraphs;
  qsizetype start = 0;
  for (qsizetype i = 0; i < text.size(); ++i) {
    const char16_t c = text.at(i).unicode();
    if (c == u'\n' || c == u'\r' || c == 0x2029) {
      paragraphs.push_back(text.mid(start, i - start));
      if (c == u'\r' && i + 1 < text.size() && text.at(i + 1) == u'\n') ++i;
      start = i + 1;
    }
  }
  paragraphs.push_back(text.mid(start));
  return paragraphs;
}

// The width of a line without its trailing white space.
float inkedWidth(const QTextLine& line, const QString& text) {
  // The result is in the layout's units; callers multiply it by factor. Trailing spaces are found
  // by index, and their width is the cursor distance from the last non-space to the line's end; a
  // line that is all spaces measures 0.
  const int start = line.textStart(), full = start + line.textLength();
  int end = full;
  while (end > start && text.at(end - 1).isSpace()) --end;
  if (end == start) return 0.0f;
  const qreal trailing = end == full ? 0.0 : line.cursorToX(full) - line.cursorToX(end);
  return static_cast<float>(std::max<qreal>(0.0, line.naturalTextWidth() - trailing));
}

}  // namespace

std::unique_ptr<QTextLayout> TextLayout::Data::layOut(const QString& paragraph, const QFont& font) const {
  // The layout owns its copy of the paragraph text; later, shownText reads that copy back,
  // trimming sign included.
  auto layout = std::make_unique<QTextLayout>(paragraph, font, referenceDevice());
  QTextOption option;
  option.setWrapMode(wrapModeOf(wrapping));
  option.setUseDesignMetrics(true);
  option.setTextDirection(Qt::LeftToRight);
  layout->setTextOption(option);
  layout->setCacheEnabled(true);
  // maxWidth is in pixels and the lines in font units, so it is divided by factor: 300 pixels at
  // factor 1.5 is 200 units. A negative width is clamped to 0.
  const qreal width = wrapping == WordWrapping::NoWrap ? kUnboundedWidth : std::max(0.0f, maxWidth) / factor;
  layout->beginLayout();
  for (;;) {
    QTextLine line = layout->createLine();
    if (!line.isValid()) break;
    // Leading is counted in each line's height, so the y sums in build step from line to line
    // without gaps.
    line.setLeadingIncluded(true);
    line.setLineWidth(width);
  }
  layout->endLayout();
  return layout;
}

void TextLayout::Data::build() {
  // Repeated queries with no setter call in between reuse the paragraphs and metrics built before.
  if (!dirty) return;
  dirty = false;
  paragraphs.clear();
  metrics = TextMetrics();
  const ScaledFont scaled = fontOf(family, weight, style, stretch, size);
  const QFont& font = scaled.font;
  factor = scaled.factor;
  const qreal f = factor;
  // Widths of the layouts' lines in pixels.
  auto inked = [f](const QTextLine& line, const QString& text) {
    return static_cast<float>(inkedWidth(line, text) * f);
  };
  // Without a sign nothing is reserved and nothing is appended.
  const float signWidth = trimming.sign ? trimming.sign->width() : 0.0f;
  const QString sign = trimming.sign ? toQString(trimming.sign->text()) : QString();

  float y = 0.0f, left = 0.0f;
  bool anyLine = false;
  for (const QString& source : splitParagraphs(text)) {
    std::unique_ptr<QTextLayout> layout = layOut(source, font);
    if (trimming.granularity != TrimmingGranularity::None) {
      for (int i = 0; i < layout->lineCount(); ++i) {
        QTextLine line = layout->lineAt(i);
        // The 0.01 margin keeps lines that fit exactly, up to rounding, from being trimmed.
        if (inked(line, source) <= maxWidth + 0.01) continue;
        // Cut the first line that does not fit; the rest of the paragraph goes with it.
        const qreal limit = std::max(0.0f, maxWidth - signWidth) / f;
        int cut = line.xToCursor(limit, QTextLine::CursorBetweenCharacters);
        while (cut > line.textStart() && line.cursorToX(cut) > limit) cut = layout->previousCursorPosition(cut);
        if (trimming.granularity == TrimmingGranularity::Word) {
          int space = cut;
          while (space > line.textStart() && !source.at(space - 1).isSpace()) --space;
          // When the line has no space before the cut, the character cut stands.
          if (space > line.textStart()) cut = space;
        }
        while (cut > line.textStart() && source.at(cut - 1).isSpace()) --cut;
        // The trimmed text is laid out again from scratch and is not tested again, so only this
        // one cut is made in the paragraph.
        layout = layOut(source.left(cut) + sign, font);
        break;
      }
    }
    for (int i = 0; i < layout->lineCount(); ++i) {
      QTextLine line = layout->lineAt(i);
      const float natural = inked(line, layout->text());
      float x = 0.0f;
      // For example, maxWidth 200 and a line of 150 give x 50 when trailing and 25 when centred; a
      // line wider than the box gets a negative x.
      if (textAlignment == TextAlignment::Trailing) x = maxWidth - natural;
      else if (textAlignment == TextAlignment::Center) x = (maxWidth - natural) / 2.0f;
      // Positions are set in units, so the pixel x and y are divided by f.
      line.setPosition(QPointF(x / f, y / f));
      y += static_cast<float>(line.height() * f);
      // The first line seeds left, and each later line lowers it to the smallest x.
      left = anyLine ? std::min(left, x) : x;
      anyLine = true;
      metrics.width = std::max(metrics.width, natural);
      metrics.widthIncludingTrailingWhitespace =
          std::max(metrics.widthIncludingTrailingWhitespace, static_cast<float>(line.naturalTextWidth() * f));
      ++metrics.lineCount;
    }
    paragraphs.push_back(std::move(layout));
  }
  metrics.left = left;
  metrics.height = y;
  metrics.layoutWidth = maxWidth;
  metrics.layoutHeight = maxHeight;
  // Near keeps the top of 0 set by the reset; text taller than the box gives Far and Center a
  // negative top.
  if (paragraphAlignment == ParagraphAlignment::Far) metrics.top = maxHeight - y;
  else if (paragraphAlignment == ParagraphAlignment::Center) metrics.top = (maxHeight - y) / 2.0f;
}

TextLayout::TextLayout() : data_(std::make_unique<Data>()) {}
TextLayout::~TextLayout() = default;

int32_t TextLayout::create(const wchar_t* text, size_t length, const TextFormat& format, float maxWidth,
                           float maxHeight, std::shared_ptr<TextLayout>* out) {
  // With a null out pointer nothing is written; for any other rejected argument *out is left null.
  if (!out) return kDrawInvalidArgument;
  *out = nullptr;
  // A null text is allowed only with length 0, and gives an empty text.
  if ((!text && length) || !std::isfinite(maxWidth) || !std::isfinite(maxHeight) || maxWidth < 0.0f ||
      maxHeight < 0.0f)
    return kDrawInvalidArgument;
  std::shared_ptr<TextLayout> layout(new TextLayout());
  Data& data = *layout->data_;
  data.text = text ? toQString(text, length) : QString();
  data.family = format.familyName();
  data.weight = format.fontWeight();
  data.style = format.fontStyle();
  data.stretch = format.fontStretch();
  data.size = format.fontSize();
  data.wrapping = format.wordWrapping();
  data.textAlignment = format.textAlignment();
  data.paragraphAlignment = format.paragraphAlignment();
  // Only the settings are stored here; the font is resolved in build.
  data.trimming = format.trimming();
  data.maxWidth = maxWidth;
  data.maxHeight = maxHeight;
  *out = std::move(layout);
  return kDrawOk;
}

int32_t TextLayout::getMetrics(TextMetrics* out) const {
  if (!out) return kDrawInvalidArgument;
  // The build happens even though the method is const, because Data is reached through a pointer.
  data_->build();
  *out = data_->metrics;
  return kDrawOk;
}

int32_t TextLayout::setMaxWidth(float width) {
  // A rejected width leaves both the old width and the dirty flag untouched; the other setters do
  // the same.
  if (!std::isfinite(width) || width < 0.0f) return kDrawInvalidArgument;
  data_->maxWidth = width;
  data_->dirty = true;
  return kDrawOk;
}

int32_t TextLayout::setMaxHeight(float height) {
  if (!std::isfinite(height) || height < 0.0f) return kDrawInvalidArgument;
  data_->maxHeight = height;
  data_->dirty = true;
  return kDrawOk;
}

float TextLayout::maxWidth() const { return data_->maxWidth; }
float TextLayout::maxHeight() const { return data_->maxHeight; }

int32_t TextLayout::setTrimming(TrimmingGranularity granularity, std::shared_ptr<TrimmingSign> sign) {
  // The check is on the enum's integer value, 0 to 2; other values fail and change nothing.
  if (static_cast<int>(granularity) < 0 || static_cast<int>(granularity) > 2) return kDrawInvalidArgument;
  data_->trimming.granularity = granularity;
  data_->trimming.sign = std::move(sign);
  data_->dirty = true;
  return kDrawOk;
}

int32_t TextLayout::setWordWrapping(WordWrapping wrapping) {
  if (static_cast<int>(wrapping) < 0 || static_cast<int>(wrapping) > 4) return kDrawInvalidArgument;
  data_->wrapping = wrapping;
  data_->dirty = true;
  return kDrawOk;
}

int32_t TextLayout::setTextAlignment(TextAlignment alignment) {
  if (static_cast<int>(alignment) < 0 || static_cast<int>(alignment) > 3) return kDrawInvalidArgument;
  data_->textAlignment = alignment;
  data_->dirty = true;
  return kDrawOk;
}

int32_t TextLayout::setParagraphAlignment(ParagraphAlignment alignment) {
  if (static_cast<int>(alignment) < 0 || static_cast<int>(alignment) > 2) return kDrawInvalidArgument;
  data_->paragraphAlignment = alignment;
  data_->dirty = true;
  return kDrawOk;
}

std::wstring TextLayout::shownText() const {
  data_->build();
  QString shown;
  for (size_t i = 0; i < data_->paragraphs.size(); ++i) {
    // Every kind of break becomes a single LF, so a CR LF pair or a paragraph separator in the
    // source comes back as LF.
    if (i) shown += u'\n';
    shown += data_->paragraphs[i]->text();
  }
  return toWString(shown);
}

void paintTextLayout(QPainter& painter, const TextLayout& layout, QPointF origin) {
  TextLayout::Data& data = layout.data();
  data.build();
  // Each line's x already includes the horizontal alignment from build, so only the vertical
  // offset, top, is applied here.
  const QPointF position = origin + QPointF(0.0, data.metrics.top);
  painter.save();
  painter.translate(position);
  // Scaling by factor turns the layouts' units back into pixels; save and restore keep the
  // caller's transform intact.
  painter.scale(data.factor, data.factor);
  for (const auto& paragraph : data.paragraphs) paragraph->draw(&painter, QPointF(0.0, 0.0));
  painter.restore();
}

}  // namespace Platform
