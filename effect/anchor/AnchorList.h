#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "effect/anchor/AnchorItem.h"
#include "system/Matrix4.h"

namespace Anchor {

// The anchors of one rendered frame, in the order the effects published them. Each builder appends at most one
// item (a path one per visible run, the corner squares up to four); the one-item builders that take an object
// return the new item, or AnchorItem::empty() when they add nothing.
//
// Projected points are (x, y, z, w) = (object-space point, 1) x matrix; a projected point is visible when
// w / z - 1 > 0, and its normalised device coordinates are (x / w, y / w).
class AnchorList {
 public:
  using Color = std::array<float, 4>;
  using ObjectPtr = std::shared_ptr<Edit::Object>;
  using EffectPtr = std::shared_ptr<Effect::EffectBase>;

  static bool isVisible(const System::Vector4& p);

  // Kind 1 at (0, 0) to (32, 32), flags 0x68000.
  AnchorItem& addRect(const ObjectPtr& object, const EffectPtr& effect, int32_t pointIndex,
                      std::shared_ptr<Platform::DrawBitmap> bitmap);
  // Kind 3 with a colour, else kind 2.
  void addMarker(const void* owner, const System::Vector4& projected, const std::optional<Color>& color);
  // Kind 4 from start to end, with a third point one normalised unit to the right of the start at its depth;
  // nothing unless both are visible and they differ on the screen.
  AnchorItem& addAxisHandle(const System::Vector4& start, const System::Vector4& end, const ObjectPtr& object,
                            const EffectPtr& effect, int32_t pointIndex, const System::Matrix4& matrix,
                            const System::Vector4& objectPoint, uint32_t flags);
  // Kind 5: the corner and its two neighbours; nothing unless all three are visible and the corner differs from
  // each neighbour on the screen.
  AnchorItem& addSquare(const System::Vector4& corner, const System::Vector4& neighbour1,
                        const System::Vector4& neighbour2, const ObjectPtr& object, const EffectPtr& effect,
                        int32_t pointIndex, const std::array<System::Vector4, 5>& reference,
                        const System::Matrix4& matrix, uint32_t flags);
  // The four corners c0 (-w/2, -h/2), c1 (w/2, -h/2), c2 (w/2, h/2), c3 (-w/2, h/2) of the rectangle, projected
  // with `projection` for the screen; each square keeps as reference points its corner (twice) and the opposite
  // corner through `objectMatrix`, then the two given vectors (centre data and position offsets).
  void addCornerSquares(const ObjectPtr& object, const EffectPtr& effect, int32_t pointIndex, float width,
                        float height, const System::Matrix4& projection, const System::Matrix4& objectMatrix,
                        const System::Vector4& centreData, const System::Vector4& offsets,
                        const System::Matrix4& matrix, uint32_t flags);
  // Kinds 6, 7 and 8 at one object-space point; nothing behind the camera. The flag 0x8000 is added.
  AnchorItem& addFilterPoint(const ObjectPtr& object, const EffectPtr& effect, int32_t pointIndex,
                             const System::Vector4& point, const System::Matrix4& matrix, uint32_t flags);
  AnchorItem& addSmallPoint(const ObjectPtr& object, const EffectPtr& effect, int32_t pointIndex,
                            const System::Vector4& point, const System::Matrix4& matrix, uint32_t flags);
  AnchorItem& addPoint(const ObjectPtr& object, const EffectPtr& effect, int32_t pointIndex,
                       const System::Vector4& point, const System::Matrix4& matrix, uint32_t flags);
  // Kind 9: the width x height outline clipped to the visible side; fewer than three corners add nothing. With
  // 0x2000000 or 0x4000000 the corners at the object's own depth also become edge points.
  AnchorItem& addPolygon(const ObjectPtr& object, const EffectPtr& effect, int32_t pointIndex, float width,
                         float height, const System::Matrix4& matrix, uint32_t flags);
  // Kinds 10 (coloured) and 11: one item per run of two or more visible points.
  void addPath(const void* owner, const System::Vector4* points, size_t count, const std::optional<Color>& color);
  // Kind 12.
  void addDot(const void* owner, const System::Vector4& projected);

  void clear() { items.clear(); }
  size_t size() const { return items.size(); }

  std::vector<AnchorItem> items;

 private:
  AnchorItem& addOnePoint(int32_t kind, const ObjectPtr& object, const EffectPtr& effect, int32_t pointIndex,
                          const System::Vector4& point, const System::Matrix4& matrix, uint32_t flags);
  AnchorItem& append(AnchorItem&& item);
};

}  // namespace Anchor
