#pragma once

namespace Render {

class VideoRenderContext;

// An output effect that draws a 4:2:0 picture from its planes, converting where it samples (the output stage's
// plain drawing). The object task hands such an output the source's planes when no filter comes between them, so
// a movie frame is uploaded as the decoder gave it and converted in the object's own drawing pass.
class PlaneDrawingOutput {
 public:
  virtual ~PlaneDrawingOutput() = default;
  // Whether this object's drawing in the context takes planes as they are (not through a camera, say).
  virtual bool drawsPlanes(VideoRenderContext& context) = 0;
};

}  // namespace Render
