#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <utility>
#include <vector>

namespace Edit {

class EditService;
class Object;

// Copies of timeline objects between a copy and a paste (not the system clipboard). The copies are independent
// clones that lie on no row and refer to their source's group without being members; pasting makes new
// objects on the current scene, regrouped into new groups, as one undo step. A clipboard can be pasted many
// times.
class ObjectClipboard {
 public:
  explicit ObjectClipboard(EditService& service) : service_(service) {}

  // Replaces the content by clones of the objects, in order.
  void setObjects(const std::vector<std::shared_ptr<Object>>& source);
  // The extent of the objects: smallest and largest layer, first and last frame, each layer's span.
  void calcRange(const std::vector<std::shared_ptr<Object>>& source);
  // True when the spans, shifted by both offsets, overlap nothing on the current scene; on an overlap the
  // layer offset moves down by one and the answer is false.
  bool canPasteAt(int32_t frameOffset, int32_t& layerOffset) const;
  // Pastes with the top-left corner at layer and frame, moved right in time until nothing overlaps.
  void pasteAt(int32_t layer, int32_t frame);
  // Creates the copies on the current scene, shifted by the offsets, in one update section with undo.
  void pasteObjects(int32_t layerOffset, int32_t frameOffset);

  static std::shared_ptr<Object> clone(const Object& source);

  std::vector<std::shared_ptr<Object>> objects;
  int32_t smallestLayer = 0;
  int32_t largestLayer = 0;
  int32_t firstFrame = 0;
  int32_t lastFrame = 0;
  std::map<int32_t, std::pair<int32_t, int32_t>> layerSpans;

 private:
  EditService& service_;
};

}  // namespace Edit
