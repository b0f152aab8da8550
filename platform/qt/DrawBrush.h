#pragma once

#include <memory>
#include <vector>

#include "platform/qt/DrawTypes.h"
#include "system/Color.h"

namespace Platform {

// What shapes and text are painted with. Colours are straight (not premultiplied) RGBA. A brush is used by one
// thread at a time.
class DrawBrush {
 public:
  virtual ~DrawBrush() = default;
  void setOpacity(float opacity) { opacity_ = opacity; }
  float opacity() const { return opacity_; }

 protected:
  DrawBrush() = default;

 private:
  float opacity_ = 1.0f;
};

class SolidColorBrush : public DrawBrush {
 public:
  explicit SolidColorBrush(const System::ColorRGBA& color) : color_(color) {}
  void setColor(const System::ColorRGBA& color) { color_ = color; }
  System::ColorRGBA color() const { return color_; }

 private:
  System::ColorRGBA color_;
};

// A linear gradient between a start and an end point. Stops are interpolated on the colour values as stored
// (the gamma 2.2 space of the system's colours); beyond the end points the end stops' colours continue.
class LinearGradientBrush : public DrawBrush {
 public:
  struct Stop {
    float position = 0.0f;
    System::ColorRGBA color;
  };
  // The stops are sorted by position; an empty list gives a transparent brush.
  explicit LinearGradientBrush(std::vector<Stop> stops);

  void setStartPoint(DrawPoint point) { start_ = point; }
  void setEndPoint(DrawPoint point) { end_ = point; }
  DrawPoint startPoint() const { return start_; }
  DrawPoint endPoint() const { return end_; }
  const std::vector<Stop>& stops() const { return stops_; }

 private:
  std::vector<Stop> stops_;
  DrawPoint start_;
  DrawPoint end_;
};

}  // namespace Platform
