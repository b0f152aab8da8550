#pragma once

#include "render/RenderAudioWorker.h"
#include "render/RenderVideoWorker.h"
#include "system/Service.h"

namespace Render {

// The process-wide render service: the picture worker, then the sound worker. Created by the program entry
// after the edit service (System::Service<RenderService>); effects reach it through RenderInstance. The last
// release stops and destroys the workers (each stops its walk thread, then its object thread).
class RenderService {
 public:
  RenderService();
  ~RenderService();
  RenderService(const RenderService&) = delete;
  RenderService& operator=(const RenderService&) = delete;

  // The instance; only while one exists.
  static RenderService& Get();
  static RenderService* instance() { return System::Service<RenderService>::get(); }

  // Stops both workers' threads (program shut-down stops them before the first release).
  void stop();

  // When an export or a playback has ended: what was kept for frames in flight side by side goes back and what
  // the preview's next frame needs stays. Behind the picture walk thread's requests, the GPU is waited for, the
  // frame buffer the last frame did not use goes and the texture pool and upload memory keep what the last frame
  // asked for (RenderVideoWorker::releaseRunMemory); then, behind the image cache's loads, the open movies'
  // decoders give back their pictures. Returns at once.
  void releaseRunMemory();

  RenderVideoWorker videoWorker;
  RenderAudioWorker audioWorker;
};

}  // namespace Render
