/*
 * Builds the picture of the figure source. It draws either an SVG file, through SvgDocument, or an
 * entry of the shared figure list, at a size set by the size and aspect, in an opaque colour. The
 * figure choice holds kFileChosen while a file is in force. A file given by event sets that state.
 * An edit then checks that the file still loads; if it does not, the choice goes back to a list
 * figure and an error is posted. The display name follows the same split: the file name, or the
 * translated option text.
 */
#include "effects/figure/FigureLoad.h"

#include <algorithm>
#include <cmath>

#include "edit/Scene.h"
#include "effect/EffectTranslate.h"
#include "media/draw/SvgDocument.h"
#include "media/gpu/ResourceBuffer.h"
#include "media/resource/FigureList.h"
#include "render/VideoRenderContext.h"
#include "system/EventService.h"
#include "system/FileName.h"
#include "system/TranslateService.h"

namespace Effect {

FigureLoad::FigureLoad() : EffectBase(kName, kSource, kVideo, kVideo, L"") {
  figure.notifyOnChange = true;
  // The default colour is opaque white.
  color.setColor(255, 255, 255);
}

FigureLoad::~FigureLoad() = default;

std::shared_ptr<EffectBase> FigureLoad::createInstance() { return std::make_shared<FigureLoad>(); }

// With size 100 and aspect 20 the result is 80 wide and 100 high. With aspect -20 it is 100 wide
// and 80 high.
void FigureLoad::getImageSize(float s, float a, float& width, float& height) {
  width = s;
  height = s;
  if (a > 0.0f) width = s * (100.0f - a) * 0.01f;
  if (a < 0.0f) height = s * (a + 100.0f) * 0.01f;
}

EffectBase::ImageHolder& FigureLoad::inputVideo(ImageHolder& result, Render::VideoRenderContext& context) {
  result.reset();
  float w = 0.0f, h = 0.0f;
  getImageSize(static_cast<float>(size.getValue(context)), static_cast<float>(aspect.getValue(context)), w, h);
  // The negated test also rejects NaN. A side under one pixel gives no image at all.
  if (!(w >= 1.0f) || !(h >= 1.0f)) return result;
  // Fractional sides round up, so 80.4 becomes 81.
  const auto width = static_cast<uint32_t>(std::ceil(w));
  const auto height = static_cast<uint32_t>(std::ceil(h));
  // Channels from 0 to 255 map to 0 to 1, and alpha is always 1.
  const System::ColorRGBA rgba{color.red / 255.0f, color.green / 255.0f, color.blue / 255.0f, 1.0f};
  if (figure.index == kFileChosen) {
    Media::SvgDocument::setSize(result, figure.path, width, height, rgba, 0);
    return result;
  }
  Resource::FigureList::SceneSize sceneSize;
  // Negative scene sizes are clamped to 0. Without a scene, sceneSize keeps its default values.
  if (context.scene) {
    sceneSize.width = static_cast<uint32_t>(std::max(context.scene->videoWidth, 0));
    sceneSize.height = static_cast<uint32_t>(std::max(context.scene->videoHeight, 0));
  }
  figureList->createFigureImage(result, figure.index, width, height, rgba,
                                static_cast<float>(lineWidth.getValue(context)), roundCorners.value, sceneSize);
  return result;
}

std::wstring FigureLoad::getDisplayName() {
  if (figure.index == kFileChosen) {
    // The name is the part after the last slash or backslash, or the whole path when there is
    // none.
    const size_t slash = figure.path.find_last_of(L"/\\");
    return slash == std::wstring::npos ? figure.path : figure.path.substr(slash + 1);
  }
  // An index that is not among the options falls back to the base display name.
  if (!figure.options->hasValue(figure.index)) return EffectBase::getDisplayName();
  return translateEffect(figure.options->getText(figure.index));
}

bool FigureLoad::isSupportedFile(EffectItem& fileItem, const std::wstring& path) {
  (void)fileItem;
  return Media::SvgDocument::isSvgFile(path);
}

bool FigureLoad::itemEvent(const EffectEvent& event) {
  switch (event.code) {
    case EffectEvent::kFileGiven: {
      const auto* path = static_cast<const std::wstring*>(event.data);
      // A null or empty path is refused, and the current choice stays.
      if (path == nullptr || path->empty()) return false;
      figure.path = *path;
      System::FileName::expandVariable(figure.path);
      figure.index = kFileChosen;
      return true;
    }
    // Only a file choice is checked. A file that no longer loads has its path cleared, and the
    // choice goes to option 1 if it exists, or else to the first option. Then an error is posted.
    case EffectEvent::kItemEdited:
      if (figure.index != kFileChosen) return false;
      if (Media::SvgDocument::canLoad(figure.path)) return true;
      figure.path.clear();
      figure.index = figure.options->hasValue(1) ? 1 : figure.options->firstValue();
      Event::EventService::postError(Translate::TranslateService::translate(
          Translate::TranslateService::Kind::Message, L"このファイルには対応していません"));
      return false;
    default:
      return false;
  }
}

}  // namespace Effect
