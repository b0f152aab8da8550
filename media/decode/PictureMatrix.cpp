/*
 * Picks the YUV-to-RGB matrix for a picture height. The GPU service's input-matrix setting, or 0
 * when no service is running, goes through ResourceConvert::chooseMatrix, and any answer but
 * BT.709 becomes BT.601.
 */
#include "media/decode/PictureMatrix.h"

#include "media/gpu/Direct3DService.h"
#include "media/gpu/ResourceConvert.h"
#include "system/Service.h"

namespace Media {

Platform::YuvMatrix pictureMatrix(uint32_t height) {
  const Direct3DService* service = System::Service<Direct3DService>::get();
  const int setting = service ? service->settings.inputMatrix() : 0;
  return ResourceConvert::chooseMatrix(setting, height) == ResourceConvert::kBt709 ? Platform::YuvMatrix::kBt709
                                                                                   : Platform::YuvMatrix::kBt601;
}

}  // namespace Media
