#pragma once

#include <memory>
#include <string>

#include "platform/qt/TextFormat.h"

namespace Platform {

// Measures of a laid-out text, in pixels. left and top place the text inside the layout box (alignment);
// width leaves out the trailing white space of each line, widthIncludingTrailingWhitespace keeps it.
struct TextMetrics {
  float left = 0.0f;
  float top = 0.0f;
  float width = 0.0f;
  float widthIncludingTrailingWhitespace = 0.0f;
  float height = 0.0f;
  float layoutWidth = 0.0f;
  float layoutHeight = 0.0f;
  uint32_t maxBidiReorderingDepth = 1;
  uint32_t lineCount = 0;
};

// A text set in a box of a maximum width and height with the settings of a text format. Paragraphs end at line
// feeds, carriage returns (a CR LF pair ends one) and paragraph separators; each paragraph wraps as the format
// says, and an empty text or paragraph still takes one line. With trimming, a line wider than the box is cut
// (at a character, or at the last word that fits) and the trimming sign, when given, ends it. Used by one
// thread at a time.
class TextLayout {
 public:
  struct Data;

  static int32_t create(const wchar_t* text, size_t length, const TextFormat& format, float maxWidth,
                        float maxHeight, std::shared_ptr<TextLayout>* out);
  ~TextLayout();
  TextLayout(const TextLayout&) = delete;
  TextLayout& operator=(const TextLayout&) = delete;

  int32_t getMetrics(TextMetrics* out) const;
  int32_t setMaxWidth(float width);
  int32_t setMaxHeight(float height);
  float maxWidth() const;
  float maxHeight() const;
  int32_t setTrimming(TrimmingGranularity granularity, std::shared_ptr<TrimmingSign> sign);
  int32_t setWordWrapping(WordWrapping wrapping);
  int32_t setTextAlignment(TextAlignment alignment);
  int32_t setParagraphAlignment(ParagraphAlignment alignment);
  // The text as it is drawn, trimmed lines cut and signed, paragraphs joined by line feeds.
  std::wstring shownText() const;

  Data& data() const { return *data_; }

 private:
  TextLayout();
  std::unique_ptr<Data> data_;
};

}  // namespace Platform
