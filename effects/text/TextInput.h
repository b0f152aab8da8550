#pragma once

#include <array>
#include <memory>
#include <mutex>
#include <vector>
#include <string>

#include "effect/EffectItemCheck.h"
#include "effect/EffectItemCheckButton.h"
#include "effect/EffectItemColor.h"
#include "effect/EffectItemFontSelect.h"
#include "effect/EffectItemNumber.h"
#include "effect/EffectItemSelectButton.h"
#include "effect/EffectItemText.h"
#include "effect/script/ScriptEffect.h"

namespace Media {
class TextDraw;
}  // namespace Media

namespace Effect {

// "テキスト": the object source that draws a text. At every frame the text (with its inline "<?...?>" script tags
// replaced by what the scripts print) is laid out and drawn by the text drawer into one image of the text
// block's size, or into one object per character, optionally placed along the object's movement path.
//
// The inline tags run as scripts of this effect (it is a script effect without a script file or header), in the
// default script language.
//
// A drawing is kept between frames: a frame whose text settings equal the last frame's (and whose time makes no
// difference to a progressive display) gets the kept image, shared (copy on write), instead of a new layout and
// drawing.
class TextInput : public ScriptEffect {
 public:
  static constexpr const wchar_t* kName = L"テキスト";

  // An entry of "文字装飾": outline width as a share of the size, shadow strength, and whether the outline uses
  // the shared stroke style (round joins) or the plain one (square corners).
  struct Decoration {
    const wchar_t* name;
    float edgeRatio;
    float shadowStrength;
    bool sharedStroke;
  };
  // An entry of "文字揃え": where the object's reference point lies on the block (the block's centre offset is
  // width x xFactor, height x yFactor), where each line sits in the block, and vertical writing.
  struct Alignment {
    const wchar_t* name;
    float xFactor;
    float yFactor;
    float lineAlignment;
    bool vertical;
  };
  static const std::array<Decoration, 7> decorations;
  static const std::array<Alignment, 18> alignments;
  static const EffectItemSelect::SharedList decorationList;
  static const EffectItemSelect::SharedList alignmentList;

  // An inline script tag: "<?", the code, "?>", all on one line, the code the shortest that closes the tag (the
  // results of the pattern "<\?(.*?)\?>"). Found in linear time without a regex engine, whose recursion per
  // character exhausts the stack on a long line.
  struct InlineTag {
    size_t begin;      // the "<?"
    size_t end;        // past the "?>"
    size_t codeBegin;  // the code between the marks
    size_t codeEnd;
  };
  // Every tag of the text, each searched from the end of the one before.
  static std::vector<InlineTag> findInlineTags(const std::wstring& text);

  // The settings the text drawer receives for one frame; two frames with equal settings draw the same picture
  // (the time aside, see sameDrawing).
  struct TextSetting {
    std::wstring text;
    double time = 0.0;
    bool vertical = false;
    float lineAlignment = 0.0f;
    std::wstring font;
    float size = 0.0f;
    float edgeRatio = 0.0f;
    float shadowStrength = 0.0f;
    bool sharedStroke = true;
    bool bold = false;
    bool italic = false;
    std::array<float, 4> textColor{};
    std::array<float, 4> secondColor{};
    float letterSpacing = 0.0f;
    float lineSpacing = 0.0f;
    double displaySpeed = 0.0;
    bool separateCharacters = false;

    // Equal apart from the time.
    bool sameLook(const TextSetting& other) const;
    // Fills a cleared drawer; the drawer points at this setting's text, which must outlive it.
    void applyTo(Media::TextDraw& draw) const;
  };

  TextInput();
  ~TextInput() override;
  std::shared_ptr<EffectBase> createInstance() override;
  // The script resource, named after the effect, with the default script language when the script service has
  // it (else the language is looked up again when a tag runs).
  void createShareResource() override;

  ImageHolder& inputVideo(ImageHolder& result, Render::VideoRenderContext& context) override;
  std::wstring getDisplayName() override;
  bool itemEvent(const EffectEvent& event) override;
  void updateItemVisible() override;

  // The drawer's settings for a frame; without a context each number is its first stored value and the time 0.
  TextSetting makeTextSetting(Render::VideoRenderContext* context, const Alignment& alignment,
                              const Decoration& decoration);
  // Runs one inline tag's code and returns what its "mes" calls printed; code that starts with "=" prints the value
  // of the expression after it. A failing script (or a missing language) prints nothing and is logged.
  std::wstring expandScript(Render::VideoRenderContext* context, const std::wstring& code);
  // The length fitting of "オブジェクトの長さを自動調節" for an item change (1) or an edge drag (4, 5).
  bool adjustObjectLength(const EffectEvent& event);

  const Alignment& alignmentEntry() const;
  const Decoration& decorationEntry() const;

  EffectItemNumber size{items, L"サイズ", 40, 1, 1000, 0.01};
  EffectItemNumber letterSpacing{items, L"字間", 0, -100, 100, 0.01};
  EffectItemNumber lineSpacing{items, L"行間", 0, -100, 100, 0.01};
  EffectItemNumber displaySpeed{items, L"表示速度", 0, 0, 100, 0.01};
  EffectItemFontSelect font{items, L"フォント", nullptr};
  EffectItemColor textColor{items, L"文字色"};
  EffectItemColor edgeColor{items, L"影・縁色"};
  EffectItemSelectButton decoration{items, L"文字装飾", 0, &decorationList, 0.0f, 0.4f};
  EffectItemSelectButton alignment{items, L"文字揃え", 0, &alignmentList, 0.4f, 0.8f};
  EffectItemCheckButton bold{items, L"B", false, 0.8f, 0.9f};
  EffectItemCheckButton italic{items, L"I", false, 0.9f, 1.0f};
  EffectItemText text{items, L"テキスト"};
  EffectItemCheck separate{items, L"文字毎に個別オブジェクト"};
  EffectItemCheck alongPath{items, L"移動座標上に表示"};
  EffectItemCheck fitLength{items, L"オブジェクトの長さを自動調節"};

 private:
  // One frame's laid-out (and drawn) text: the block image, or the atlas of the per-character mode.
  struct Drawing;

  // The kept drawing when it serves these settings, else a new one (then kept).
  std::shared_ptr<const Drawing> getDrawing(TextSetting setting);
  void drawCharacters(Render::VideoRenderContext& context, const Drawing& drawing, const Alignment& alignment);
  // One character image through a copy of the context's filters and output.
  void outputCharacter(Render::VideoRenderContext& context, ImageHolder image, int index, float x, float y, float z);
  // One character placed on the movement path (writing length and side offset as drawCharacters computed them).
  void outputCharacterOnPath(Render::VideoRenderContext& context, ImageHolder image, int index, float x, float y,
                             float z, float writingLength, float sideOffset, bool vertical);

  std::wstring captionSource_;  // the text the caption was made from
  std::wstring caption_;
  std::mutex drawingMutex_;
  std::shared_ptr<const Drawing> drawing_;
};

}  // namespace Effect
