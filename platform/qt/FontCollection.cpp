/*
 * Builds a font collection on HarfBuzz. listSystemFaces asks fontconfig for outline faces and
 * create groups them into families by family name. Each Font holds a shared Source, which opens
 * its face once on demand from a blob that FontFiles maps once per file. createFontFace wraps the
 * open face in a cached FontFace: an hb_font at design units, metrics read straight from the OS/2,
 * hhea and post tables, and the GSUB lookups of the 'vert' feature. Names come from the name table
 * as locale-keyed LocalizedStrings, outlines reach a GeometrySink through HarfBuzz draw callbacks,
 * and FontFamily picks a face by stretch, then style, then weight, slanting an upright face when
 * no slanted one exists.
 */
#include "platform/qt/FontCollection.h"

#include <fontconfig/fontconfig.h>
#include <hb-ot.h>
#include <hb.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cwctype>
#include <map>
#include <mutex>

#include "platform/qt/PathGeometry.h"
#include "system/Text.h"

namespace Platform {

namespace {

// The font files of one collection, each mapped once and shared by all faces inside it; the mappings go with
// the collection (faces made from them hold their own references).
class FontFiles {
 public:
  FontFiles() = default;
  // Not copyable: it owns one reference to each blob it maps.
  FontFiles(const FontFiles&) = delete;
  FontFiles& operator=(const FontFiles&) = delete;
  ~FontFiles() {
    // Files that failed to map are stored as null and hold no reference.
    for (auto& entry : blobs_)
      if (entry.second) hb_blob_destroy(entry.second);
  }
  // Null when the file cannot be read.
  hb_blob_t* blobOf(const std::string& file) {
    // The lock lets faces opened from several threads share the map.
    std::lock_guard<std::mutex> lock(mutex_);
    auto found = blobs_.find(file);
    if (found != blobs_.end()) return found->second;
    hb_blob_t* blob = hb_blob_create_from_file_or_fail(file.c_str());
    // A failure is stored as well, so an unreadable file is tried only once.
    blobs_.emplace(file, blob);
    return blob;
  }

 private:
  std::mutex mutex_;
  std::map<std::string, hb_blob_t*> blobs_;
};

}  // namespace

// Where a face's data lives. The face is opened on first use and shared by every font face made from it.
struct Font::Source {
  std::string file;
  // The index of the face within its file, for files that hold several faces.
  int index = 0;
  LocalizedStrings win32Names;  // read from the face when empty
  std::shared_ptr<FontFiles> files;
  // open() is const yet fills face; call_once makes concurrent first calls wait for a single
  // opening.
  mutable std::once_flag once;
  mutable hb_face_t* face = nullptr;  // null when the file is not a readable font
  // The font faces made of it, upright and slanted; they are read-only and shared.
  mutable std::mutex facesMutex;
  // Slot 0 holds the upright face and slot 1 the simulated slant; createFontFace fills each once
  // under facesMutex.
  mutable std::shared_ptr<FontFace> faces[2];

  hb_face_t* open() const;
  ~Source() {
    if (face) hb_face_destroy(face);
  }
};

struct FontFace::Data {
  hb_face_t* face = nullptr;
  hb_font_t* font = nullptr;
  FontMetrics metrics;
  // A reference to the raw GSUB table, kept for getVerticalGlyphVariants, which walks its bytes.
  hb_blob_t* gsub = nullptr;
  std::vector<unsigned> verticalLookups;  // the single substitutions of the 'vert' feature
  ~Data() {
    if (gsub) hb_blob_destroy(gsub);
    // The font goes before the face it was made from.
    if (font) hb_font_destroy(font);
    if (face) hb_face_destroy(face);
  }
};

namespace {

// Holds one table of a face as a blob reference; a missing table gives an empty blob, so every
// read of it gives 0.
struct Table {
  hb_blob_t* blob;
  const uint8_t* data;
  unsigned size;
  Table(hb_face_t* face, const char* tag) {
    blob = hb_face_reference_table(face, hb_tag_from_string(tag, 4));
    data = reinterpret_cast<const uint8_t*>(hb_blob_get_data(blob, &size));
  }
  ~Table() { hb_blob_destroy(blob); }
  Table(const Table&) = delete;
  Table& operator=(const Table&) = delete;
  // Whether length bytes starting at offset lie inside the table.
  bool has(unsigned offset, unsigned length) const { return data && offset + length <= size; }
  uint16_t u16(unsigned offset) const {
    // Big-endian: the high byte comes first.
    return has(offset, 2) ? static_cast<uint16_t>(data[offset] << 8 | data[offset + 1]) : 0;
  }
  int16_t s16(unsigned offset) const { return static_cast<int16_t>(u16(offset)); }
};

// Big-endian reads from a table's bytes; out-of-range reads give 0.
struct Bytes {
  const uint8_t* data = nullptr;
  unsigned size = 0;
  uint16_t u16(unsigned offset) const {
    return offset + 2 <= size ? static_cast<uint16_t>(data[offset] << 8 | data[offset + 1]) : 0;
  }
  // The high half is read first; each half falls to 0 on its own when out of range.
  uint32_t u32(unsigned offset) const { return static_cast<uint32_t>(u16(offset)) << 16 | u16(offset + 2); }
};

// The index of a glyph in a coverage table, or -1.
int coverageIndex(const Bytes& b, unsigned coverage, uint16_t glyph) {
  // Format 1 is a sorted glyph array whose positions are the coverage indices. Format 2 is sorted
  // ranges of 6 bytes each: start, end and the index of start, so glyph 105 in a range 100 to 110
  // that starts at index 20 gives 25.
  const uint16_t format = b.u16(coverage), count = b.u16(coverage + 2);
  if (format == 1) {
    // For an empty table count - 1 is -1, so the search does not run.
    int low = 0, high = count - 1;
    while (low <= high) {
      const int middle = (low + high) / 2;
      const uint16_t g = b.u16(coverage + 4 + middle * 2);
      if (g == glyph) return middle;
      if (g < glyph) low = middle + 1;
      else high = middle - 1;
    }
  } else if (format == 2) {
    int low = 0, high = count - 1;
    while (low <= high) {
      const int middle = (low + high) / 2;
      const unsigned range = coverage + 4 + middle * 6;
      const uint16_t start = b.u16(range), end = b.u16(range + 2);
      if (glyph < start) high = middle - 1;
      else if (glyph > end) low = middle + 1;
      else return b.u16(range + 4) + (glyph - start);
    }
  }
  return -1;
}

// Applies one single-substitution lookup of a GSUB table to a glyph; false when the lookup does not cover it.
bool substituteSingle(const Bytes& gsub, unsigned lookupIndex, uint16_t glyph, uint16_t* out) {
  // The lookup list's offset sits at byte 8 of the header; the list begins with its lookup count,
  // followed by one offset per lookup.
  const unsigned lookupList = gsub.u16(8);
  if (lookupIndex >= gsub.u16(lookupList)) return false;
  const unsigned lookup = lookupList + gsub.u16(lookupList + 2 + lookupIndex * 2);
  uint16_t type = gsub.u16(lookup);
  const uint16_t subtables = gsub.u16(lookup + 4);
  for (unsigned i = 0; i < subtables; ++i) {
    unsigned subtable = lookup + gsub.u16(lookup + 6 + i * 2);
    uint16_t subtableType = type;
    if (type == 7) {  // extension: the real subtable lies further on
      subtableType = gsub.u16(subtable + 2);
      // The 32-bit offset counts from the extension subtable itself.
      subtable += gsub.u32(subtable + 4);
    }
    // Only single-substitution subtables are applied; every other kind is skipped.
    if (subtableType != 1) continue;
    const uint16_t format = gsub.u16(subtable);
    const int index = coverageIndex(gsub, subtable + gsub.u16(subtable + 2), glyph);
    if (index < 0) continue;
    // Format 1 adds a signed delta to the glyph, wrapping within 16 bits: glyph 40 with delta -3
    // gives 37.
    if (format == 1) {
      *out = static_cast<uint16_t>(glyph + static_cast<int16_t>(gsub.u16(subtable + 4)));
      return true;
    }
    // Format 2 lists one substitute per coverage index, and the index must be under the listed
    // count.
    if (format == 2 && index < gsub.u16(subtable + 4)) {
      *out = gsub.u16(subtable + 6 + index * 2);
      return true;
    }
  }
  return false;
}

struct LocaleCode {
  uint16_t code;
  const wchar_t* name;
};

// Locale names of the language codes that font name tables use most.
const LocaleCode kWindowsLanguages[] = {
    {0x0401, L"ar-sa"}, {0x0402, L"bg-bg"}, {0x0404, L"zh-tw"}, {0x0405, L"cs-cz"}, {0x0406, L"da-dk"},
    {0x0407, L"de-de"}, {0x0408, L"el-gr"}, {0x0409, L"en-us"}, {0x040A, L"es-es"}, {0x040B, L"fi-fi"},
    {0x040C, L"fr-fr"}, {0x040D, L"he-il"}, {0x040E, L"hu-hu"}, {0x0410, L"it-it"}, {0x0411, L"ja-jp"},
    {0x0412, L"ko-kr"}, {0x0413, L"nl-nl"}, {0x0414, L"nb-no"}, {0x0415, L"pl-pl"}, {0x0416, L"pt-br"},
    {0x0418, L"ro-ro"}, {0x0419, L"ru-ru"}, {0x041A, L"hr-hr"}, {0x041B, L"sk-sk"}, {0x041D, L"sv-se"},
    {0x041E, L"th-th"}, {0x041F, L"tr-tr"}, {0x0421, L"id-id"}, {0x0422, L"uk-ua"}, {0x0424, L"sl-si"},
    {0x042A, L"vi-vn"}, {0x0439, L"hi-in"}, {0x0804, L"zh-cn"}, {0x0809, L"en-gb"}, {0x0816, L"pt-pt"},
    {0x0C04, L"zh-hk"}, {0x0C0A, L"es-es"}, {0x1004, L"zh-sg"}, {0x1404, L"zh-mo"},
};

// A code not in the list gives null, and readNames skips its record.
const wchar_t* windowsLocale(uint16_t code) {
  for (const auto& entry : kWindowsLanguages)
    if (entry.code == code) return entry.name;
  return nullptr;
}

// Locale names compare without case, so "en-US" matches "en-us".
bool sameLocale(const std::wstring& a, const std::wstring& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (std::towlower(static_cast<wint_t>(a[i])) != std::towlower(static_cast<wint_t>(b[i]))) return false;
  return true;
}

// The names of one name identifier, by locale. Windows records give their language's locale; Unicode and
// Macintosh English records stand in for "en-us" when no Windows record gives it.
LocalizedStrings readNames(hb_face_t* face, uint16_t nameId) {
  Table name(face, "name");
  std::vector<std::pair<std::wstring, std::wstring>> entries;
  std::wstring fallbackEnglish;
  // The record count sits at byte 2 and the string storage offset at byte 4; 12-byte records
  // follow from byte 6.
  const uint16_t count = name.u16(2);
  const unsigned storage = name.u16(4);
  for (unsigned i = 0; i < count; ++i) {
    const unsigned record = 6 + i * 12;
    // A record past the end of the table stops the scan.
    if (!name.has(record, 12)) break;
    const uint16_t platform = name.u16(record), encoding = name.u16(record + 2), language = name.u16(record + 4);
    if (name.u16(record + 6) != nameId) continue;
    const unsigned length = name.u16(record + 8), offset = storage + name.u16(record + 10);
    if (!name.has(offset, length)) continue;
    std::wstring text;
    // Platforms 0 and 3 store UTF-16 big-endian, and a surrogate pair joins into one code point:
    // 0xD800 followed by 0xDC00 gives 0x10000.
    if (platform == 3 || platform == 0) {
      for (unsigned k = 0; k + 1 < length; k += 2) {
        uint32_t unit = name.u16(offset + k);
        // A high surrogate with no low surrogate after it is kept as it is.
        if (unit >= 0xD800 && unit < 0xDC00 && k + 3 < length) {
          uint32_t low = name.u16(offset + k + 2);
          if (low >= 0xDC00 && low < 0xE000) {
            unit = 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
            k += 2;
          }
        }
        text.push_back(static_cast<wchar_t>(unit));
      }
    } else if (platform == 1 && encoding == 0) {
      // Each byte of a platform 1, encoding 0 string is widened to one character.
      for (unsigned k = 0; k < length; ++k) text.push_back(static_cast<wchar_t>(name.data[offset + k]));
    } else {
      continue;
    }
    if (text.empty()) continue;
    if (platform == 3 && (encoding == 1 || encoding == 10 || encoding == 0)) {
      const wchar_t* locale = windowsLocale(language);
      if (!locale) continue;
      bool known = false;
      // The first record for a locale wins, so two codes with one locale name keep the earlier
      // text.
      for (const auto& entry : entries) known = known || sameLocale(entry.first, locale);
      if (!known) entries.emplace_back(locale, text);
    } else if ((platform == 0 || (platform == 1 && language == 0)) && fallbackEnglish.empty()) {
      fallbackEnglish = text;
    }
  }
  // The fallback is added only when no Windows record already gave "en-us".
  if (!fallbackEnglish.empty()) {
    bool english = false;
    for (const auto& entry : entries) english = english || sameLocale(entry.first, L"en-us");
    if (!english) entries.emplace_back(L"en-us", fallbackEnglish);
  }
  return LocalizedStrings(std::move(entries));
}

FontMetrics readMetrics(hb_face_t* face) {
  FontMetrics metrics;
  // Every metric stays in design units; designUnitsPerEm gives their scale.
  metrics.designUnitsPerEm = static_cast<uint16_t>(hb_face_get_upem(face));
  Table os2(face, "OS/2"), hhea(face, "hhea"), post(face, "post");
  const int hheaAscent = hhea.s16(4), hheaDescent = hhea.s16(6), hheaGap = hhea.s16(8);
  if (os2.has(0, 78)) {
    // With the flag the code calls useTypo set, the signed ascent, descent and gap at 68, 70 and
    // 72 are used, and the descent is stored as a positive number.
    const bool useTypo = os2.u16(62) & 0x80;
    if (useTypo) {
      metrics.ascent = static_cast<uint16_t>(std::max<int>(0, os2.s16(68)));
      metrics.descent = static_cast<uint16_t>(std::max<int>(0, -os2.s16(70)));
      metrics.lineGap = os2.s16(72);
    } else {
      // Otherwise the gap fills up to the hhea line: hhea 800, -200 and gap 90 make 1090, and
      // ascent 900 plus descent 150 make 1050, leaving 40.
      metrics.ascent = os2.u16(74);
      metrics.descent = os2.u16(76);
      // The gap that makes the line as tall as the horizontal header's line.
      metrics.lineGap = static_cast<int16_t>(
          std::max(0, hheaAscent - hheaDescent + hheaGap - (metrics.ascent + metrics.descent)));
    }
    // x-height and cap height exist from table version 2, which needs 90 bytes.
    if (os2.u16(0) >= 2 && os2.has(0, 90)) {
      metrics.xHeight = static_cast<uint16_t>(std::max<int>(0, os2.s16(86)));
      metrics.capHeight = static_cast<uint16_t>(std::max<int>(0, os2.s16(88)));
    }
  } else {
    // Without an OS/2 table the hhea values are used, with the descent's sign flipped.
    metrics.ascent = static_cast<uint16_t>(std::max(0, hheaAscent));
    metrics.descent = static_cast<uint16_t>(std::max(0, -hheaDescent));
    metrics.lineGap = static_cast<int16_t>(hheaGap);
  }
  // Estimated when absent: ascent 800 gives cap height 560 and x-height 400.
  if (!metrics.capHeight) metrics.capHeight = static_cast<uint16_t>(metrics.ascent * 7 / 10);
  if (!metrics.xHeight) metrics.xHeight = static_cast<uint16_t>(metrics.ascent / 2);
  // Underline position and thickness come from the post table, reading 0 when it is missing.
  metrics.underlinePosition = post.s16(8);
  metrics.underlineThickness = post.u16(10);
  return metrics;
}

// Maps a fontconfig width percentage to the nearest of nine stretch classes, 1 to 9: width 80 is 5
// from 75 and 7 from 87, giving class 3. On a tie the lower class stays, since only a strictly
// smaller distance replaces it.
int stretchOfWidth(int width) {
  static const int widths[] = {50, 63, 75, 87, 100, 113, 125, 150, 200};
  int best = 5, distance = 1 << 30;
  for (int i = 0; i < 9; ++i) {
    int d = std::abs(widths[i] - width);
    if (d < distance) distance = d, best = i + 1;
  }
  return best;
}

std::vector<FontCollection::FaceDescription> listSystemFaces() {
  std::vector<FontCollection::FaceDescription> faces;
  // A fresh fontconfig configuration, destroyed again before returning.
  FcConfig* config = FcInitLoadConfigAndFonts();
  if (!config) return faces;
  // An empty pattern matches every font, and only the listed properties are fetched.
  FcPattern* pattern = FcPatternCreate();
  FcObjectSet* objects =
      FcObjectSetBuild(FC_FAMILY, FC_FILE, FC_INDEX, FC_WEIGHT, FC_SLANT, FC_WIDTH, FC_OUTLINE, FC_FONTFORMAT, nullptr);
  FcFontSet* set = FcFontList(config, pattern, objects);
  for (int i = 0; set && i < set->nfont; ++i) {
    FcPattern* font = set->fonts[i];
    FcChar8* family = nullptr;
    FcChar8* file = nullptr;
    // Properties a pattern lacks keep these defaults; only family and file are required.
    FcBool outline = FcTrue;
    int index = 0, slant = FC_SLANT_ROMAN;
    double weight = FC_WEIGHT_REGULAR, width = FC_WIDTH_NORMAL;
    if (FcPatternGetString(font, FC_FAMILY, 0, &family) != FcResultMatch) continue;
    if (FcPatternGetString(font, FC_FILE, 0, &file) != FcResultMatch) continue;
    FcPatternGetBool(font, FC_OUTLINE, 0, &outline);
    FcPatternGetInteger(font, FC_INDEX, 0, &index);
    FcPatternGetInteger(font, FC_SLANT, 0, &slant);
    FcPatternGetDouble(font, FC_WEIGHT, 0, &weight);
    FcPatternGetDouble(font, FC_WIDTH, 0, &width);
    // Bitmap-only faces have no outlines to draw, and named instances of variable fonts are not faces of
    // their own file here.
    if (!outline || (index >> 16) != 0) continue;
    // OpenType (TrueType or CFF outlines) is what the text engine reads; Type 1 and the like are left out here
    // already, before their files are opened.
    FcChar8* format = nullptr;
    // A font without a format property is kept.
    if (FcPatternGetString(font, FC_FONTFORMAT, 0, &format) == FcResultMatch) {
      const std::string name = reinterpret_cast<const char*>(format);
      if (name != "TrueType" && name != "CFF") continue;
    }
    FontCollection::FaceDescription face;
    face.family = System::utf8ToWide(reinterpret_cast<const char*>(family));
    face.file = reinterpret_cast<const char*>(file);
    face.index = index;
    // fontconfig's weight is converted to the OpenType scale and clamped to 1 to 999.
    face.weight = std::clamp(static_cast<int>(std::lround(FcWeightToOpenTypeDouble(weight))), 1, 999);
    face.style = slant == FC_SLANT_ITALIC ? FontStyle::Italic
                 : slant == FC_SLANT_OBLIQUE ? FontStyle::Oblique
                                             : FontStyle::Normal;
    face.stretch = stretchOfWidth(static_cast<int>(std::lround(width)));
    faces.push_back(std::move(face));
  }
  if (set) FcFontSetDestroy(set);
  FcObjectSetDestroy(objects);
  FcPatternDestroy(pattern);
  FcConfigDestroy(config);
  // The sort gives families and their faces a fixed order whatever order fontconfig returned them
  // in.
  std::sort(faces.begin(), faces.end(), [](const auto& a, const auto& b) {
    if (a.family != b.family) return a.family < b.family;
    if (a.stretch != b.stretch) return a.stretch < b.stretch;
    if (a.weight != b.weight) return a.weight < b.weight;
    if (a.style != b.style) return a.style < b.style;
    if (a.file != b.file) return a.file < b.file;
    return a.index < b.index;
  });
  return faces;
}

// Draws glyph outlines into a sink, mapping font units (y up) to pixels (y down) at the pen position.
struct OutlineWriter {
  GeometrySink* sink = nullptr;
  double scale = 1.0;
  double x = 0.0, y = 0.0;
  // Whether the sink has an open figure; a move or a close ends it.
  bool inFigure = false;
  DrawPoint map(float fx, float fy) const {
    // y flips: font y 100 at scale 0.02 with pen y 10 maps to 8.
    return {static_cast<float>(x + fx * scale), static_cast<float>(y - fy * scale)};
  }
  void finish() {
    if (inFigure) sink->endFigure(true);
    inFigure = false;
  }
};

void moveTo(hb_draw_funcs_t*, void* data, hb_draw_state_t*, float x, float y, void*) {
  auto* w = static_cast<OutlineWriter*>(data);
  // A move that comes without a close first ends the open figure.
  w->finish();
  w->sink->beginFigure(w->map(x, y), true);
  w->inFigure = true;
}

void lineTo(hb_draw_funcs_t*, void* data, hb_draw_state_t*, float x, float y, void*) {
  auto* w = static_cast<OutlineWriter*>(data);
  // Segments that come before any move are dropped.
  if (w->inFigure) w->sink->addLine(w->map(x, y));
}

void quadraticTo(hb_draw_funcs_t*, void* data, hb_draw_state_t*, float cx, float cy, float x, float y, void*) {
  auto* w = static_cast<OutlineWriter*>(data);
  if (w->inFigure) w->sink->addQuadraticBezier(w->map(cx, cy), w->map(x, y));
}

void cubicTo(hb_draw_funcs_t*, void* data, hb_draw_state_t*, float c1x, float c1y, float c2x, float c2y, float x,
             float y, void*) {
  auto* w = static_cast<OutlineWriter*>(data);
  if (w->inFigure) w->sink->addBezier(w->map(c1x, c1y), w->map(c2x, c2y), w->map(x, y));
}

void closePath(hb_draw_funcs_t*, void* data, hb_draw_state_t*, void*) { static_cast<OutlineWriter*>(data)->finish(); }

hb_draw_funcs_t* drawFuncs() {
  // Built once, made immutable and shared by every call.
  static hb_draw_funcs_t* funcs = [] {
    hb_draw_funcs_t* f = hb_draw_funcs_create();
    hb_draw_funcs_set_move_to_func(f, moveTo, nullptr, nullptr);
    hb_draw_funcs_set_line_to_func(f, lineTo, nullptr, nullptr);
    hb_draw_funcs_set_quadratic_to_func(f, quadraticTo, nullptr, nullptr);
    hb_draw_funcs_set_cubic_to_func(f, cubicTo, nullptr, nullptr);
    hb_draw_funcs_set_close_path_func(f, closePath, nullptr, nullptr);
    hb_draw_funcs_make_immutable(f);
    return f;
  }();
  return funcs;
}

}  // namespace

LocalizedStrings::LocalizedStrings(std::vector<std::pair<std::wstring, std::wstring>> entries)
    : entries_(std::move(entries)) {}

uint32_t LocalizedStrings::findLocaleName(const std::wstring& locale) const {
  // Returns the first entry whose locale matches without case, or kNotFound.
  for (size_t i = 0; i < entries_.size(); ++i)
    if (sameLocale(entries_[i].first, locale)) return static_cast<uint32_t>(i);
  return kNotFound;
}

int32_t LocalizedStrings::getString(uint32_t index, std::wstring* out) const {
  // A null output or an index out of range fails without writing anything.
  if (!out || index >= entries_.size()) return kDrawInvalidArgument;
  *out = entries_[index].second;
  return kDrawOk;
}

int32_t LocalizedStrings::getLocaleName(uint32_t index, std::wstring* out) const {
  if (!out || index >= entries_.size()) return kDrawInvalidArgument;
  *out = entries_[index].first;
  return kDrawOk;
}

hb_face_t* Font::Source::open() const {
  // The first call opens the face and others wait; face stays null on failure, so an unreadable
  // font is never tried again.
  std::call_once(once, [this] {
    hb_blob_t* blob = files->blobOf(file);
    // The index must lie within the file's face count.
    if (!blob || index < 0 || static_cast<unsigned>(index) >= hb_face_count(blob)) return;
    hb_face_t* made = hb_face_create(blob, static_cast<unsigned>(index));
    // A face with no glyphs counts as unreadable.
    if (hb_face_get_glyph_count(made) == 0) {
      hb_face_destroy(made);
      return;
    }
    // Made immutable before it is stored for sharing.
    hb_face_make_immutable(made);
    face = made;
  });
  return face;
}

bool Font::win32FamilyNames(LocalizedStrings* out) const {
  if (!out) return false;
  *out = LocalizedStrings();
  // Names handed in with the description win; otherwise name ID 1 is read from the face.
  if (!source_->win32Names.empty()) {
    *out = source_->win32Names;
    return true;
  }
  hb_face_t* face = source_->open();
  if (!face) return false;
  *out = readNames(face, 1);
  // False when the table holds no usable name.
  return !out->empty();
}

int32_t Font::createFontFace(std::shared_ptr<FontFace>* out) const {
  if (!out) return kDrawInvalidArgument;
  *out = nullptr;
  hb_face_t* face = source_->open();
  if (!face) return kDrawFontUnreadable;
  std::lock_guard<std::mutex> lock(source_->facesMutex);
  // Each slot is built once under the lock and then shared by every later call.
  std::shared_ptr<FontFace>& cached = source_->faces[simulatesOblique_ ? 1 : 0];
  if (cached) {
    *out = cached;
    return kDrawOk;
  }
  std::shared_ptr<FontFace> made(new FontFace());
  FontFace::Data& data = *made->data_;
  data.face = hb_face_reference(face);
  data.font = hb_font_create(face);
  const int upem = static_cast<int>(hb_face_get_upem(face));
  // A scale equal to upem keeps every HarfBuzz value in design units, which getDesignGlyphMetrics
  // and getGlyphRunOutline rely on.
  hb_font_set_scale(data.font, upem, upem);
  // The simulated oblique slants by a ratio of 0.2.
  if (simulatesOblique_) hb_font_set_synthetic_slant(data.font, 0.2f);
  hb_font_make_immutable(data.font);
  data.metrics = readMetrics(face);
  data.gsub = hb_face_reference_table(face, HB_OT_TAG_GSUB);
  hb_set_t* lookups = hb_set_create();
  const hb_tag_t features[] = {HB_TAG('v', 'e', 'r', 't'), HB_TAG_NONE};
  // Null script and language lists collect the lookups of 'vert' across all scripts and languages.
  hb_ot_layout_collect_lookups(face, HB_OT_TAG_GSUB, nullptr, nullptr, features, lookups);
  // Lookups are kept in ascending index order, the order in which getVerticalGlyphVariants tries
  // them.
  for (hb_codepoint_t lookup = HB_SET_VALUE_INVALID; hb_set_next(lookups, &lookup);)
    data.verticalLookups.push_back(lookup);
  hb_set_destroy(lookups);
  cached = made;
  *out = std::move(made);
  return kDrawOk;
}

std::shared_ptr<const Font> FontFamily::font(uint32_t index) const {
  // Null for an index out of range.
  return index < fonts_.size() ? fonts_[index] : nullptr;
}

std::shared_ptr<const Font> FontFamily::firstMatchingFont(int weight, int stretch, FontStyle style) const {
  if (fonts_.empty()) return nullptr;
  // Rank 0 is the style asked for, 1 is italic for oblique or the reverse, and 2 is everything
  // else.
  auto styleRank = [style](FontStyle have) {
    if (have == style) return 0;
    if (style != FontStyle::Normal && have != FontStyle::Normal) return 1;
    return 2;
  };
  // The search order of style sheets: from 400 to 500 first upwards to 500, then downwards, then above 500;
  // below 400 downwards first; above 500 upwards first.
  auto weightRank = [weight](int have) {
    const int distance = std::abs(have - weight);
    int tier;
    if (weight >= 400 && weight <= 500)
      tier = have >= weight && have <= 500 ? 0 : (have < weight ? 1 : 2);
    else if (weight < 400)
      tier = have <= weight ? 0 : 1;
    else
      tier = have >= weight ? 0 : 1;
    // Tier outranks distance: asking for 450, faces of 500, 400 and 600 rank 50, 10050 and 20150.
    return tier * 10000 + distance;
  };
  const Font* best = nullptr;
  std::shared_ptr<Font> chosen;
  for (const auto& font : fonts_) {
    if (!best) {
      best = font.get();
      chosen = font;
      continue;
    }
    // The closest stretch comes first, then style, then weight; on equal ranks the earlier font
    // stays.
    const int stretchA = std::abs(font->stretch_ - stretch), stretchB = std::abs(best->stretch_ - stretch);
    if (stretchA != stretchB) {
      if (stretchA < stretchB) best = font.get(), chosen = font;
      continue;
    }
    const int styleA = styleRank(font->style_), styleB = styleRank(best->style_);
    if (styleA != styleB) {
      if (styleA < styleB) best = font.get(), chosen = font;
      continue;
    }
    if (weightRank(font->weight_) < weightRank(best->weight_)) best = font.get(), chosen = font;
  }
  // A slanted request met only by an upright face gets a copy marked with the asked style and
  // simulatesOblique_, so createFontFace slants it.
  if (style != FontStyle::Normal && chosen->style_ == FontStyle::Normal) {
    auto slanted = std::shared_ptr<Font>(new Font(*chosen));
    slanted->style_ = style;
    slanted->simulatesOblique_ = true;
    return slanted;
  }
  return chosen;
}

std::shared_ptr<const FontCollection> FontCollection::system() {
  static std::once_flag once;
  static std::shared_ptr<const FontCollection> collection;
  // The system faces are listed once per process, and every later call returns the same
  // collection.
  std::call_once(once, [] { collection = create(listSystemFaces()); });
  return collection;
}

std::shared_ptr<const FontCollection> FontCollection::create(std::vector<FaceDescription> faces) {
  std::shared_ptr<FontCollection> collection(new FontCollection());
  // One FontFiles serves the whole collection, so faces from one collection file map it once.
  auto files = std::make_shared<FontFiles>();
  std::map<std::wstring, FontFamily*> byKey;
  for (auto& description : faces) {
    auto source = std::make_shared<Font::Source>();
    source->file = description.file;
    source->index = description.index;
    source->win32Names = std::move(description.win32FamilyNames);
    source->files = files;
    // Only faces the text engine opens are listed (the font database also lists PostScript Type 1 faces, which
    // it cannot), so every listed family draws.
    if (!source->open()) continue;
    // Faces are grouped by the description's family name; a new name appends a family in order of
    // first sight.
    FontFamily*& family = byKey[description.family];
    if (!family) {
      collection->families_.push_back(std::shared_ptr<FontFamily>(new FontFamily()));
      family = collection->families_.back().get();
      family->key_ = description.family;
      family->names_ = description.familyNames;
    }
    std::shared_ptr<Font> font(new Font());
    font->family_ = family;
    font->source_ = std::move(source);
    // Weight and stretch are clamped to 1 to 999 and 1 to 9.
    font->weight_ = std::clamp(description.weight, 1, 999);
    font->style_ = description.style;
    font->stretch_ = std::clamp(description.stretch, 1, 9);
    family->fonts_.push_back(std::move(font));
  }
  // A family is named after its names table: typographic family names, else the plain family names.
  for (auto& family : collection->families_) {
    // Families whose names came with their descriptions keep them.
    if (!family->names_.empty()) continue;
    for (const auto& font : family->fonts_) {
      hb_face_t* face = font->source_->open();
      if (!face) continue;
      // The first face whose table has either kind of name names the whole family.
      LocalizedStrings names = readNames(face, 16);
      if (names.empty()) names = readNames(face, 1);
      if (!names.empty()) {
        family->names_ = std::move(names);
        break;
      }
    }
  }
  return collection;
}

std::shared_ptr<const FontFamily> FontCollection::family(uint32_t index) const {
  return index < families_.size() ? families_[index] : nullptr;
}

bool FontCollection::findFamilyName(const std::wstring& name, uint32_t* index) const {
  for (size_t i = 0; i < families_.size(); ++i) {
    const FontFamily& family = *families_[i];
    // A family matches on its key or on any of its localized names, without case.
    bool match = sameLocale(family.key_, name);
    for (uint32_t k = 0; !match && k < family.names_.count(); ++k) {
      std::wstring text;
      family.names_.getString(k, &text);
      match = sameLocale(text, name);
    }
    if (match) {
      if (index) *index = static_cast<uint32_t>(i);
      return true;
    }
  }
  return false;
}

FontFace::FontFace() : data_(std::make_unique<Data>()) {}

FontFace::~FontFace() = default;

const FontMetrics& FontFace::metrics() const { return data_->metrics; }

void FontFace::getGlyphIndices(const uint32_t* codePoints, uint32_t count, uint16_t* glyphs) const {
  for (uint32_t i = 0; i < count; ++i) {
    hb_codepoint_t glyph = 0;
    // Code points the font lacks map to glyph 0.
    if (!hb_font_get_nominal_glyph(data_->font, codePoints[i], &glyph)) glyph = 0;
    glyphs[i] = static_cast<uint16_t>(glyph);
  }
}

int32_t FontFace::getDesignGlyphMetrics(const uint16_t* glyphs, uint32_t count, GlyphMetrics* out) const {
  if (!glyphs || !out) return kDrawInvalidArgument;
  const unsigned glyphCount = hb_face_get_glyph_count(data_->face);
  for (uint32_t i = 0; i < count; ++i) {
    // A glyph past the face's count fails the whole call; entries before it are already written.
    if (glyphs[i] >= glyphCount) return kDrawInvalidArgument;
    hb_font_t* font = data_->font;
    GlyphMetrics& m = out[i];
    const hb_position_t advance = hb_font_get_glyph_h_advance(font, glyphs[i]);
    // HarfBuzz gives the vertical advance as negative going down, so its sign is flipped.
    const hb_position_t advanceHeight = -hb_font_get_glyph_v_advance(font, glyphs[i]);
    hb_position_t originX = 0, originY = 0;
    hb_font_get_glyph_v_origin(font, glyphs[i], &originX, &originY);
    hb_glyph_extents_t extents{};
    hb_font_get_glyph_extents(font, glyphs[i], &extents);
    // y_bearing is the top and height is negative, so yMin lies below yMax: bearing 700 and height
    // -750 give yMin -50.
    const int32_t yMax = extents.y_bearing, yMin = extents.y_bearing + extents.height;
    m.advanceWidth = static_cast<uint32_t>(std::max(0, advance));
    m.advanceHeight = static_cast<uint32_t>(std::max(0, advanceHeight));
    m.leftSideBearing = extents.x_bearing;
    m.rightSideBearing = advance - (extents.x_bearing + extents.width);
    m.verticalOriginY = originY;
    m.topSideBearing = originY - yMax;
    m.bottomSideBearing = advanceHeight - (originY - yMin);
  }
  return kDrawOk;
}

bool FontFace::hasVerticalGlyphVariants() const { return !data_->verticalLookups.empty(); }

void FontFace::getVerticalGlyphVariants(const uint16_t* glyphs, uint32_t count, uint16_t* out) const {
  Bytes gsub;
  // An empty GSUB blob reads as zeros, so no lookup matches and every glyph stays itself.
  gsub.data = reinterpret_cast<const uint8_t*>(hb_blob_get_data(data_->gsub, &gsub.size));
  for (uint32_t i = 0; i < count; ++i) {
    out[i] = glyphs[i];
    // The first lookup that covers the glyph decides.
    for (unsigned lookup : data_->verticalLookups)
      if (substituteSingle(gsub, lookup, glyphs[i], &out[i])) break;
  }
}

int32_t FontFace::getGlyphRunOutline(float emSize, const uint16_t* glyphs, const float* advances,
                                     const DrawPoint* offsets, uint32_t count, GeometrySink& sink) const {
  if (!glyphs || !std::isfinite(emSize)) return kDrawInvalidArgument;
  // Pixels per design unit: em size 16 over 2048 units is 0.0078125; a zero upem counts as 1.
  const double scale = emSize / static_cast<double>(std::max<uint16_t>(1, data_->metrics.designUnitsPerEm));
  sink.setFillMode(FillMode::Winding);
  OutlineWriter writer;
  writer.sink = &sink;
  writer.scale = scale;
  double pen = 0.0;
  for (uint32_t i = 0; i < count; ++i) {
    writer.x = pen + (offsets ? offsets[i].x : 0.0);
    // A positive offset moves the glyph up, hence the minus, since y grows downward.
    writer.y = offsets ? -offsets[i].y : 0.0;
    hb_font_get_glyph_shape(data_->font, glyphs[i], drawFuncs(), &writer);
    writer.finish();
    // Advances that are given are already in pixels; otherwise the font's advance is scaled.
    pen += advances ? advances[i] : hb_font_get_glyph_h_advance(data_->font, glyphs[i]) * scale;
  }
  return kDrawOk;
}

std::wstring userLocaleName() {
  const char* names[] = {"LC_ALL", "LC_MESSAGES", "LANG"};
  std::string value;
  // The first variable that is set and not empty wins, in POSIX order of precedence.
  for (const char* name : names) {
    const char* v = std::getenv(name);
    if (v && *v) {
      value = v;
      break;
    }
  }
  // "ja_JP.UTF-8@variant" -> "ja-JP"
  value = value.substr(0, value.find_first_of(".@"));
  // No locale, or the C or POSIX locale, means English.
  if (value.empty() || value == "C" || value == "POSIX") return L"en-US";
  // Widened byte by byte, which keeps ASCII locale names intact.
  std::wstring locale(value.begin(), value.end());
  std::replace(locale.begin(), locale.end(), L'_', L'-');
  return locale;
}

}  // namespace Platform
