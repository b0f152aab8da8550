#pragma once

#include <cstdint>
#include <vector>

#include "render/FramePosition.h"

namespace Render {
class RenderContext;
}  // namespace Render

namespace Effect {

class EffectItemNumber;

// How a numeric item moves between its stored values. Movements are shared singletons owned by the registry;
// they hold no per-item or per-frame state, so one instance serves every item on every thread. The name is
// written into saved item texts and is the registry key.
class MovementBase {
 public:
  MovementBase(const wchar_t* name, int32_t valueCount, int32_t accelerate, int32_t decelerate, int32_t twoPoint,
               std::vector<double> defaultParams, bool editablePoints, bool inMenu, bool timeControl);
  virtual ~MovementBase() = default;
  MovementBase(const MovementBase&) = delete;
  MovementBase& operator=(const MovementBase&) = delete;

  // The item's value, in user units, at a frame position. The context may be null except for script movements.
  virtual double getValue(const EffectItemNumber& item, const Render::FramePosition& position,
                          const Render::RenderContext* context) const;
  // The section the value is taken from; -1 unless the movement walks its sections by distance.
  virtual int32_t getSectionIndex(const EffectItemNumber& item, const Render::FramePosition& position) const;
  // Whether the preview shows an anchor for the point.
  virtual bool hasPointAnchor(const EffectItemNumber& item, int32_t pointIndex) const;
  // Whether the preview draws the movement path of position items.
  virtual bool hasMovementPath(const EffectItemNumber& item) const;

  const wchar_t* name;
  int32_t valueCount;  // a fixed number of values, or -1: one value per object point
  std::vector<double> defaultCurve;
  std::vector<double> defaultParams;
  // -1 not offered; 0 offered, off by default; 1 offered, on by default.
  int32_t accelerate;
  int32_t decelerate;
  // Ignore intermediate points: as above, and 2 always on (not offered).
  int32_t twoPoint;
  bool editablePoints;
  bool inMenu;
  bool timeControl;

 public:
  // Distance-measuring movements treat an item and its two link partners as one 3-D point: partner A is the
  // next item of the link group and B the one after (cyclically); a partner whose movement or flags differ,
  // or a missing group, stands in as the item itself.
  struct Point {
    double x;
    double y;
    double z;
  };
  struct Partners {
    const EffectItemNumber* a;
    const EffectItemNumber* b;
  };
  static Partners partnersOf(const EffectItemNumber& item);
  // P(i): the item's, A's and B's values at value index i (each clamped by its own item).
  static Point pointAt(const EffectItemNumber& item, const Partners& partners, int32_t index);
  static double distance(const Point& p, const Point& q);
  // Finds the section in which a share q (0..1, or beyond) of the summed lengths falls, and the progress
  // inside it. Zero-length sections give progress 0 (1 past the end).
  static void walkSections(const std::vector<double>& lengths, double q, int32_t& section, double& progress);
  // The length in frames of section s of the context's object, or fallback without a context.
  static int32_t sectionLength(const Render::RenderContext* context, int32_t section, int32_t fallback);
};

}  // namespace Effect
