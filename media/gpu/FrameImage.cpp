#include "media/gpu/FrameImage.h"

#include "media/gpu/FrameReadBack.h"
#include "media/gpu/RenderBuffer.h"

namespace Media {
namespace {

constexpr int kFormat = 28;
// The display shows the premultiplied colour as it stands (over black): a channel above its alpha, light that
// adds, keeps its brightness instead of being cut down to the alpha.
constexpr FrameReadBack::Alpha kAlpha = FrameReadBack::Alpha::kSaturated;

}  // namespace

FrameImage::FrameImage() = default;
FrameImage::~FrameImage() = default;

void FrameImage::setRenderBuffer(RenderBuffer& buffer) {
  FrameReadBack readBack(buffer, kFormat, kAlpha);
  take(readBack);
}

void FrameImage::beginRenderBuffer(RenderBuffer& buffer) {
  auto readBack = std::make_shared<FrameReadBack>(buffer, kFormat, kAlpha);
  std::lock_guard<std::mutex> lock(pendingMutex_);
  pending_ = std::move(readBack);
}

bool FrameImage::complete() {
  std::shared_ptr<FrameReadBack> readBack;
  {
    std::lock_guard<std::mutex> lock(pendingMutex_);
    if (!pending_) return true;
    if (!pending_->ready()) return false;
    readBack = std::move(pending_);
  }
  take(*readBack);
  return true;
}

void FrameImage::take(FrameReadBack& readBack) {
  // The copy is written into the image's own rows (allocated once while the size stays), under the image's mutex.
  std::lock_guard<std::mutex> guard(mutex_);
  image_.format = kFormat;
  readBack.copyInto(image_);
}

}  // namespace Media
