#pragma once

#include <memory>

#include "media/draw/FontManager.h"
#include "platform/qt/DrawFactory.h"
#include "platform/qt/TextFactory.h"

namespace Media {

// The process-wide owner of 2-D drawing: the font manager, the factory of device-independent drawing objects
// (whose lock serialises drawing into images shared with the GPU) and the text factory. One instance
// (System::Service), reached through Get() or the mix-in Direct2DInstance; its factories are read directly.
class Direct2DService {
 public:
  Direct2DService();
  ~Direct2DService();
  Direct2DService(const Direct2DService&) = delete;
  Direct2DService& operator=(const Direct2DService&) = delete;

  static Direct2DService& Get();

  FontManager fontManager;
  std::unique_ptr<Platform::DrawFactory> factory;
  std::unique_ptr<Platform::TextFactory> writeFactory;
};

}  // namespace Media
