#pragma once

#include <mutex>
#include <string>
#include <unordered_map>

#include "effect/EffectBase.h"
#include "effect/EffectItemCheck.h"
#include "effect/EffectItemFile.h"
#include "effect/EffectItemNumber.h"
#include "render/cache/CacheInstance.h"

namespace Effect {

// "画像ファイル": a still image, or with "連番ファイル" a numbered image sequence (img007.png, img008.png ...)
// whose image of each frame is chosen by "表示番号" (or by the frame when it is left at 0).
class ImageLoad : public EffectBase, public Cache::CacheInstance {
 public:
  static constexpr const wchar_t* kName = L"画像ファイル";
  ImageLoad();
  std::shared_ptr<EffectBase> createInstance() override;

  ImageHolder& inputVideo(ImageHolder& result, Render::VideoRenderContext& context) override;
  void preInputVideo(Render::VideoRenderContext& context) override;
  std::wstring getDisplayName() override;
  bool itemEvent(const EffectEvent& event) override;
  bool isSupportedFile(EffectItem& fileItem, const std::wstring& path) override;
  void updateItemVisible() override;
  void setItemControlCallback(Component::EffectSetting& block) override;

  // The file that the context's frame shows: the sequence's file of the frame, or the path itself.
  std::wstring getSequenceFile(const Render::RenderContext& context);
  // Rebuilds the sequence (first, last and the numbers present) from the folder of the path.
  void scanSequence();

  EffectItemFile file;
  EffectItemNumber displayNumber{items, L"表示番号", 0, 0, 10000, 1};
  EffectItemCheck sequence{items, L"連番ファイル", false};

  bool sequenceScanned = false;
  std::wstring sequencePrefix;
  std::wstring sequenceExtension;
  int32_t sequenceFirst = 0;
  int32_t sequenceLast = 0;
  std::unordered_map<int32_t, std::wstring> sequenceFiles;

 private:
  bool showInfo();
  // The scan runs lazily on whichever render thread first asks (the walk and object threads may ask at once).
  std::mutex sequenceMutex_;
};

}  // namespace Effect
