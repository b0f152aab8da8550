#pragma once

#include <memory>
#include <string>

#include "platform/qt/DrawTypes.h"
#include "platform/qt/FontCollection.h"

namespace Platform {

enum class WordWrapping { Wrap = 0, NoWrap = 1, EmergencyBreak = 2, WholeWord = 3, Character = 4 };
enum class TextAlignment { Leading = 0, Trailing = 1, Center = 2, Justified = 3 };
enum class ParagraphAlignment { Near = 0, Far = 1, Center = 2 };
enum class TrimmingGranularity { None = 0, Character = 1, Word = 2 };

class TextFormat;

// The sign shown where trimming cut a line: an ellipsis in the font of the format it was made for.
class TrimmingSign {
 public:
  static int32_t create(const TextFormat& format, std::shared_ptr<TrimmingSign>* out);
  const std::wstring& text() const { return text_; }
  float width() const { return width_; }

 private:
  TrimmingSign() = default;
  std::wstring text_;
  float width_ = 0.0f;
};

// How text is set: font family, weight, style, stretch and size (pixels), locale, wrapping, alignment and
// trimming. Layouts take a copy of these when they are made.
class TextFormat {
 public:
  struct Trimming {
    TrimmingGranularity granularity = TrimmingGranularity::None;
    std::shared_ptr<TrimmingSign> sign;
  };

  // Size must be finite and positive, weight 1 to 999, stretch 1 to 9. A family the system lacks falls back
  // to another installed one when text is set.
  static int32_t create(const std::wstring& family, int weight, FontStyle style, int stretch, float size,
                        const std::wstring& locale, std::shared_ptr<TextFormat>* out);

  const std::wstring& familyName() const { return family_; }
  float fontSize() const { return size_; }
  int fontWeight() const { return weight_; }
  FontStyle fontStyle() const { return style_; }
  int fontStretch() const { return stretch_; }
  const std::wstring& localeName() const { return locale_; }

  int32_t setWordWrapping(WordWrapping wrapping);
  WordWrapping wordWrapping() const { return wrapping_; }
  int32_t setTextAlignment(TextAlignment alignment);
  TextAlignment textAlignment() const { return textAlignment_; }
  int32_t setParagraphAlignment(ParagraphAlignment alignment);
  ParagraphAlignment paragraphAlignment() const { return paragraphAlignment_; }
  int32_t setTrimming(TrimmingGranularity granularity, std::shared_ptr<TrimmingSign> sign);
  const Trimming& trimming() const { return trimming_; }

 private:
  TextFormat() = default;
  std::wstring family_;
  int weight_ = 400;
  FontStyle style_ = FontStyle::Normal;
  int stretch_ = 5;
  float size_ = 0.0f;
  std::wstring locale_;
  WordWrapping wrapping_ = WordWrapping::Wrap;
  TextAlignment textAlignment_ = TextAlignment::Leading;
  ParagraphAlignment paragraphAlignment_ = ParagraphAlignment::Near;
  Trimming trimming_;
};

}  // namespace Platform
