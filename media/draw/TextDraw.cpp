/*
 * Lays out and draws text with inline control tags into a GPU image, either as one image or as
 * per-character cells of an atlas. layout runs a pass with no context: it only measures margins,
 * content size and per-line records. draw then runs the same pass with an over-mode target,
 * reusing those records. Both passes go through runPass, drawLine and measureGlyph; drawGlyph
 * paints and parseTag handles '<' tags. nextTime advances per character and by wait tags, and a
 * character is painted only once time has reached it. createCharacterImages later copies the
 * recorded atlas cells out.
 */
#include "media/draw/TextDraw.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cwchar>
#include <mutex>
#include <string>

#include "media/draw/Direct2DService.h"
#include "media/draw/RenderTargetDirect3D.h"
#include "media/gpu/ResourceBuffer.h"
#include "media/resource/ResourceService.h"
#include "platform/qt/DrawBrush.h"
#include "platform/qt/PathGeometry.h"
#include "system/Exception.h"

namespace Media {
namespace {

// Guards the process-wide preset lookup, which any thread may set or query.
std::mutex presetMutex;
TextDraw::PresetColorLookup& presetLookup() {
  static TextDraw::PresetColorLookup lookup;
  return lookup;
}

// A part of the text that a tag's group matched; absent when the group took no part in the match.
struct Span {
  const wchar_t* begin = nullptr;
  const wchar_t* end = nullptr;
  bool present() const { return begin != nullptr; }
  bool empty() const { return begin == end; }
  wchar_t first() const { return begin != end ? *begin : L'\0'; }
  std::wstring text() const { return present() ? std::wstring(begin, end) : std::wstring(); }
};

// Only digits and '.', so "1.2.3" is taken whole by a group and toNumber reads its prefix 1.2.
bool isNumberChar(wchar_t c) { return (c >= L'0' && c <= L'9') || c == L'.'; }

// The standard string-to-number conversion of a group: the longest valid prefix, a leading sign allowed; false
// for a text without a number or one out of the type's range (the tag then fails).
template <class T>
bool toNumber(const wchar_t* begin, const wchar_t* end, T* out) {
  std::string narrow;
  narrow.reserve(static_cast<size_t>(end - begin));
  for (const wchar_t* p = begin; p != end; ++p) narrow.push_back(static_cast<char>(*p));
  const char* first = narrow.data();
  const char* last = first + narrow.size();
  bool negative = false;
  if (first != last && (*first == '+' || *first == '-')) negative = *first++ == '-';
  T value{};
  const auto result = std::from_chars(first, last, value, std::chars_format::fixed);
  if (result.ec != std::errc() || !std::isfinite(value)) return false;
  *out = negative ? -value : value;
  return true;
}

template <class T>
bool toNumber(const Span& span, T* out) {
  return toNumber(span.begin, span.end, out);
}

// The kinds of group of the tag patterns.
enum class Group {
  Text,      // [^,>]*
  Style,     // [BI]*
  Signed,    // [+-]?[0-9.]+
  Unsigned,  // [0-9.]+
};

// A size of the text image: rounded up, at most the largest image side; 0 for nothing.
uint32_t imageSide(float value) {
  // NaN and negatives give 0; 12.2 gives 13; anything at or above kMaxSide gives kMaxSide.
  if (!(value > 0.0f)) return 0;
  if (value >= static_cast<float>(ResourceBuffer::kMaxSide)) return ResourceBuffer::kMaxSide;
  return static_cast<uint32_t>(std::ceil(value));
}

}  // namespace

// Precomputed stops of the text, so that a tag's text groups are found without scanning (a text full of '<'
// would otherwise cost the square of its length).
struct TextScan {
  std::vector<uint32_t> nextStop;   // the first ',' or '>' (or the end) at or after each position
  std::vector<uint32_t> nextClose;  // the first '>' (or the end) at or after each position
  const wchar_t* base = nullptr;

  // One backward sweep. For "a,b>", nextStop is [1,1,3,3,4] and nextClose is [3,3,3,3,4]. A null
  // text gives single-entry tables pointing at position 0.
  void build(const wchar_t* text) {
    base = text;
    const size_t length = text ? std::wcslen(text) : 0;
    nextStop.assign(length + 1, static_cast<uint32_t>(length));
    nextClose.assign(length + 1, static_cast<uint32_t>(length));
    for (size_t i = length; i-- > 0;) {
      nextStop[i] = text[i] == L',' || text[i] == L'>' ? static_cast<uint32_t>(i) : nextStop[i + 1];
      nextClose[i] = text[i] == L'>' ? static_cast<uint32_t>(i) : nextClose[i + 1];
    }
  }
  // p must lie between base and the text's terminator.
  const wchar_t* stopAfter(const wchar_t* p) const { return base + nextStop[static_cast<size_t>(p - base)]; }
  const wchar_t* closeAfter(const wchar_t* p) const { return base + nextClose[static_cast<size_t>(p - base)]; }

  // The end of one group that starts at p, or null when it cannot match there.
  const wchar_t* group(Group kind, const wchar_t* p) const {
    // Text and Style may match nothing and still succeed; the numeric kinds need at least one
    // digit or '.', so a lone sign fails.
    switch (kind) {
      case Group::Text:
        return stopAfter(p);
      case Group::Style:
        while (*p == L'B' || *p == L'I') ++p;
        return p;
      case Group::Signed:
      case Group::Unsigned:
      default: {
        if (kind == Group::Signed && (*p == L'+' || *p == L'-')) ++p;
        const wchar_t* digits = p;
        while (isNumberChar(*p)) ++p;
        return p != digits ? p : nullptr;
      }
    }
  }

  // Matches "(?:,(group))?" for each of the kinds from k on, then '>', preferring each group present (the
  // patterns' greedy order); the end after '>' or null. Each group's greedy match is the only one that can be
  // followed by ',' or '>', so trying presence is all the backtracking needed.
  const wchar_t* optionalGroups(const wchar_t* p, const Group* kinds, size_t count, size_t k, Span* spans) const {
    // For kinds {Text} at ",red>", the group "red" is followed by '>', which ends the match. At
    // ",red,x>", the ',' after "red" fails, the group is dropped, and ',' is then no '>', so the
    // whole match fails.
    if (k == count) return *p == L'>' ? p + 1 : nullptr;
    if (*p == L',') {
      if (const wchar_t* end = group(kinds[k], p + 1)) {
        spans[k] = {p + 1, end};
        if (const wchar_t* done = optionalGroups(end, kinds, count, k + 1, spans)) return done;
        spans[k] = {};
      }
    }
    return optionalGroups(p, kinds, count, k + 1, spans);
  }
};

TextDraw::TextDraw() = default;


TextDraw::~TextDraw() {
  characters.clear();
  lines.clear();
  textBrush.reset();
  edgeBrush.reset();
  fontFace.face.release();
}

// Replaces the lookup for all instances; an empty one makes findPresetColor answer false.
void TextDraw::setPresetColorLookup(PresetColorLookup lookup) {
  std::lock_guard<std::mutex> lock(presetMutex);
  presetLookup() = std::move(lookup);
}

bool TextDraw::findPresetColor(const std::wstring& name, System::ColorRGBA* color) {
  std::lock_guard<std::mutex> lock(presetMutex);
  return presetLookup() && presetLookup()(name, color);
}

void TextDraw::setDecoration(int choice) {
  struct Decoration {
    float edgeRatio, shadowStrength;
    bool roundJoins;
  };
  static const Decoration kDecorations[] = {{0.0f, 0.0f, true},    {0.0f, 1.0f, true},   {0.0f, 0.5f, true},
                                            {0.15f, 0.0f, true},   {0.075f, 0.0f, true}, {0.225f, 0.0f, true},
                                            {0.075f, 0.0f, false}};
  // A choice outside 0..6 falls back to row 0. roundJoins takes effect at the next setFont and
  // shadowStrength at the next setColor.
  const Decoration& d = kDecorations[choice >= 0 && choice < 7 ? choice : 0];
  edgeRatio = d.edgeRatio;
  shadowStrength = d.shadowStrength;
  roundJoins = d.roundJoins;
}

uint32_t TextDraw::getWidth() const { return imageSide(leftMargin + contentWidth + rightMargin); }
uint32_t TextDraw::getHeight() const { return imageSide(topMargin + contentHeight + bottomMargin); }
uint32_t TextDraw::getAtlasWidth() const { return imageSide(atlasWidth); }
uint32_t TextDraw::getAtlasHeight() const { return imageSide(atlasHeight); }

// Clamps: size to 1..1000 (NaN to 1), stroke to 0..1e6 (NaN or negative to 0). Size 40 with shadow
// gives offset 2. Stroke 6 gives strokeMargin 4 and outerMargin 6.
void TextDraw::setFont(const std::wstring& name, float newSize, float newStrokeWidth, bool bold, bool italic) {
  if (!(newSize >= 1.0f)) newSize = 1.0f;  // NaN too
  if (newSize > 1000.0f) newSize = 1000.0f;
  if (!(newStrokeWidth > 0.0f)) newStrokeWidth = 0.0f;
  if (newStrokeWidth > 1.0e6f) newStrokeWidth = 1.0e6f;
  fontFace.setFont(name, newSize, bold, italic, vertical);
  size = newSize;
  strokeWidth = newStrokeWidth;
  roundStroke = roundJoins;
  shadowOffset = shadowStrength > 0.0f ? newSize * 0.05f : 0.0f;
  strokeMargin = strokeWidth * 0.5f + 1.0f;
  outerMargin = strokeMargin + shadowOffset;
}

void TextDraw::setColor(const System::ColorRGBA& text, const System::ColorRGBA& edge) {
  // In the layout pass there is no context, so colours and brushes stay as they are. A shadow
  // strength of 0.5 halves the edge alpha.
  if (!context) return;
  textColor = text;
  edgeColor = edge;
  textBrush = std::make_shared<Platform::SolidColorBrush>(text);
  System::ColorRGBA shadow = edge;
  if (shadowStrength > 0.0f) shadow.a *= shadowStrength;
  edgeBrush = std::make_shared<Platform::SolidColorBrush>(shadow);
}

void TextDraw::reset() {
  // Called at the start of every pass. Once laidOut, the measured content size, margins and
  // firstVisibleCharacter are kept, so the drawing pass reuses the layout pass's values.
  setFont(defaultFont, defaultSize, defaultSize * edgeRatio, defaultBold, defaultItalic);
  setColor(defaultTextColor, defaultEdgeColor);
  // A display rate of 0 makes every character due at time 0.
  secondsPerCharacter = displayRate > 0.0 ? 1.0 / displayRate : 0.0;
  position_ = text ? text : L"";
  fontName = defaultFont;
  penX = penY = penZ = 0.0f;
  if (!laidOut) {
    contentWidth = contentHeight = 0.0f;
    leftMargin = rightMargin = topMargin = bottomMargin = 0.0f;
    firstVisibleCharacter = 0;
  }
  // Vertical lines run right to left, so the drawing pass starts the pen at the right edge.
  if (vertical && context) penX = contentWidth;
  markedCount = characterIndex = lineIndex = 0;
  nextTime = 0.0;
  rowY = atlasWidth = atlasHeight = 0.0f;
}

void TextDraw::beginLine() {
  // Uses the record stored by an earlier pass; a new line takes the current font's metrics.
  if (lineIndex >= 0 && static_cast<size_t>(lineIndex) < lines.size()) {
    const LineRecord& record = lines[static_cast<size_t>(lineIndex)];
    lineHeight = record.lineHeight;
    lineBaseline = record.baseline;
    lineStartOffset = record.startOffset;
    lineEndPosition = record.endPosition;
  } else {
    lineHeight = fontFace.lineHeight;
    lineBaseline = fontFace.baseline;
    lineStartOffset = lineEndPosition = 0.0f;
  }
  rowX = rowHeight = 0.0f;
  float& pen = vertical ? penY : penX;
  const float extent = vertical ? contentHeight : contentWidth;
  pen = lineStartOffset;
  // Aligns within the extent: extent 100, end 60, alignment 0.5 and start offset 2 give a pen of
  // 22. An end of 0 leaves the pen at the start offset.
  if (lineEndPosition > 0.0f) pen = (extent - lineEndPosition) * lineAlignment + lineStartOffset;
}

void TextDraw::endLine() {
  // A record is appended only for a line not yet recorded, so the layout pass builds the records
  // and later passes reuse them by index.
  if (lineIndex < 0 || static_cast<size_t>(lineIndex) >= lines.size()) {
    lineEndPosition = vertical ? penY : penX;
    lines.push_back({lineHeight, lineBaseline, lineStartOffset, lineEndPosition});
  }
  ++lineIndex;
  // Each text line fills one atlas row: the row's width widens the atlas, and its tallest cell
  // moves rowY down.
  atlasWidth = std::max(atlasWidth, rowX);
  rowY += rowHeight;
  atlasHeight = std::max(atlasHeight, rowY);
}

// A font change can only make the current line taller, never shorter.
void TextDraw::growLine() {
  if (fontFace.lineHeight > lineHeight) {
    lineHeight = fontFace.lineHeight;
    lineBaseline = fontFace.baseline;
  }
}

// The scan is rebuilt every pass, since text may have changed.
void TextDraw::runPass() {
  if (!scan_) scan_ = std::make_unique<TextScan>();
  scan_->build(text);
  reset();
  for (;;) {
    const bool more = drawLine();
    endLine();
    // Horizontal lines step down by line height plus spacing; vertical ones step left, and
    // contentWidth grows with the negative pen.
    if (!vertical) {
      const float y = lineHeight + penY;
      contentHeight = std::max(contentHeight, y);
      penY = y + lineSpacing;
    } else {
      const float x = penX - lineHeight;
      contentWidth = std::max(contentWidth, -x);
      penX = x - lineSpacing;
    }
    if (!more) {
      laidOut = true;
      break;
    }
    // The layout pass always runs to the end, so sizes cover the whole text. A later pass stops
    // after the first line whose next character is not yet due.
    if (laidOut && nextTime > time) break;
  }
}

void TextDraw::layout() {
  // A null context makes this pass measure only; clearing lines forces new records.
  context = nullptr;
  laidOut = false;
  lines.clear();
  characters.clear();
  runPass();
}

void TextDraw::draw(ResourceBuffer& output) {
  // Nothing has been laid out, or the text has no characters.
  if (characterIndex <= 0) return;
  roundStyle_ = roundJoins ? Resource::ResourceService::Get().strokeStyles.styles[2].get() : nullptr;
  if (separateCharacters) {
    characters.clear();
    characters.reserve(static_cast<size_t>(characterIndex));
  }
  // The target is declared before the scope, and the scope before leave, so on exit leave runs
  // first, then the scope's upload, and the target outlives both.
  RenderTargetDirect3D target = output.getSurface();
  // Glyphs only paint over the image: it need not be read back.
  RenderTargetDirect3D::DrawScope scope(target, RenderTargetDirect3D::DrawScope::Mode::Over);
  struct Leave {
    TextDraw& draw;
    ~Leave() {
      draw.context = nullptr;
      draw.textBrush.reset();
      draw.edgeBrush.reset();
    }
  } leave{*this};
  // Set before runPass so that reset's setColor builds the brushes for this pass.
  context = &target;
  runPass();
}

void TextDraw::createCharacterImages(ResourceBuffer& atlas, CharacterCallback callback) {
  for (const CharacterRecord& c : characters) {
    if (c.cellWidth <= 0 || c.cellHeight <= 0) continue;
    const uint32_t x = static_cast<uint32_t>(c.cellX), y = static_cast<uint32_t>(c.cellY);
    const uint32_t w = static_cast<uint32_t>(c.cellWidth), h = static_cast<uint32_t>(c.cellHeight);
    // Cells with a negative corner or reaching past the atlas are skipped: x 120 with width 16 in
    // a 128-wide atlas is dropped.
    if (c.cellX < 0 || c.cellY < 0 || x + w > atlas.width || y + h > atlas.height) continue;
    auto image = std::make_unique<ResourceBuffer>(w, h, atlas.format);
    image->createTexture2D();
    image->copyRegion(atlas, x, y, w, h);
    // The centre is given in output-image coordinates by adding the margins to the recorded
    // content position.
    if (callback) callback(std::move(image), c.index, leftMargin + c.centerX, topMargin + c.centerY, c.z);
  }
  callback = nullptr;
}

bool TextDraw::drawLine() {
  beginLine();
  for (;;) {
    const wchar_t c = *position_;
    if (c == L'\0') return false;
    ++position_;
    // '\n' ends the line with more to come; the terminator ends the last line.
    if (c == L'\n') return true;
    if (c == L'<') {
      // A tag that fails leaves position_ just after '<', so the '<' itself is drawn and the tag
      // text follows as plain characters.
      if (parseTag()) continue;
    } else if (static_cast<uint32_t>(c) < 32) {
      continue;
    }
    measureGlyph(static_cast<uint32_t>(c));
    // Painted only at or after the first visible character, once due, and only in a drawing pass.
    if (characterIndex >= firstVisibleCharacter && nextTime <= time && context) {
      if (!separateCharacters) {
        drawGlyph(leftMargin + penX, topMargin + penY);
      } else {
        // In an atlas cell the glyph sits at (cellX + cx, cellY + ey), with d shifting it from the
        // line's baseline to the font's. The record's centre is where the cell's centre lies
        // relative to the pen, for example cellWidth / 2 + penX - cx.
        const float d = fontFace.baseline - lineBaseline;
        float cx = glyph.leftOverhang + strokeMargin, ey = glyph.topOverhang + outerMargin;
        if (!vertical) ey += d;
        else cx += d + lineHeight;
        characters.push_back({characterIndex, static_cast<int>(cellX), static_cast<int>(cellY),
                              static_cast<int>(cellWidth), static_cast<int>(cellHeight),
                              cellWidth * 0.5f + penX - cx, cellHeight * 0.5f + penY - ey, penZ});
        drawGlyph(cellX + cx, cellY + ey);
      }
    }
    if (!vertical) {
      const float x = glyph.advanceX + penX;
      // Negative spacing pulls the pen back but never shrinks the measured extent.
      contentWidth = std::max(contentWidth, x + std::max(characterSpacing, 0.0f));
      penX = x + characterSpacing;
      contentHeight = std::max(contentHeight, penY + lineHeight);
    } else {
      const float y = glyph.advanceY + penY;
      contentHeight = std::max(contentHeight, y + std::max(characterSpacing, 0.0f));
      penY = y + characterSpacing;
      contentWidth = std::max(contentWidth, lineHeight - penX);
    }
    ++characterIndex;
    // markedCount feeds '*' waits and clears, and nextTime makes each character due
    // secondsPerCharacter after the last.
    ++markedCount;
    nextTime += secondsPerCharacter;
  }
}

void TextDraw::measureGlyph(uint32_t codePoint) {
  if (!vertical) {
    fontFace.getGlyphHorizon(codePoint, glyph);
    glyph.offsetY = lineBaseline;
  } else {
    fontFace.getGlyphVertical(codePoint, glyph);
    glyph.offsetX = -0.5f * glyph.advanceX - lineBaseline;
    glyph.offsetY = static_cast<float>(glyph.designVerticalOriginY) * fontFace.scale;
  }
  // Only the layout pass grows margins. A left bearing of -3 at pen 0 moves the pen and the line's
  // start offset to 3; that offset is stored in the line record and reused later.
  if (!laidOut) {
    if (!vertical) {
      if (glyph.leftBearing + penX < 0.0f) {
        penX -= glyph.leftBearing;
        lineStartOffset -= glyph.leftBearing;
      }
      leftMargin = std::max(leftMargin, strokeMargin - glyph.leftBearing - penX);
      rightMargin = std::max(rightMargin, outerMargin - glyph.rightBearing);
      topMargin = std::max(topMargin, strokeMargin - glyph.topBearing - penY);
      bottomMargin = std::max(bottomMargin, outerMargin - glyph.bottomBearing);
    } else {
      if (glyph.topBearing + penY < 0.0f) {
        penY -= glyph.topBearing;
        lineStartOffset -= glyph.topBearing;
      }
      topMargin = std::max(topMargin, strokeMargin - glyph.topBearing - penY);
      bottomMargin = std::max(bottomMargin, outerMargin - glyph.bottomBearing);
      rightMargin = std::max(rightMargin, outerMargin + penX - glyph.rightBearing);
      leftMargin = std::max(leftMargin, strokeMargin - glyph.leftBearing);
    }
  }
  const float m = outerMargin + strokeMargin;
  // A cell holds the glyph's overhangs, both margins and the advance along the line with the
  // font's line height across it. Cells sit side by side in the current atlas row at whole-pixel
  // corners.
  cellWidth = std::ceil(glyph.rightOverhang + glyph.leftOverhang + m + (vertical ? fontFace.lineHeight : glyph.advanceX));
  cellHeight =
      std::ceil(glyph.bottomOverhang + glyph.topOverhang + m + (vertical ? glyph.advanceY : fontFace.lineHeight));
  cellX = std::ceil(rowX);
  cellY = std::ceil(rowY);
  rowX += cellWidth;
  rowHeight = std::max(rowHeight, cellHeight);
}

void TextDraw::drawGlyph(float x, float y) {
  x += glyph.offsetX;
  y += glyph.offsetY;
  // A position pushed to the ends of the number range (tags, spacing) would only feed the rasteriser invalid
  // coordinates; nothing there can be seen.
  constexpr float kFar = 1.0e7f;
  // NaN also fails these tests, so such glyphs are skipped.
  if (!(std::fabs(x) < kFar) || !(std::fabs(y) < kFar)) return;
  std::shared_ptr<Platform::PathGeometry> geometry;
  if (int32_t hr = Direct2DService::Get().factory->createPathGeometry(&geometry); hr < 0)
    throw System::Exception::fromHResult("Direct2DService::Get().factory->CreatePathGeometry",
                                         "Media::TextDraw::drawGlyph", hr);
  fontFace.getOutline(*geometry, glyph);
  // The outline's stroke, made once for the shadow and the glyph: stroked first, then filled, so the fill covers
  // the stroke's inner half.
  std::shared_ptr<Platform::PathGeometry> stroke;
  if (strokeWidth > 0.0f) {
    // Round joins are used only when roundStroke is set and draw has resolved the shared round
    // style.
    if (int32_t hr = geometry->widen(strokeWidth, roundStroke ? roundStyle_ : nullptr, &stroke); hr < 0)
      throw System::Exception::fromHResult("geometry->Widen", "Media::TextDraw::drawGlyph", hr);
  }
  // Order with shadow: edge-coloured stroke and fill at the offset, then the stroke in the text
  // colour, then the fill. Without shadow, the stroke takes the edge colour.
  if (shadowOffset > 0.0f) {
    if (stroke) context->fillGeometry(*stroke, *edgeBrush, x + shadowOffset, y + shadowOffset);
    context->fillGeometry(*geometry, *edgeBrush, x + shadowOffset, y + shadowOffset);
    if (stroke) context->fillGeometry(*stroke, *textBrush, x, y);
  } else if (stroke) {
    context->fillGeometry(*stroke, *edgeBrush, x, y);
  }
  context->fillGeometry(*geometry, *textBrush, x, y);
}

// --- Control tags ------------------------------------------------------------------------------------------------

bool TextDraw::parseTag() {
  // Dispatches on the character after '<'. Any failure, thrown or not, restores position_ so that
  // the caller draws the tag as text.
  const wchar_t* const start = position_;
  try {
    bool done = false;
    switch (*start) {
      case L'#':
        done = parseColorTag();
        break;
      case L'@':
        done = parseFontTag();
        break;
      case L's':
        done = parseSizeTag();
        break;
      case L'p':
        done = parsePositionTag();
        break;
      case L'r':
        done = parseRateTag();
        break;
      case L'w':
        done = parseWaitTag();
        break;
      case L'c':
        done = parseClearTag();
        break;
      default:
        break;
    }
    if (!done) position_ = start;
    return done;
  } catch (const std::exception&) {
    // A font error inside a tag: the tag is drawn as text.
    position_ = start;
    return false;
  }
}

System::ColorRGBA TextDraw::parseColor(const std::wstring& value, const System::ColorRGBA& fallback) const {
  // Exactly six hexadecimal digits are read as a colour; any other text is a preset name, and an
  // unknown name gives the fallback.
  if (value.size() == 6 && std::all_of(value.begin(), value.end(), [](wchar_t c) { return std::iswxdigit(c); }))
    return System::toRGBA(value);
  System::ColorRGBA preset = fallback;
  return findPresetColor(value, &preset) ? preset : fallback;
}

// "#text,edge>": both colours restated, a missing or unknown part meaning the default.
bool TextDraw::parseColorTag() {
  const TextScan& scan = *scan_;
  const wchar_t* p = position_ + 1;
  Span textPart{p, scan.stopAfter(p)};
  p = textPart.end;
  // "#,red>" thus keeps the default text colour and sets only the edge.
  if (textPart.empty()) textPart = {};  // an optional group that matched nothing took no part
  static constexpr Group kinds[] = {Group::Text};
  Span edgePart[1];
  const wchar_t* end = scan.optionalGroups(p, kinds, 1, 0, edgePart);
  if (!end) return false;
  // Both colours start from their defaults, so "#red>" also resets the edge colour.
  System::ColorRGBA text = defaultTextColor, edge = defaultEdgeColor;
  if (textPart.present()) text = parseColor(textPart.text(), text);
  if (edgePart[0].present()) edge = parseColor(edgePart[0].text(), edge);
  setColor(text, edge);
  position_ = end;
  return true;
}

// "@family>": the family, or the default font when empty.
bool TextDraw::parseFontTag() {
  const wchar_t* p = position_ + 1;
  const wchar_t* close = scan_->closeAfter(p);
  // Without any '>' after the '@' the tag fails; "@>" selects the default font.
  if (*close != L'>') return false;
  const std::wstring name = close != p ? std::wstring(p, close) : defaultFont;
  // Size and stroke carry over, but bold and italic return to their defaults.
  setFont(name, size, strokeWidth, defaultBold, defaultItalic);
  fontName = name;
  growLine();
  position_ = close + 1;
  return true;
}

// "s[*+-]size,family,BI,edge>".
bool TextDraw::parseSizeTag() {
  const wchar_t* p = position_ + 1;
  Span sizePart;
  {
    // A sign without digits leaves sizePart absent and p on the sign, so the group match below
    // fails.
    const bool sign = *p == L'*' || *p == L'+' || *p == L'-';
    if (const wchar_t* end = scan_->group(Group::Unsigned, sign ? p + 1 : p)) {
      sizePart = {p, end};
      p = end;
    }
  }
  static constexpr Group kinds[] = {Group::Text, Group::Style, Group::Unsigned};
  Span parts[3];
  const wchar_t* end = scan_->optionalGroups(p, kinds, 3, 0, parts);
  if (!end) return false;
  float newSize = defaultSize;
  if (sizePart.present()) {
    float v = 0.0f;
    if (sizePart.first() == L'*') {
      if (!toNumber(sizePart.begin + 1, sizePart.end, &v)) return false;
      newSize = v * size;
    } else {
      if (!toNumber(sizePart, &v)) return false;
      // With size 30, "s*1.5>" gives 45, "s+4>" gives 34 and "s-40>" gives -10, which the clamp
      // below raises to 1.
      newSize = (sizePart.first() == L'+' || sizePart.first() == L'-') ? size + v : v;
    }
  }
  newSize = std::clamp(newSize, 1.0f, 1000.0f);
  // An empty family keeps the current fontName, which this tag does not update.
  const std::wstring font = parts[0].present() && !parts[0].empty() ? parts[0].text() : fontName;
  bool bold = defaultBold, italic = defaultItalic;
  // A present but empty style group, as in "s20,,>", turns both bold and italic off.
  if (parts[1].present()) {
    bold = std::find(parts[1].begin, parts[1].end, L'B') != parts[1].end;
    italic = std::find(parts[1].begin, parts[1].end, L'I') != parts[1].end;
  }
  // Without an edge part the stroke follows the default size, not the new one; a given edge is
  // capped at the new size.
  float stroke = edgeRatio * defaultSize;
  if (parts[2].present()) {
    if (!toNumber(parts[2], &stroke)) return false;
    stroke = std::min(stroke, newSize);
  }
  setFont(font, newSize, stroke, bold, italic);
  growLine();
  position_ = end;
  return true;
}

// "px,y,z>": x and y required, each absolute or, signed, relative to the pen.
bool TextDraw::parsePositionTag() {
  const wchar_t* p = position_ + 1;
  Span xPart;
  if (const wchar_t* end = scan_->group(Group::Signed, p)) {
    xPart = {p, end};
    p = end;
  }
  static constexpr Group kinds[] = {Group::Signed, Group::Signed};
  Span parts[2];
  const wchar_t* end = scan_->optionalGroups(p, kinds, 2, 0, parts);
  if (!end || !xPart.present() || !parts[0].present()) return false;
  // Any leading sign makes a coordinate relative, so "p-5,10>" puts x 5 left of the pen.
  auto relative = [](const Span& s) { return s.first() == L'+' || s.first() == L'-'; };
  float x = 0.0f, y = 0.0f, z = penZ;
  if (!toNumber(xPart, &x) || !toNumber(parts[0], &y)) return false;
  if (relative(xPart)) x += penX;
  if (relative(parts[0])) y += penY;
  if (parts[1].present()) {
    if (!toNumber(parts[1], &z)) return false;
    if (relative(parts[1])) z += penZ;
  }
  penX = x;
  penY = y;
  penZ = z;
  position_ = end;
  return true;
}

// "r rate>": characters per second from here on; without a number the default rate.
bool TextDraw::parseRateTag() {
  const wchar_t* p = position_ + 1;
  const wchar_t* digits = p;
  while (isNumberChar(*p)) ++p;
  if (*p != L'>') return false;
  double rate = displayRate;
  // "r>" restores the display rate, and "r0>" makes every following character due at once.
  if (p != digits && !toNumber(digits, p, &rate)) return false;
  secondsPerCharacter = rate > 0.0 ? 1.0 / rate : 0.0;
  position_ = p + 1;
  return true;
}

namespace {

// "[*]?[0-9.]+" at p: its end, or null.
const wchar_t* pause(const wchar_t* p) {
  // The number part is required; a lone '*' fails.
  if (*p == L'*') ++p;
  const wchar_t* digits = p;
  while (isNumberChar(*p)) ++p;
  return p != digits ? p : nullptr;
}

}  // namespace

// "w[*]seconds>": a pause; with '*' proportional to the characters since the last counted wait or clear.
bool TextDraw::parseWaitTag() {
  const wchar_t* p = position_ + 1;
  const wchar_t* end = pause(p);
  if (!end || *end != L'>') return false;
  double v = 0.0;
  const bool counted = *p == L'*';
  if (!toNumber(counted ? p + 1 : p, end, &v)) return false;
  // With 20 characters marked, "w*0.1>" adds 2 seconds and restarts the count. A plain wait leaves
  // the count as it is.
  if (counted) {
    nextTime += markedCount * v;
    markedCount = 0;
  } else {
    nextTime += v;
  }
  position_ = end + 1;
  return true;
}

// "c[*]seconds>": an optional pause, then everything before is taken off the screen once its time has passed
// and the text starts again at the top (or right) edge.
bool TextDraw::parseClearTag() {
  const wchar_t* p = position_ + 1;
  const wchar_t* end = pause(p);
  // The pause is optional, so "c>" clears without waiting.
  if (!end) end = p;
  if (*end != L'>') return false;
  if (end != p) {
    double v = 0.0;
    const bool counted = *p == L'*';
    if (!toNumber(counted ? p + 1 : p, end, &v)) return false;
    nextTime += counted ? markedCount * v : v;
  }
  markedCount = 0;
  // Characters before the clear stay hidden only when the clear's time has already passed.
  if (nextTime < time) firstVisibleCharacter = characterIndex;
  endLine();
  if (!vertical) penY = 0.0f;
  else penX = context ? contentWidth : 0.0f;
  beginLine();
  // Atlas cells restart at the top row, like the text.
  rowY = 0.0f;
  position_ = end + 1;
  // A line break right after the tag is consumed, so it does not add an empty line.
  if (position_[0] == L'\n') ++position_;
  else if (position_[0] == L'\r' && position_[1] == L'\n') position_ += 2;
  return true;
}

}  // namespace Media
