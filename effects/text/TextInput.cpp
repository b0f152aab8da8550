/*
 * Turns a text object's items into an image. makeTextSetting collects the look, with inline script
 * tags expanded, into a TextSetting. getDrawing lays that out and draws it once, keeping the
 * Drawing until a frame needs a different picture. inputVideo hands out the kept image, or
 * drawCharacters outputs each character as its own piece, optionally placed along the object's
 * motion path. Item events refit the object's length to the progressive display time, and a short
 * caption is kept for the display name; drawing_ is shared under drawingMutex_.
 */
#include "effects/text/TextInput.h"

#include <algorithm>
#include <cmath>

#include "edit/Object.h"
#include "edit/Scene.h"
#include "edit/SceneLayer.h"
#include "edit/UndoService.h"
#include "edit/EditService.h"
#include "edit/UpdateSection.h"
#include "effect/EffectService.h"
#include "media/draw/FontManager.h"
#include "media/draw/TextDraw.h"
#include "media/gpu/ResourceBuffer.h"
#include "plugin/ScriptService.h"
#include "plugin/script/ScriptPlugin.h"
#include "plugin/script/ScriptPluginInstance.h"
#include "render/VideoRenderContext.h"
#include "system/Log.h"
#include "system/Text.h"

namespace Effect {

// Row 0 is the only row whose two numbers are both zero, and makeTextSetting takes the edge colour
// for every row but 0.
const std::array<TextInput::Decoration, 7> TextInput::decorations = {{
    {L"標準文字", 0.0f, 0.0f, true},
    {L"影付き文字", 0.0f, 1.0f, true},
    {L"影付き文字(薄)", 0.0f, 0.5f, true},
    {L"縁取り文字", 0.15f, 0.0f, true},
    {L"縁取り文字(細)", 0.075f, 0.0f, true},
    {L"縁取り文字(太)", 0.225f, 0.0f, true},
    {L"縁取り文字(角)", 0.075f, 0.0f, false},
}};

// Each row's two factors (-0.5, 0 or 0.5) place the block's centre relative to the object, the
// third value sets the line alignment, and the flag chooses vertical writing, which rows 9 .. 17
// use.
const std::array<TextInput::Alignment, 18> TextInput::alignments = {{
    {L"左寄せ[上]", -0.5f, -0.5f, 0.0f, false},
    {L"中央揃え[上]", 0.0f, -0.5f, 0.5f, false},
    {L"右寄せ[上]", 0.5f, -0.5f, 1.0f, false},
    {L"左寄せ[中]", -0.5f, 0.0f, 0.0f, false},
    {L"中央揃え[中]", 0.0f, 0.0f, 0.5f, false},
    {L"右寄せ[中]", 0.5f, 0.0f, 1.0f, false},
    {L"左寄せ[下]", -0.5f, 0.5f, 0.0f, false},
    {L"中央揃え[下]", 0.0f, 0.5f, 0.5f, false},
    {L"右寄せ[下]", 0.5f, 0.5f, 1.0f, false},
    {L"縦書 上寄[右]", 0.5f, -0.5f, 0.0f, true},
    {L"縦書 中央[右]", 0.5f, 0.0f, 0.5f, true},
    {L"縦書 下寄[右]", 0.5f, 0.5f, 1.0f, true},
    {L"縦書 上寄[中]", 0.0f, -0.5f, 0.0f, true},
    {L"縦書 中央[中]", 0.0f, 0.0f, 0.5f, true},
    {L"縦書 下寄[中]", 0.0f, 0.5f, 1.0f, true},
    {L"縦書 上寄[左]", -0.5f, -0.5f, 0.0f, true},
    {L"縦書 中央[左]", -0.5f, 0.0f, 0.5f, true},
    {L"縦書 下寄[左]", -0.5f, 0.5f, 1.0f, true},
}};

// List entry i shows table row i, so the tables and these lists must keep the same order.
const EffectItemSelect::SharedList TextInput::decorationList = {
    {0, decorations[0].name}, {1, decorations[1].name}, {2, decorations[2].name}, {3, decorations[3].name},
    {4, decorations[4].name}, {5, decorations[5].name}, {6, decorations[6].name}};

const EffectItemSelect::SharedList TextInput::alignmentList = {
    {0, alignments[0].name},   {1, alignments[1].name},   {2, alignments[2].name},   {3, alignments[3].name},
    {4, alignments[4].name},   {5, alignments[5].name},   {6, alignments[6].name},   {7, alignments[7].name},
    {8, alignments[8].name},   {9, alignments[9].name},   {10, alignments[10].name}, {11, alignments[11].name},
    {12, alignments[12].name}, {13, alignments[13].name}, {14, alignments[14].name}, {15, alignments[15].name},
    {16, alignments[16].name}, {17, alignments[17].name}};

// ---------------------------------------------------------------------------------------------------------------

struct TextInput::Drawing {
  // The settings the block was laid out with; serves compares them against each new frame.
  TextSetting setting;
  // Kept so drawCharacters can cut the per-character images out of the atlas later.
  std::unique_ptr<Media::TextDraw> draw;
  // The block (or, per character, the atlas) as drawn; copies of it are handed out.
  std::unique_ptr<Media::ResourceBuffer> image;
  uint32_t width = 0;   // the block's size
  uint32_t height = 0;
  double totalTime = 0.0;  // when the progressive display ends; 0 or less: not progressive

  // Whether a frame with these settings shows the same picture: the same look, and a time that the progressive
  // display cannot tell apart (the same time, or both past its end).
  bool serves(const TextSetting& other) const {
    if (!setting.sameLook(other)) return false;
    // If the display is not progressive, or the time is identical, the picture is the same.
    if (totalTime <= 0.0 || setting.time == other.time) return true;
    // After the end every character is shown: with an end of 3 s, the times 4 s and 5 s share a
    // drawing.
    return setting.time > totalTime && other.time > totalTime;
  }
};

// Time is not compared here; serves decides whether the time matters.
bool TextInput::TextSetting::sameLook(const TextSetting& o) const {
  return text == o.text && vertical == o.vertical && lineAlignment == o.lineAlignment && font == o.font &&
         size == o.size && edgeRatio == o.edgeRatio && shadowStrength == o.shadowStrength &&
         sharedStroke == o.sharedStroke && bold == o.bold && italic == o.italic && textColor == o.textColor &&
         secondColor == o.secondColor && letterSpacing == o.letterSpacing && lineSpacing == o.lineSpacing &&
         displaySpeed == o.displaySpeed && separateCharacters == o.separateCharacters;
}

// Copies every setting, time included, onto a TextDraw before its layout call.
void TextInput::TextSetting::applyTo(Media::TextDraw& draw) const {
  draw.text = text.c_str();
  draw.time = time;
  draw.vertical = vertical;
  draw.lineAlignment = lineAlignment;
  draw.defaultFont = font;
  draw.defaultSize = size;
  draw.edgeRatio = edgeRatio;
  draw.shadowStrength = shadowStrength;
  draw.roundJoins = sharedStroke;
  draw.defaultBold = bold;
  draw.defaultItalic = italic;
  draw.defaultTextColor = {textColor[0], textColor[1], textColor[2], textColor[3]};
  draw.defaultEdgeColor = {secondColor[0], secondColor[1], secondColor[2], secondColor[3]};
  draw.characterSpacing = letterSpacing;
  draw.lineSpacing = lineSpacing;
  draw.displayRate = displaySpeed;
  draw.separateCharacters = separateCharacters;
}

// ---------------------------------------------------------------------------------------------------------------

TextInput::TextInput() : ScriptEffect(kName, kSource, kVideo, L"") {
  // White text with a black edge by default.
  textColor.setColor(255, 255, 255);
  edgeColor.setColor(0, 0, 0);
  displaySpeed.notifyOnChange = true;
  text.notifyOnChange = true;
  separate.notifyOnChange = true;
  fitLength.notifyOnChange = true;
  // The path option is offered only once characters are separate; updateItemVisible keeps it in
  // step afterwards.
  alongPath.hasControl = false;
}

TextInput::~TextInput() = default;

std::shared_ptr<EffectBase> TextInput::createInstance() { return std::make_shared<TextInput>(); }

void TextInput::createShareResource() {
  ScriptEffect::createShareResource();
  resource->name = kName;
  try {
    resource->plugin = scriptService->findScriptPlugin(Plugin::ScriptService::kDefaultKey);
  } catch (const std::exception&) {
    // Not registered (yet): a text without tags needs no language, and a tag looks it up when it runs.
  }
}

const TextInput::Alignment& TextInput::alignmentEntry() const {
  const int32_t v = alignment.value;
  // An index outside the table falls back to row 0 instead of reading past the array.
  return alignments[v >= 0 && v < static_cast<int32_t>(alignments.size()) ? static_cast<size_t>(v) : 0];
}

const TextInput::Decoration& TextInput::decorationEntry() const {
  const int32_t v = decoration.value;
  return decorations[v >= 0 && v < static_cast<int32_t>(decorations.size()) ? static_cast<size_t>(v) : 0];
}

std::vector<TextInput::InlineTag> TextInput::findInlineTags(const std::wstring& text) {
  std::vector<InlineTag> tags;
  const size_t n = text.size();
  if (n < 4) return tags;
  const auto isBreak = [](wchar_t c) { return c == L'\n' || c == L'\r' || c == L'\u2028' || c == L'\u2029'; };
  // For each position the next "?>" and the next line break at or after it (n when none).
  std::vector<size_t> nextClose(n + 1, n), nextBreak(n + 1, n);
  // Filled from the end, so each entry is either its own position or the entry after it, all in
  // one pass.
  for (size_t i = n; i-- > 0;) {
    nextClose[i] = i + 1 < n && text[i] == L'?' && text[i + 1] == L'>' ? i : nextClose[i + 1];
    nextBreak[i] = isBreak(text[i]) ? i : nextBreak[i + 1];
  }
  size_t p = 0;
  while (p + 4 <= n) {
    if (text[p] == L'<' && text[p + 1] == L'?') {
      const size_t close = nextClose[p + 2];
      // A tag must close on its own line; a "?>" beyond a line break leaves the "<?" as plain
      // text.
      if (close < n && close <= nextBreak[p + 2]) {
        // begin and end cover the whole tag, codeBegin and codeEnd only the code between the
        // markers: for "<?=1?>" at position 0 they are 0, 6, 2 and 4.
        tags.push_back({p, close + 2, p + 2, close});
        // Scanning resumes after the tag, so tags never overlap.
        p = close + 2;
        continue;
      }
    }
    ++p;
  }
  return tags;
}

TextInput::TextSetting TextInput::makeTextSetting(Render::VideoRenderContext* context,
                                                  const Alignment& entry, const Decoration& deco) {
  TextSetting s;
  // Inline tags: each occurrence runs its script once; the output replaces every occurrence of the tag's exact
  // text, so later identical tags run but find nothing left to replace.
  const std::wstring& source = text.text;
  const std::vector<InlineTag> tags = findInlineTags(source);
  if (tags.empty()) {
    s.text = source;
  } else {
    s.text = source;
    for (const InlineTag& tag : tags) {
      const std::wstring whole = source.substr(tag.begin, tag.end - tag.begin);
      const std::wstring output =
          expandScript(context, source.substr(tag.codeBegin, tag.codeEnd - tag.codeBegin));
      // The search resumes after the inserted output, so output that contains the tag text is not
      // replaced again, and the loop ends.
      for (size_t at = s.text.find(whole); at != std::wstring::npos; at = s.text.find(whole, at + output.size()))
        s.text.replace(at, whole.size(), output);
    }
  }

  const auto straight = [](const EffectItemColor& c) {
    // Colour items hold channels of 0 .. 255, so 255 becomes 1.0; alpha is always opaque.
    return std::array<float, 4>{c.red / 255.0f, c.green / 255.0f, c.blue / 255.0f, 1.0f};
  };
  s.textColor = straight(textColor);
  // With decoration 0, the edge colour is the text colour.
  s.secondColor = decoration.value != 0 ? straight(edgeColor) : s.textColor;

  // Without a context, as when adjustObjectLength fits the length, each number takes its first
  // stored value.
  const auto value = [context](const EffectItemNumber& item) {
    return context ? item.getValue(*context) : item.valueAt(0);
  };
  s.size = static_cast<float>(value(size));
  s.letterSpacing = static_cast<float>(value(letterSpacing));
  s.lineSpacing = static_cast<float>(value(lineSpacing));
  s.displaySpeed = static_cast<float>(value(displaySpeed));
  // A zero rate leaves the time at its default instead of dividing by zero.
  if (context && context->rate != 0) {
    s.time = static_cast<double>(context->frame - context->objectFrames.start) * context->scale / context->rate;
  }

  // An index the list does not hold throws the map's own error, as a font choice that cannot be resolved.
  const wchar_t* family = font.options->getText(font.value);
  // A null or empty family name falls back to the font manager's default.
  s.font = family != nullptr && *family != L'\0' ? std::wstring(family) : Media::FontManager::defaultFamily();

  s.vertical = entry.vertical;
  s.lineAlignment = entry.lineAlignment;
  s.edgeRatio = deco.edgeRatio;
  s.shadowStrength = deco.shadowStrength;
  s.sharedStroke = deco.sharedStroke;
  s.bold = bold.value;
  s.italic = italic.value;
  s.separateCharacters = separate.value;
  return s;
}

std::wstring TextInput::expandScript(Render::VideoRenderContext* context, const std::wstring& code) {
  try {
    // Code starting with "=" is an expression: "=1+2" runs as "mes(1+2)".
    const std::wstring body = !code.empty() && code.front() == L'=' ? L"mes(" + code.substr(1) + L")" : code;
    std::shared_ptr<Plugin::ScriptPlugin> plugin = resource ? resource->plugin : nullptr;
    // The language may have been missing when the resource was made, so it is looked up again
    // here.
    if (!plugin) plugin = scriptService->findScriptPlugin(Plugin::ScriptService::kDefaultKey);
    std::unique_ptr<Plugin::ScriptPluginInstance> instance = plugin->createEffectInstance(*this, context);
    instance->executeEffect(System::wideToUtf8(body));
    // The tag's replacement is whatever the script left in the instance's message.
    return instance->message;
  } catch (const std::exception& e) {
    System::Log::warn("Effect::TextInput::expandScript", "script exception: %s", e.what());
    // A failing tag is logged and replaced by nothing.
    return {};
  }
}

std::shared_ptr<const TextInput::Drawing> TextInput::getDrawing(TextSetting setting) {
  {
    std::lock_guard<std::mutex> lock(drawingMutex_);
    // The cached drawing is used when serves says this frame looks the same. The lock covers only
    // this check, so the layout and drawing below run unlocked.
    if (drawing_ && drawing_->serves(setting)) return drawing_;
  }
  // Two callers may both build a drawing; each returns its own, and the later store stays in the
  // cache.
  auto made = std::make_shared<Drawing>();
  made->setting = std::move(setting);
  made->draw = std::make_unique<Media::TextDraw>();
  Media::TextDraw& draw = *made->draw;
  made->setting.applyTo(draw);
  draw.layout();
  made->width = draw.getWidth();
  made->height = draw.getHeight();
  // After layout, nextTime is when the progressive display ends; serves compares frame times
  // against it.
  made->totalTime = draw.nextTime;
  // The image of the text's own size (a new texture starts cleared to transparent black).
  const uint32_t w = made->setting.separateCharacters ? draw.getAtlasWidth() : made->width;
  const uint32_t h = made->setting.separateCharacters ? draw.getAtlasHeight() : made->height;
  // An empty layout gets no texture, and callers check for the null image.
  if (w > 0 && h > 0 && draw.getCharacterCount() > 0) {
    made->image = std::make_unique<Media::ResourceBuffer>(w, h);
    made->image->createTexture2D();
    draw.draw(*made->image);
  }
  std::lock_guard<std::mutex> lock(drawingMutex_);
  drawing_ = made;
  // Callers hold the shared pointer, so a drawing replaced by a later call stays valid while they
  // use it.
  return made;
}

EffectBase::ImageHolder& TextInput::inputVideo(ImageHolder& result, Render::VideoRenderContext& context) {
  // Cleared first, so every early return means no image for this frame.
  result.reset();
  if (text.text.empty()) return result;
  const Alignment& entry = alignmentEntry();
  const std::shared_ptr<const Drawing> drawing = getDrawing(makeTextSetting(&context, entry, decorationEntry()));
  // Separate characters are output one by one, so the object itself yields no image.
  if (separate.value) {
    drawCharacters(context, *drawing, entry);
    return result;
  }
  // A block with no size, or with no drawn texture, gives no image.
  if (drawing->width == 0 || drawing->height == 0 || !drawing->image) return result;
  // The kept image itself, shared: nothing writes it once drawn, and whatever writes into the object's picture
  // makes that its own copy first.
  Media::ResourceBuffer& kept = *drawing->image;
  result = Media::ResourceBuffer::createShared(kept.format, kept.texture, kept.createShaderResourceView());
  // The factors move the centre: a block 200 wide and aligned left gets cx = -100.
  context.transform.cx = static_cast<float>(drawing->width) * entry.xFactor;
  context.transform.cy = static_cast<float>(drawing->height) * entry.yFactor;
  return result;
}

void TextInput::drawCharacters(Render::VideoRenderContext& context, const Drawing& drawing, const Alignment& entry) {
  Media::TextDraw& draw = *drawing.draw;
  // The character count is set before the image check, so it holds even when nothing was drawn.
  context.objectCount = draw.getCharacterCount();
  if (!drawing.image) return;
  Media::ResourceBuffer& atlas = *drawing.image;
  const auto w = static_cast<float>(drawing.width);
  const auto h = static_cast<float>(drawing.height);
  if (!alongPath.value) {
    // Moves the origin to the block's corner so that each character's layout position adds on:
    // left-aligned gives 0, centred -w/2, right-aligned -w.
    context.transform.x = -(0.5f + entry.xFactor) * w;
    context.transform.y = -(0.5f + entry.yFactor) * h;
    draw.createCharacterImages(atlas, [&](ImageHolder image, int index, float x, float y, float z) {
      outputCharacter(context, std::move(image), index, x, y, z);
    });
    // The shift is undone once the pieces are out, and the centre and anchors are set for the
    // whole block.
    context.transform.x = 0.0f;
    context.transform.y = 0.0f;
    context.transform.cx = w * entry.xFactor;
    context.transform.cy = h * entry.yFactor;
    context.severalPieces = 1;
    context.collectOutputAnchors(static_cast<int32_t>(drawing.width), static_cast<int32_t>(drawing.height));
    return;
  }
  // The length along the writing direction, which maps character positions to fractions of the
  // path.
  float writingLength = entry.vertical ? h : w;
  // A block of one pixel or less would give huge fractions; the large length instead puts every
  // character near the path's start.
  if (writingLength <= 1.0f) writingLength = 1000000.0f;
  // Across the writing direction, the same corner shift as in the straight case applies.
  const float sideOffset = entry.vertical ? -(0.5f + entry.xFactor) * w : -(0.5f + entry.yFactor) * h;
  draw.createCharacterImages(atlas, [&](ImageHolder image, int index, float x, float y, float z) {
    outputCharacterOnPath(context, std::move(image), index, x, y, z, writingLength, sideOffset, entry.vertical);
  });
  // On a path, anchors are collected with no block size.
  context.drawn = 1;
  context.severalPieces = 1;
  context.collectOutputAnchors(0, 0);
}

void TextInput::outputCharacter(Render::VideoRenderContext& context, ImageHolder image, int index, float x, float y,
                                float z) {
  // Each character works on its own copy, so its offsets and index never reach the next character;
  // only the drawn flag is passed back.
  Render::VideoRenderContext copy = context;
  copy.objectIndex = index;
  copy.transform.x += x;
  copy.transform.y += y;
  copy.transform.z += z;
  copy.filterVideo(image, nullptr);
  copy.outputVideo(image);
  if (copy.drawn) context.drawn = 1;
}

void TextInput::outputCharacterOnPath(Render::VideoRenderContext& context, ImageHolder image, int index, float x,
                                      float y, float z, float writingLength, float sideOffset, bool vertical) {
  const auto w = static_cast<float>(image->width);
  const auto h = static_cast<float>(image->height);
  float startFraction, endFraction, offsetX, offsetY;
  if (!vertical) {
    // Fractions are clamped, so characters beyond the writing length all sit at the path's end.
    startFraction = std::clamp(x / writingLength, 0.0f, 1.0f);
    endFraction = std::clamp((x + w) / writingLength, 0.0f, 1.0f);
    offsetX = 0.0f;
    offsetY = y + sideOffset;
  } else {
    startFraction = std::clamp(y / writingLength, 0.0f, 1.0f);
    endFraction = std::clamp((y + h) / writingLength, 0.0f, 1.0f);
    offsetX = x + sideOffset;
    offsetY = 0.0f;
  }
  // The path positions where the character's span starts and ends.
  Render::VideoRenderContext probe = context;
  // The fraction maps linearly onto the object's frames. With a writing length of 200, a character
  // at x 50 that is 20 wide covers 0.25 .. 0.35, which is frames 25 and 35 of an object running
  // from 0 to 100.
  const double start = context.objectFrames.start;
  const double span = static_cast<double>(context.objectFrames.end) - context.objectFrames.start;
  const auto positionAt = [&](float fraction) {
    const double frame = start + span * fraction;
    // The probe is a copy, so moving its frame leaves the real context at the current frame.
    probe.setFrame(static_cast<int32_t>(frame), frame);
    return probe.getOutputView().transform;
  };
  const Render::ObjectTransform ps = positionAt(startFraction);
  const Render::ObjectTransform pe = positionAt(endFraction);
  float angle = 0.0f;
  // A path that ends where it starts keeps an angle of 0 and the unrotated offsets.
  if (pe.x != ps.x || pe.y != ps.y) {
    angle = std::atan2(pe.y - ps.y, pe.x - ps.x);
    const float s = vertical ? offsetX : offsetY;
    if (!vertical) {
      // The side offset is turned to stay perpendicular to the path direction.
      offsetX = -std::sin(angle) * s;
      offsetY = std::cos(angle) * s;
    } else {
      offsetX = std::sin(angle) * s;
      offsetY = -std::cos(angle) * s;
      // Vertical text runs along the path, so its upright direction is turned back by a quarter
      // turn of pi/2 radians.
      angle -= 1.5707963267948966f;
    }
  }
  Render::VideoRenderContext copy = context;
  copy.objectIndex = index;
  copy.transform.x += ps.x + offsetX;
  copy.transform.y += ps.y + offsetY;
  copy.transform.z += ps.z + z;
  // Converts radians to degrees (180/pi degrees per radian).
  copy.transform.rz += angle * 57.295776f;
  // The path position already holds the object's own coordinates.
  copy.positionFixed = 1;
  copy.coordinatesApplied = 1;
  copy.filterVideo(image, nullptr);
  copy.outputVideo(image);
  if (copy.drawn) context.drawn = 1;
}

std::wstring TextInput::getDisplayName() {
  const std::wstring& source = text.text;
  // Empty text shows the effect's own name.
  if (source.empty()) return EffectBase::getDisplayName();
  constexpr size_t kLimit = 100;
  const bool control = std::any_of(source.begin(), source.end(), [](wchar_t c) { return c < 0x20; });
  // Short text with no control characters is its own caption.
  if (!control && source.size() <= kLimit) return source;
  // Made again whenever the text is not the one it was made from (an edit, an undo, a load).
  if (caption_.empty() || captionSource_ != source) {
    std::wstring caption = source.substr(0, kLimit);
    for (wchar_t& c : caption) {
      // Line feeds become U+23CE and other control characters become spaces, so the caption stays
      // on one line.
      if (c < 0x20) c = c == L'\n' ? L'\u23CE' : L' ';
    }
    // Text longer than 100 characters is cut at 100, with "..." appended.
    if (source.size() > kLimit) caption += L"...";
    caption_ = std::move(caption);
    captionSource_ = source;
  }
  return caption_;
}

bool TextInput::itemEvent(const EffectEvent& event) {
  switch (event.code) {
    case EffectEvent::kItemEdited:
      // A change of the separate option needs the section rebuilt; the length is not refitted for
      // it.
      if (static_cast<const EffectItem*>(event.data) == &separate) {
        if (event.section) event.section->setRebuildFlags();
        return true;
      }
      // Any other edit may change the text, so the cached caption is dropped.
      caption_.clear();
      return adjustObjectLength(event);
    case EffectEvent::kStartDragged:
    // Dragging either end of the object also refits its length.
    case EffectEvent::kEndDragged:
      return adjustObjectLength(event);
    default:
      return false;
  }
}

void TextInput::updateItemVisible() { alongPath.hasControl = separate.value; }

bool TextInput::adjustObjectLength(const EffectEvent& event) {
  // Refits only when the option is on and the event carries an object and a section that has a
  // scene.
  if (!fitLength.value || event.object == nullptr || event.section == nullptr || !event.section->scene) return false;
  const EffectService* registry = EffectService::instance();
  // Only a display speed whose movement is the registry's no-move movement is fitted, since the
  // layout uses a single value.
  if (registry == nullptr || displaySpeed.movement != registry->getNoMoveMovement()) return false;
  Edit::Object& object = *event.object;
  // Objects with section offsets are left alone.
  if (!object.sectionOffsets.empty()) return false;
  // Laid out at the first stored values and time 0, as the progressive display starts.
  const TextSetting setting = makeTextSetting(nullptr, alignmentEntry(), decorationEntry());
  Media::TextDraw draw;
  setting.applyTo(draw);
  draw.layout();
  const double total = draw.nextTime;
  // A text with no progressive display time, or a non-positive one, keeps its length.
  if (!(total > 0.0)) return false;
  Edit::UpdateSection& section = *event.section;
  Edit::Scene& scene = *section.scene;
  // Drags push no undo record here; edits record the object before its length changes.
  if (event.code != EffectEvent::kStartDragged && event.code != EffectEvent::kEndDragged) {
    // The undo record needs the object's shared owner: its layer row holds it.
    const Edit::SceneLayer& row = scene.getSceneLayer(object.layer);
    const auto owner = std::find_if(row.objects.begin(), row.objects.end(),
                                    [&](const std::shared_ptr<Edit::Object>& o) { return o.get() == &object; });
    if (owner != row.objects.end() && section.editService)
      section.editService->getUndoService().pushObjectUndoUpdate(*owner);
  }
  // Converts seconds to frames with the scene's rate: 2.5 s at rate 30 and scale 1 gives 75. A
  // scale below 1 counts as 1.
  const double frames = total * scene.videoRate / std::max(scene.videoScale, 1);
  // Rounded and kept within 1 .. 2147483647, so a tiny or very long time still gives a valid int32
  // length.
  const auto length = static_cast<int32_t>(std::clamp(std::round(frames), 1.0, 2147483647.0));
  // The last argument is true only for a drag of the start.
  scene.setObjectLength(object, length, event.code == EffectEvent::kStartDragged);
  section.relayout = true;
  section.refreshSetting = true;
  section.refreshColor = true;
  const Edit::SceneLayer& row = scene.getSceneLayer(object.layer);
  // Looks up the object's shared owner again in its layer row and hands it to the section.
  for (const std::shared_ptr<Edit::Object>& o : row.objects) {
    if (o.get() == &object) section.setObject(o);
  }
  return true;
}

}  // namespace Effect
