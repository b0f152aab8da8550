/*
 * Renders one frame as a one-off render task and, in the task's callback, reads it back as an
 * image in the given format. It builds a clipboard bitmap from that image and posts it to the
 * event service; the caller never waits for the result.
 */
#include "component/editor/FrameClipboard.h"

#include <memory>
#include <vector>

#include "media/decode/BitmapInfoHeader.h"
#include "media/gpu/ImageBuffer.h"
#include "media/gpu/RenderBuffer.h"
#include "render/RenderService.h"
#include "system/Clipboard.h"
#include "system/EventService.h"

namespace Component {

void copyFrameToClipboard(int32_t frame, int format) {
  Render::RenderService* render = Render::RenderService::instance();
  // Without a render service no task is queued and nothing reaches the clipboard.
  if (!render) return;
  render->videoWorker.requestRenderingFrame(
      Render::RenderTaskType::OneOff, frame, [format](int32_t, Media::RenderBuffer& buffer, Anchor::AnchorList&) {
        // Straight alpha: that is what a 32-bit bitmap on the clipboard carries.
        const std::shared_ptr<Media::ImageBuffer> image = buffer.createImageBuffer(format, true);
        // If the buffer yields no image, nothing is posted.
        if (!image) return;
        Media::BitmapInfoHeader header{};
        Media::ImageBuffer::getBitmapInfoHeader(header, format, static_cast<int32_t>(image->width), image->height);
        std::vector<uint8_t> bitmap = System::Clipboard::makeBitmap(
            static_cast<int32_t>(image->width), image->height, static_cast<uint32_t>(format),
            [&](uint8_t* bits, uint32_t) { image->copyToBitmap(header, bits); });
        // A bitmap that came back empty is not posted.
        if (!bitmap.empty()) Event::EventService::postClipboardImage(std::move(bitmap));
      });
}

}  // namespace Component
