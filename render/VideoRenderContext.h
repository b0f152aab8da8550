#pragma once

#include <cstdint>
#include <memory>

#include "render/OutputView.h"
#include "render/RenderContext.h"

namespace Anchor {
class AnchorList;
}  // namespace Anchor

namespace Effect {
class EffectBase;
}  // namespace Effect

namespace Media {
class ResourceBuffer;
class VertexList;
}  // namespace Media

namespace Render {

class PreInputBuffer;
class RenderVideoWorker;

// The context of one object of a video frame: the common head, the object's placement and the frame's render
// buffer with the camera and group controls in force (the embedded output view), and what effects hand on to
// the later effects of the chain. A walk fills one per frame and copies it into every object task; a copy shares
// the objects, scene and buffers it names.
class VideoRenderContext : public RenderContext, public OutputView {
 public:
  using ImageHolder = std::unique_ptr<Media::ResourceBuffer>;

  // Quads (positions and texture coordinates) an effect set to change how the image is drawn; null: the plain
  // rectangle of the image.
  std::shared_ptr<Media::VertexList> vertexList;
  // Receives the preview's anchors; null for requests that publish none (all but interactive previews).
  Anchor::AnchorList* anchorList = nullptr;
  std::shared_ptr<PreInputBuffer> preInputBuffer;  // what a pre-input operation stored for this object
  int32_t objectIndex = 0;  // pieces of an object drawn apart (scripts' "index" and "num")
  int32_t objectCount = 1;

  // Flags, in the order of the walk's initial values 0, 0, 0, 0, 1, 1.
  uint8_t reserved = 0;
  uint8_t drawn = 0;           // the object was drawn (or a control published its anchors)
  uint8_t transformFixed = 0;  // rotation, centre, scale and aspect already applied: the output adds none
  uint8_t positionFixed = 0;   // position already applied: the output adds none
  uint8_t firstCamera = 1;     // until the walk's first camera scope has been flushed
  uint8_t firstClipping = 1;   // until the walk's first clipping object has been drawn
  // Marks that effects leave for the output stage and the anchors.
  uint8_t severalPieces = 0;       // output as several images (characters, divisions, particles)
  uint8_t coordinatesApplied = 0;  // the output must not add the object's own coordinates again
  uint8_t plainDrawing = 0;        // drawn in screen space by an off-screen drawing filter
  uint8_t shapeChanged = 0;        // read by the anchor builder
  uint8_t button = 0;              // the camera's free-view button is shown
  // Set by the object task for the source: its picture goes straight to an output that draws 4:2:0 planes, so a
  // movie frame may stay as its planes (ResourceBuffer::createFromPlanes).
  uint8_t planesAccepted = 0;

  // The worker whose kept image (the previous object's picture) the object bodies use; null in nested walks of
  // other owners and in tests that draw without a worker.
  RenderVideoWorker* worker = nullptr;

  // Appends the group controls in force that carry filters, innermost first.
  void addGroupControls();

  // Effect-calling passes over the object list (each restores the current object when it ends).
  void preInputVideo();
  // Enabled video filters (media 1 or 3) in list and chain order, stopping when one returns no image; with
  // after, every effect up to and including it is skipped.
  ImageHolder& filterVideo(ImageHolder& image, const Effect::EffectBase* after);
  // As filterVideo with the anchor list hidden; the drawn flag is handed to the caller's context.
  ImageHolder& filterVideoAfter(ImageHolder& image, const Effect::EffectBase* after, VideoRenderContext* caller);
  void collectFilterAnchors(int32_t width, int32_t height);
  // controlVideo of every enabled filter of the list, any media.
  void controlVideo();
  void outputVideo(ImageHolder& image);
  void collectOutputAnchors(int32_t width, int32_t height);
  // The control effect's view for a control object, else the output effect's of the first listed object.
  OutputView getOutputView();

  // The object task: source, filters, output and anchors of the current object.
  void renderObject();

 private:
  // No enabled video filter in the object list, and its drawing output takes planes.
  bool outputDrawsPlanes();
};

}  // namespace Render
