#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "media/draw/FontFace.h"
#include "system/Color.h"

namespace Platform {
class SolidColorBrush;
class StrokeStyle;
}  // namespace Platform

namespace Media {

class RenderTargetDirect3D;
class ResourceBuffer;
struct TextScan;

// Turns a text with inline control tags into glyph outlines drawn on a GPU image, glyph by glyph from font faces:
// horizontal or vertical writing, per-line alignment, extra character and line spacing, an outline ("edge") or a
// drop shadow in a second colour, and characters that appear one after another at a display rate. The text is
// UTF-32 in memory: a character outside the Basic Multilingual Plane is one glyph.
//
// Use: fill the settings, layout() (measures; no GPU needed), create a cleared image of getWidth() x getHeight()
// (nothing to draw when either is 0), draw() into it. In separate-characters mode draw() fills an atlas of
// getAtlasWidth() x getAtlasHeight() and createCharacterImages() cuts it into one image per character. One object
// serves one draw, on one thread.
//
// Tags ('<' letter parameters '>'): #text,edge colours; @font; s size,font,style,edge width; p x,y,z position;
// r rate; w wait; c clear. A tag that does not parse is drawn as text.
class TextDraw {
 public:
  struct LineRecord {
    float lineHeight = 0.0f;
    float baseline = 0.0f;
    float startOffset = 0.0f;
    float endPosition = 0.0f;
  };
  struct CharacterRecord {
    int index = 0;
    int cellX = 0, cellY = 0, cellWidth = 0, cellHeight = 0;
    float centerX = 0.0f, centerY = 0.0f, z = 0.0f;
  };
  // The character's image, its index and its centre (x, y in the text image's coordinates) and z.
  using CharacterCallback = std::function<void(std::unique_ptr<ResourceBuffer>, int, float, float, float)>;
  // A preset colour by its exact name; false for a name no palette uses.
  using PresetColorLookup = std::function<bool(const std::wstring& name, System::ColorRGBA* color)>;

  TextDraw();
  ~TextDraw();
  TextDraw(const TextDraw&) = delete;
  TextDraw& operator=(const TextDraw&) = delete;

  // The first pass: measures the extents, writes the line records and computes the times.
  void layout();
  // The second pass: draws the visible glyphs into the image (not cleared here). Nothing when the first pass
  // counted no visible character.
  void draw(ResourceBuffer& output);
  // Cuts an atlas drawn in separate-characters mode into one image per drawn character.
  void createCharacterImages(ResourceBuffer& atlas, CharacterCallback callback);

  // The image size after layout(): the extents and margins rounded up, at most the largest GPU image side.
  uint32_t getWidth() const;
  uint32_t getHeight() const;
  uint32_t getAtlasWidth() const;
  uint32_t getAtlasHeight() const;
  // The visible characters counted by the last pass.
  int32_t getCharacterCount() const { return characterIndex; }

  // The preset colours that colour tags may name (the palettes' named entries); none until it is set.
  static void setPresetColorLookup(PresetColorLookup lookup);
  // The preset colour a colour tag's text names, as the tag reads it; false for a name no palette uses.
  static bool findPresetColor(const std::wstring& name, System::ColorRGBA* color);

  // The text objects' decoration choices, in their order: 標準文字, 影付き文字, 影付き文字(薄), 縁取り文字,
  // 縁取り文字(細), 縁取り文字(太), 縁取り文字(角). Sets the edge ratio, the shadow strength and the round joins;
  // a choice out of range is the first.
  void setDecoration(int choice);

  // Settings, filled by the caller before the first pass.
  const wchar_t* text = nullptr;  // NUL-terminated; the caller keeps it alive
  double time = 0.0;              // seconds since the object's start
  bool vertical = false;
  float lineAlignment = 0.0f;  // 0 start, 0.5 centre, 1 end
  std::wstring defaultFont;
  float defaultSize = 0.0f;
  float edgeRatio = 0.0f;       // outline width as a share of the default size
  float shadowStrength = 0.0f;  // > 0 draws a drop shadow; also scales the shadow's alpha
  bool roundJoins = false;
  bool defaultBold = false;
  bool defaultItalic = false;
  System::ColorRGBA defaultTextColor{1, 1, 1, 1};
  System::ColorRGBA defaultEdgeColor{0, 0, 0, 1};
  float characterSpacing = 0.0f;
  float lineSpacing = 0.0f;
  double displayRate = 0.0;  // characters per second; 0 or less: all at once
  bool separateCharacters = false;

  // The state of a pass, kept between the two passes where they share it.
  Resource::FontFace fontFace;
  std::wstring fontName;
  float size = 0.0f;
  float strokeWidth = 0.0f;
  float shadowOffset = 0.0f;
  float strokeMargin = 0.0f;
  float outerMargin = 0.0f;
  bool roundStroke = false;
  System::ColorRGBA textColor, edgeColor;
  std::shared_ptr<Platform::SolidColorBrush> textBrush;
  std::shared_ptr<Platform::SolidColorBrush> edgeBrush;
  double secondsPerCharacter = 0.0;
  double nextTime = 0.0;
  int32_t markedCount = 0;
  int32_t characterIndex = 0;
  int32_t lineIndex = 0;
  int32_t firstVisibleCharacter = 0;
  float penX = 0.0f, penY = 0.0f, penZ = 0.0f;
  float lineHeight = 0.0f, lineBaseline = 0.0f, lineStartOffset = 0.0f, lineEndPosition = 0.0f;
  float contentWidth = 0.0f, contentHeight = 0.0f;
  float leftMargin = 0.0f, rightMargin = 0.0f, topMargin = 0.0f, bottomMargin = 0.0f;
  std::vector<LineRecord> lines;
  Resource::FontFace::Glyph glyph;
  RenderTargetDirect3D* context = nullptr;
  bool laidOut = false;
  float rowX = 0.0f, rowY = 0.0f, rowHeight = 0.0f, atlasWidth = 0.0f, atlasHeight = 0.0f;
  float cellX = 0.0f, cellY = 0.0f, cellWidth = 0.0f, cellHeight = 0.0f;
  std::vector<CharacterRecord> characters;

 private:
  void runPass();
  void reset();
  void setFont(const std::wstring& name, float newSize, float newStrokeWidth, bool bold, bool italic);
  void setColor(const System::ColorRGBA& text, const System::ColorRGBA& edge);
  void growLine();
  void beginLine();
  void endLine();
  bool drawLine();
  void measureGlyph(uint32_t codePoint);
  void drawGlyph(float x, float y);
  bool parseTag();
  bool parseColorTag();
  bool parseFontTag();
  bool parseSizeTag();
  bool parsePositionTag();
  bool parseRateTag();
  bool parseWaitTag();
  bool parseClearTag();
  System::ColorRGBA parseColor(const std::wstring& text, const System::ColorRGBA& fallback) const;

  const wchar_t* position_ = nullptr;  // the reading position
  std::unique_ptr<TextScan> scan_;
  Platform::StrokeStyle* roundStyle_ = nullptr;
};

}  // namespace Media
