#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "effect/EffectItemSelect.h"
#include "system/Color.h"

namespace Media {
class ResourceBuffer;
}

namespace Resource {

class PathData;
class ResourceService;

// The figures the system draws at any size: the eight built-in shapes, then the SVG files of %Figure% in name
// order. The index is the figure number used everywhere. Built once with the shared drawing resources; read-only
// afterwards, so any thread may draw.
class FigureList {
 public:
  enum Kind : int32_t { kShape = 0, kBackground = 1, kSquare = 2, kCircle = 3 };

  struct Figure {
    std::wstring name;
    const PathData* shape = nullptr;  // null for an SVG figure
    std::wstring file;                // the SVG file; empty for built-in figures
    int32_t kind = kShape;
  };

  // The size of the scene being rendered: a background figure takes it whatever size is asked for.
  struct SceneSize {
    uint32_t width = 0;
    uint32_t height = 0;
  };

  // The line width that asks for a filled figure.
  static constexpr float kFilled = 65536.0f;

  // The set that holds the path shapes and the stroke styles; the list belongs to it.
  explicit FigureList(ResourceService& resources);
  FigureList(const FigureList&) = delete;
  FigureList& operator=(const FigureList&) = delete;

  // No range check.
  const Figure& getFigure(int index) const { return figures[static_cast<size_t>(index)]; }
  int getCount() const { return static_cast<int>(figures.size()); }

  // The figure in the working format; no image for an index out of range or a size of 0.
  void createFigureImage(std::unique_ptr<Media::ResourceBuffer>& out, int index, uint32_t width, uint32_t height,
                         const System::ColorRGBA& color, float lineWidth, bool roundCorners,
                         const SceneSize& scene) const;
  // The figure as a mask in the mask format: opaque inside, filled.
  void createFigureMask(std::unique_ptr<Media::ResourceBuffer>& out, int index, uint32_t width, uint32_t height,
                        const SceneSize& scene) const;
  // One figure into a new image of the format (0: the working format). A line width of at least half the
  // smaller side fills the figure; below that it is an outline of that width inside the image.
  void drawFigure(const Figure& figure, std::unique_ptr<Media::ResourceBuffer>& out, uint32_t width,
                         uint32_t height, const System::ColorRGBA& color, float lineWidth, bool roundCorners,
                  int format, const SceneSize& scene) const;

  std::vector<Figure> figures;
  // The figure names by index, for the figure choices of effect items.
  Effect::EffectItemSelect::SharedList names;

 private:
  ResourceService* resources_;
};

}  // namespace Resource
