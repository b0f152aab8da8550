#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/qt/DrawTypes.h"

namespace Platform {

class FontFace;
class FontFamily;
class FontCollection;
class GeometrySink;

enum class FontStyle { Normal = 0, Oblique = 1, Italic = 2 };

// Strings by locale name ("en-us", "ja-jp"); locale names compare without regard to ASCII case.
class LocalizedStrings {
 public:
  static constexpr uint32_t kNotFound = 0xFFFFFFFF;

  LocalizedStrings() = default;
  explicit LocalizedStrings(std::vector<std::pair<std::wstring, std::wstring>> entries);

  uint32_t count() const { return static_cast<uint32_t>(entries_.size()); }
  // The index of the locale's string, kNotFound when there is none.
  uint32_t findLocaleName(const std::wstring& locale) const;
  // kDrawInvalidArgument for an index out of range (kNotFound among them).
  int32_t getString(uint32_t index, std::wstring* out) const;
  int32_t getLocaleName(uint32_t index, std::wstring* out) const;
  bool empty() const { return entries_.empty(); }

 private:
  std::vector<std::pair<std::wstring, std::wstring>> entries_;
};

// One face of an installed font, as the font database lists it. The family and the collection outlive it.
class Font {
 public:
  // Weight 1 to 999 (400 normal, 700 bold), stretch 1 to 9 (5 normal).
  int weight() const { return weight_; }
  FontStyle style() const { return style_; }
  int stretch() const { return stretch_; }
  // Set when the face stands in for a slanted style it does not have (the face is drawn slanted).
  bool simulatesOblique() const { return simulatesOblique_; }
  const FontFamily& family() const { return *family_; }
  // The family names of the face as older programs group faces (one name per weight outside regular and
  // bold); false when the face has none.
  bool win32FamilyNames(LocalizedStrings* out) const;
  // The face with its glyphs and metrics, made once and then shared; kDrawFontUnreadable when the file cannot
  // be read as a font.
  int32_t createFontFace(std::shared_ptr<FontFace>* out) const;

  struct Source;
  const Source& source() const { return *source_; }

 private:
  friend class FontFamily;
  friend class FontCollection;
  Font() = default;
  const FontFamily* family_ = nullptr;
  std::shared_ptr<const Source> source_;
  int weight_ = 400;
  FontStyle style_ = FontStyle::Normal;
  int stretch_ = 5;
  bool simulatesOblique_ = false;
};

class FontFamily {
 public:
  const LocalizedStrings& familyNames() const { return names_; }
  // The name by which text formats find the family.
  const std::wstring& key() const { return key_; }
  uint32_t fontCount() const { return static_cast<uint32_t>(fonts_.size()); }
  std::shared_ptr<const Font> font(uint32_t index) const;
  // The face nearest to the request: nearest stretch first, then the style (italic and oblique stand in for
  // each other, a normal face for both, drawn slanted), then the weight (the rules of style sheets: above 500
  // heavier faces first, below 400 lighter ones first).
  std::shared_ptr<const Font> firstMatchingFont(int weight, int stretch, FontStyle style) const;

 private:
  friend class FontCollection;
  std::wstring key_;
  LocalizedStrings names_;
  std::vector<std::shared_ptr<Font>> fonts_;
};

// The installed fonts grouped into families.
class FontCollection {
 public:
  // One face as the collection is built from it.
  struct FaceDescription {
    std::wstring family;  // the database's family name: faces with the same one form a family
    std::string file;
    int index = 0;  // the face's index inside a collection file
    int weight = 400;
    FontStyle style = FontStyle::Normal;
    int stretch = 5;
    // Names read from the face's name table when left empty.
    LocalizedStrings familyNames;
    LocalizedStrings win32FamilyNames;
  };

  // The system's fonts from the platform's font database, listed once per process; families sorted by name.
  static std::shared_ptr<const FontCollection> system();
  // A collection of the given faces, families in the order of their first face. Faces the text engine cannot
  // open (files that are no OpenType font, such as PostScript Type 1) are left out, and so are families left
  // without a face. The font files stay mapped while the collection or a face made from it exists.
  static std::shared_ptr<const FontCollection> create(std::vector<FaceDescription> faces);

  uint32_t familyCount() const { return static_cast<uint32_t>(families_.size()); }
  std::shared_ptr<const FontFamily> family(uint32_t index) const;
  // Finds a family by any of its names (case-insensitive), or by its key.
  bool findFamilyName(const std::wstring& name, uint32_t* index) const;

 private:
  FontCollection() = default;
  std::vector<std::shared_ptr<FontFamily>> families_;
};

// Design metrics of a face, in font design units.
struct FontMetrics {
  uint16_t designUnitsPerEm = 0;
  uint16_t ascent = 0;
  uint16_t descent = 0;
  int16_t lineGap = 0;
  uint16_t capHeight = 0;
  uint16_t xHeight = 0;
  int16_t underlinePosition = 0;
  uint16_t underlineThickness = 0;
};

// Design metrics of one glyph, in font design units; bearings are measured inwards from the advance box.
struct GlyphMetrics {
  int32_t leftSideBearing = 0;
  uint32_t advanceWidth = 0;
  int32_t rightSideBearing = 0;
  int32_t topSideBearing = 0;
  uint32_t advanceHeight = 0;
  int32_t bottomSideBearing = 0;
  // Height of the vertical-writing origin above the baseline.
  int32_t verticalOriginY = 0;
};

// The glyphs of one face: the character map, design metrics (vertical ones included), the vertical forms of
// glyphs and glyph outlines. Safe to use from several threads.
class FontFace {
 public:
  ~FontFace();
  FontFace(const FontFace&) = delete;
  FontFace& operator=(const FontFace&) = delete;

  const FontMetrics& metrics() const;
  // Glyph 0 for code points the face lacks.
  void getGlyphIndices(const uint32_t* codePoints, uint32_t count, uint16_t* glyphs) const;
  int32_t getDesignGlyphMetrics(const uint16_t* glyphs, uint32_t count, GlyphMetrics* out) const;
  bool hasVerticalGlyphVariants() const;
  // The forms for vertical writing (the face's 'vert' substitutions); glyphs without one stay as they are.
  void getVerticalGlyphVariants(const uint16_t* glyphs, uint32_t count, uint16_t* out) const;
  // Adds the outlines of a run of glyphs at emSize pixels to an open sink as filled figures, baseline origin at
  // (0, 0), y downwards. Advances null: each glyph's own advance; offsets null: none.
  int32_t getGlyphRunOutline(float emSize, const uint16_t* glyphs, const float* advances, const DrawPoint* offsets,
                             uint32_t count, GeometrySink& sink) const;

  struct Data;

 private:
  friend class Font;
  FontFace();
  std::unique_ptr<Data> data_;
};

// The user's locale as a locale name ("ja-JP"), from the environment (LC_ALL, LC_MESSAGES, LANG); "en-US" for
// the C and POSIX locales; empty when no locale is set.
std::wstring userLocaleName();

}  // namespace Platform
