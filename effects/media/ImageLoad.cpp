/*
 * Loads a still image or a numbered image sequence through the image cache. scanSequence lists the
 * sequence's files lazily, under sequenceMutex_, the first time getSequenceFile is asked.
 * getSequenceFile maps a frame to one file, and inputVideo and preInputVideo ask the cache by that
 * same key. itemEvent marks the scan stale after any file or item edit and puts back the old file
 * when the new one cannot be read.
 */
#include "effects/media/ImageLoad.h"

#include <algorithm>
#include <cmath>

#include "edit/UpdateSection.h"
#include "effect/EffectService.h"
#include "effects/OptionList.h"
#include "media/gpu/ImageBuffer.h"
#include "media/gpu/ResourceBuffer.h"
#include "plugin/input/InputFile.h"
#include "plugin/input/InputPlugin.h"
#include "plugin/input/InputService.h"
#include "render/VideoRenderContext.h"
#include "render/cache/CacheService.h"
#include "system/EventService.h"
#include "system/FileName.h"
#include "system/Format.h"
#include "window/ToolTips.h"

namespace Effect {
namespace {

// The decimal value of a digit run; false when it does not fit an int.
bool parseNumber(const std::wstring& digits, int32_t& value) {
  // A 64-bit accumulator checked after each digit, so "2147483648" fails while "2147483647" fits.
  // An empty run gives 0.
  int64_t n = 0;
  for (wchar_t c : digits) {
    n = n * 10 + (c - L'0');
    if (n > INT32_MAX) return false;
  }
  value = static_cast<int32_t>(n);
  return true;
}

}  // namespace

ImageLoad::ImageLoad()
    : EffectBase(kName, kSource, kVideo, kVideo, L""), file(items, L"ファイル", Plugin::InputService::imageFileFilter()) {
  file.notifyOnChange = true;
  file.filterSource = &Plugin::InputService::imageFileFilter;
  sequence.notifyOnChange = true;
  updateItemVisible();
}

std::shared_ptr<EffectBase> ImageLoad::createInstance() { return std::make_shared<ImageLoad>(); }

void ImageLoad::scanSequence() {
  sequenceScanned = true;
  // Cleared first, so a disabled or failed scan leaves no files and getSequenceFile falls back to
  // the path.
  sequenceFirst = sequenceLast = 0;
  sequenceFiles.clear();
  if (!sequence.value) return;
  const std::optional<OptionList::NumberedName> match = OptionList::splitNumberedImage(file.path);
  if (!match) return;
  sequencePrefix = match->stem;
  sequenceExtension = match->extension;
  try {
    int32_t first = 0;
    // The chosen file's number becomes first, and lower numbers are skipped later. Choosing img007
    // with img003 to img012 present gives first 7, last 12 and files 7 to 12.
    if (!parseNumber(match->digits, first)) throw std::out_of_range("sequence number");
    sequenceFirst = sequenceLast = first;
    for (const System::File::FileInfo& info :
         System::FileName::findFiles(sequencePrefix + L"*" + sequenceExtension)) {
      const std::optional<OptionList::NumberedName> listed = OptionList::splitNumberedImage(info.path);
      // Only the files of this sequence: the same text before the number and the same extension.
      if (!listed || listed->stem != sequencePrefix || listed->extension != sequenceExtension) continue;
      int32_t n = 0;
      if (!parseNumber(listed->digits, n)) throw std::out_of_range("sequence number");
      if (n < first) continue;
      sequenceLast = std::max(sequenceLast, n);
      // The digit text is kept, so zero padding survives (7 maps to "007"). emplace does not
      // replace, so a second file with the same number, such as img07 beside img007, loses to the
      // one found first.
      sequenceFiles.emplace(n, listed->digits);
    }
  } catch (const std::exception&) {
    sequenceFirst = sequenceLast = 0;
    sequenceFiles.clear();
  }
}

std::wstring ImageLoad::getSequenceFile(const Render::RenderContext& context) {
  std::lock_guard<std::mutex> lock(sequenceMutex_);
  // Scans once until itemEvent clears the flag.
  if (!sequenceScanned) scanSequence();
  if (sequenceFiles.empty()) return file.path;
  int64_t wanted;
  EffectService* registry = EffectService::instance();
  // A display number left still at 0 follows the frame: frame 130 of an object starting at 100
  // asks for 30.
  if (registry && displayNumber.movement == registry->getNoMoveMovement() && displayNumber.values.size() >= 1 &&
      displayNumber.values[0] == 0) {
    wanted = static_cast<int64_t>(context.frame) - context.objectFrames.start;
  } else {
    wanted = std::llround(displayNumber.getValue(context));
  }
  // Clamped into the scanned range, then the nearest number at or below that exists is used. With
  // 7 to 12 and 9 missing, asking for 30 gives 12, and asking for 9 gives 8.
  const int32_t i = static_cast<int32_t>(std::clamp<int64_t>(wanted, sequenceFirst, sequenceLast));
  for (int32_t n = i; n >= sequenceFirst; --n) {
    auto found = sequenceFiles.find(n);
    if (found != sequenceFiles.end()) return sequencePrefix + found->second + sequenceExtension;
  }
  // Reached when no number at or below the wanted one is present.
  return file.path;
}

EffectBase::ImageHolder& ImageLoad::inputVideo(ImageHolder& result, Render::VideoRenderContext& context) {
  result.reset();
  if (!cacheService || file.path.empty()) return result;
  const std::wstring key = sequence.value ? getSequenceFile(context) : file.path;
  std::shared_ptr<Media::ImageBuffer> image = cacheService->imageCache->getImage(key);
  // Converted once and kept on the GPU while the image cache holds the same picture.
  if (image) result = Media::ResourceBuffer::createFromKeptImage(image);
  return result;
}

void ImageLoad::preInputVideo(Render::VideoRenderContext& context) {
  if (!cacheService || file.path.empty()) return;
  // Preloads the same key that inputVideo will ask for.
  cacheService->imageCache->preloadImage(sequence.value ? getSequenceFile(context) : file.path);
}

std::wstring ImageLoad::getDisplayName() {
  if (file.path.empty()) return EffectBase::getDisplayName();
  return file.path.substr(file.path.rfind(L'/') == std::wstring::npos ? 0 : file.path.rfind(L'/') + 1);
}

bool ImageLoad::isSupportedFile(EffectItem& fileItem, const std::wstring& path) {
  Plugin::InputService* input = Plugin::InputService::instance();
  return input && input->getInputFile(path, Plugin::InputService::kVideo) != nullptr;
}

void ImageLoad::setItemControlCallback(Component::EffectSetting& block) { bindControlHover(block, file); }

// The display number gets a control only while the sequence is on.
void ImageLoad::updateItemVisible() { displayNumber.hasControl = sequence.value; }

bool ImageLoad::showInfo() {
  if (file.path.empty()) return false;
  std::wstring text = file.path;
  Plugin::InputService* input = Plugin::InputService::instance();
  if (std::shared_ptr<Plugin::InputFile> opened = input ? input->getInputFile(file.path, Plugin::InputService::kVideo)
                                                         : nullptr) {
    text = System::format(L"%s\nImage: %d x %d \n", file.path.c_str(), opened->width, opened->height);
    text += L"Plugin: ";
    if (opened->plugin) text += opened->plugin->name;
  }
  Window::ToolTips::showAtCursor(text.c_str());
  return true;
}

bool ImageLoad::itemEvent(const EffectEvent& event) {
  // Only marks the scan stale; the next getSequenceFile rescans.
  auto resetSequence = [this] {
    std::lock_guard<std::mutex> lock(sequenceMutex_);
    sequenceScanned = false;
  };
  switch (event.code) {
    case EffectEvent::kFileGiven:
      resetSequence();
      if (event.data != nullptr) file.setFilePath(*static_cast<const std::wstring*>(event.data));
      return true;
    case EffectEvent::kItemEdited:
      resetSequence();
      // Turning the sequence on or off asks the section to rebuild.
      if (event.data == &sequence) {
        if (event.section != nullptr) event.section->setRebuildFlags();
        return true;
      }
      if (event.data == &file) {
        // The new path stays only if the input service can open it as video.
        if (isSupportedFile(file, file.path)) return true;
        // Refused: the object keeps the file it had (emptied when the sender kept no copy).
        if (event.previous != nullptr) {
          file.copyValue(*event.previous);
        } else {
          file.path.clear();
        }
        Event::EventService::postError(L"このファイルには対応していません");
        return false;
      }
      // Edits of other items still reset the scan but report false.
      return false;
    case EffectEvent::kControlAction:
      return showInfo();
    default:
      return false;
  }
}

}  // namespace Effect
