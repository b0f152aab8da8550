#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "system/Matrix4.h"

namespace Edit {
class Object;
}  // namespace Edit

namespace Effect {
class EffectBase;
}  // namespace Effect

namespace Platform {
class DrawBitmap;
}  // namespace Platform

namespace Anchor {

struct Point {
  float x = 0.0f;
  float y = 0.0f;
};

// One handle, outline, path or marker that an effect publishes for the preview at a rendered frame. Points are in
// normalised device coordinates (x and y from -1 to 1, y upwards); setScreenTransform maps them to preview pixels.
// Items are moved into their list, never copied; the list is rebuilt every frame.
class AnchorItem {
 public:
  enum Kind : int32_t {
    kNone = 0,
    kIcon = 1,
    kMarker = 2,
    kColorMarker = 3,
    kAxisHandle = 4,
    kCornerSquare = 5,
    kFilterPoint = 6,
    kSmallPoint = 7,
    kObjectPoint = 8,
    kPolygon = 9,
    kColorPath = 10,
    kPath = 11,
    kDot = 12,
    kCamera = 13,
  };

  enum Flag : uint32_t {
    kHandleX = 0x4,
    kHandleY = 0x8,
    kHandleZ = 0x10,
    kCornerTopLeft = 0x20,
    kCornerTopRight = 0x40,
    kCornerBottomRight = 0x80,
    kCornerBottomLeft = 0x100,
    kItemBound = 0x8000,  // bound to an effect item of an object
    kSelection = 0x10000,
    kFixedOnScreen = 0x20000,
    kIconPart = 0x40000,
    kSectionPoint = 0x80000,  // the anchor of one stored point
    kAxisDrag = 0x100000,     // an axis handle's drag
    kScaleSquare = 0x200000,
    kSourceSize = 0x400000,  // a scale square that drags the source's size item
    kScript2D = 0x800000,
    kScript3D = 0x1000000,
    kEdgePoints = 0x2000000,
    kEdgePointsUsed = 0x4000000,
    kHidden = 0x8000000,
    kNeverHit = 0x10000000,
    kNotDrawn = 0x20000000,
    kCameraAnchor = 0x40000000,
  };
  static constexpr uint32_t kIconFlags = 0x68000;

  // Point indices: 0 ... n + 1 the stored points of an object with n section boundaries.
  static constexpr int32_t kAllPoints = 100000000;
  static constexpr int32_t kClippingButton = 200000000;

  AnchorItem() = default;
  AnchorItem(AnchorItem&& other) noexcept = default;
  AnchorItem& operator=(AnchorItem&& other) noexcept = default;
  AnchorItem(const AnchorItem&) = delete;
  AnchorItem& operator=(const AnchorItem&) = delete;

  // The shared item every builder returns when it adds nothing: every field empty, kind 0.
  static AnchorItem& empty();

  // Maps the points to preview pixels (x times scaleX plus centreX, likewise y), sets the centre to their mean
  // and makes the kind's adjustments: thin outlines become boxes at least 16 pixels thick, corner squares of a
  // small object are pushed at least 16 pixels apart, axis handles are shown at a fixed length.
  void setScreenTransform(float centreX, float centreY, float scaleX, float scaleY);
  // Whether the pixel lies in the kind's hit area; kinds without one are never hit.
  bool hitTest(float x, float y) const;

  // The preview's predicates.
  // Same object, effect, point index and flags: the remembered item in the next frame's list.
  bool isSameAnchor(const AnchorItem& other) const;
  // The whole-object anchor of that effect of that object.
  bool isWholeObjectAnchor(const Edit::Object* target, const Effect::EffectBase* publisher) const;
  bool isCameraAnchor() const { return kind == kCamera; }
  bool isHitAndTestable(float x, float y) const { return (flags & kNeverHit) == 0 && hitTest(x, y); }

  int32_t kind = kNone;
  std::shared_ptr<Edit::Object> object;
  std::shared_ptr<Effect::EffectBase> effect;
  int32_t pointIndex = 0;
  uint32_t flags = 0;
  const void* owner = nullptr;
  std::array<float, 4> color{0.0f, 0.0f, 0.0f, 0.0f};
  std::shared_ptr<Platform::DrawBitmap> bitmap;
  std::vector<Point> points;
  std::vector<Point> edgePoints;
  System::Matrix4 matrix{};
  std::array<System::Vector4, 5> reference{};
  std::string name;
  int32_t valueCount = 0;
  std::vector<Point> screenPoints;
  Point centre;
  float radius = 0.0f;

 private:
  void adjustPolygon();
  void adjustSquare();
  void adjustHandle();
};

}  // namespace Anchor
