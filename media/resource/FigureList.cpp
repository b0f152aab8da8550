/*
 * Builds the list of drawable figures and draws one into a new GPU image on request. The
 * constructor appends the built-in shapes, then every SVG file found under %Figure% in the order
 * sortFileList gives, and publishes the names to the shared option list. createFigureImage and
 * createFigureMask check the index and hand over to drawFigure. drawFigure sizes background
 * figures to the scene and hands SVG figures to SvgDocument. Otherwise it clears a new image and
 * fills or strokes the shape's path geometry inside a 2-D draw scope on the image's surface.
 */
#include "media/resource/FigureList.h"

#include <algorithm>

#include "media/draw/PathData.h"
#include "media/draw/RenderTargetDirect3D.h"
#include "media/draw/SvgDocument.h"
#include "media/gpu/Direct3DService.h"
#include "media/gpu/ResourceBuffer.h"
#include "media/resource/ResourceService.h"
#include "platform/gpu/Context.h"
#include "platform/qt/DrawBrush.h"
#include "platform/qt/PathGeometry.h"
#include "system/FileName.h"

namespace Resource {
namespace {

// One built-in figure: its list name, the path shape it draws, and the kind that decides how
// drawFigure sizes and draws it.
struct BuiltIn {
  const wchar_t* name;
  PathData::Shape shape;
  FigureList::Kind kind;
};

const BuiltIn kBuiltIn[] = {
    {L"背景", PathData::kSquare, FigureList::kBackground},
    {L"円", PathData::kCircle, FigureList::kCircle},
    {L"四角形", PathData::kSquare, FigureList::kSquare},
    {L"三角形", PathData::kTriangle, FigureList::kShape},
    {L"五角形", PathData::kPentagon, FigureList::kShape},
    {L"六角形", PathData::kHexagon, FigureList::kShape},
    {L"星型", PathData::kStar, FigureList::kShape},
    {L"ハート", PathData::kHeart, FigureList::kShape},
};

// Clears the whole image to one colour through the shared context, holding the Direct3D lock while
// doing so.
void clearImage(Media::ResourceBuffer& image, const System::ColorRGBA& color) {
  // The images hold premultiplied colours.
  const float value[4] = {color.r * color.a, color.g * color.a, color.b * color.a, color.a};
  Media::Direct3DService& direct3D = Media::Direct3DService::Get();
  auto lock = direct3D.lock();
  direct3D.context->clearRenderTargetView(image.createRenderTargetView(), value);
}

}  // namespace

FigureList::FigureList(ResourceService& resources) : resources_(&resources) {
  figures.reserve(8);
  // Built-in entries point into the service's path shapes; ResourceService declares pathShapes
  // before figures, so the shapes exist by this point.
  for (const BuiltIn& b : kBuiltIn) figures.push_back({b.name, resources.pathShapes[b.shape].get(), L"", b.kind});
  const std::vector<System::File::FileInfo> files = System::FileName::findFiles(L"%Figure%/*.svg");
  // SVG entries have no shape and take the file's title as their name.
  for (const System::File::FileInfo* file : System::File::sortFileList(files))
    figures.push_back({System::FileName::getTitle(file->path), nullptr, file->path, kShape});
  // The option list keeps pointers to the names: the vector is complete by now.
  for (size_t i = 0; i < figures.size(); ++i) names.setItem(static_cast<int32_t>(i), figures[i].name.c_str());
}

void FigureList::createFigureImage(std::unique_ptr<Media::ResourceBuffer>& out, int index, uint32_t width,
                                   uint32_t height, const System::ColorRGBA& color, float lineWidth,
                                   bool roundCorners, const SceneSize& scene) const {
  out.reset();
  // out is already reset here, so an index out of range leaves it empty.
  if (index < 0 || index >= getCount()) return;
  drawFigure(getFigure(index), out, width, height, color, lineWidth, roundCorners, 0, scene);
}

void FigureList::createFigureMask(std::unique_ptr<Media::ResourceBuffer>& out, int index, uint32_t width,
                                  uint32_t height, const SceneSize& scene) const {
  out.reset();
  if (index < 0 || index >= getCount()) return;
  // Opaque black with kFilled: the line is far wider than any side, so the figure is filled.
  drawFigure(getFigure(index), out, width, height, {0, 0, 0, 1}, kFilled, false,
             Media::Direct3DService::Get().maskFormat, scene);
}

void FigureList::drawFigure(const Figure& figure, std::unique_ptr<Media::ResourceBuffer>& out, uint32_t width,
                            uint32_t height, const System::ColorRGBA& color, float lineWidth, bool roundCorners,
                            int format, const SceneSize& scene) const {
  out.reset();
  if (figure.kind == kBackground) {
    width = scene.width;
    height = scene.height;
  }
  // A zero size leaves out empty.
  if (width == 0 || height == 0) return;
  if (!figure.shape) {
    Media::SvgDocument::setSize(out, figure.file, width, height, color, format);
    return;
  }
  Media::Direct3DService& direct3D = Media::Direct3DService::Get();
  // A format of 0 selects the working pixel format.
  auto image = std::make_unique<Media::ResourceBuffer>(width, height, format ? format : direct3D.pixelFormat);
  image->createTexture2D();
  const float w = static_cast<float>(image->width), h = static_cast<float>(image->height);
  // When the line is at least half a side, an outline of a square or the background would cover
  // the whole image, so the image is simply cleared to the colour. For example, w = 100 and
  // lineWidth = 50 gives 100 >= 100.
  if ((figure.kind == kBackground || figure.kind == kSquare) && (2.0f * lineWidth >= w || 2.0f * lineWidth >= h)) {
    clearImage(*image, color);
    out = std::move(image);
    return;
  }
  // Starting from transparent means only the drawn shape shows.
  clearImage(*image, {0, 0, 0, 0});
  Media::RenderTargetDirect3D target = image->getSurface();
  {
    // The scope closes at the brace below, before the image is handed out.
    Media::RenderTargetDirect3D::DrawScope scope(target, Media::RenderTargetDirect3D::DrawScope::Mode::Over);
    Platform::SolidColorBrush brush(color);
    // The circle sits half a pixel inside the image on every side.
    float W = w, H = h, o = 0.0f;
    // The circle's path box is one pixel smaller and offset by half a pixel.
    if (figure.kind == kCircle) W = w - 1.0f, H = h - 1.0f, o = 0.5f;
    // Shapes with an outline ratio of 0 or less are always filled. Otherwise m is k times the
    // smaller side, and an outline is drawn when round corners are asked for or 2 * lineWidth < m.
    // For example, k = 0.5 and W = H = 100 give m = 50: lineWidth 20 draws an outline, and
    // lineWidth 30 fills the shape unless round corners are set.
    const float k = figure.shape->outlineRatio;
    bool filled = true;
    if (k > 0.0f) {
      const float m = std::min(k * W, k * H);
      if (roundCorners || 2.0f * lineWidth < m) {
        // The outline's width and the inset that keeps it, corners included, inside the image.
        const float line = std::min(lineWidth, m);
        const float d = line / k;
        constexpr float kPoint = 1.0e-3f;  // of a pixel
        // With round corners and the line clamped to m, d can reach the side. For example, k = 0.5
        // and W = H = 40 give m = 20, line = 20 and d = 40, leaving a box of size 0, so a disc 20
        // wide is drawn at the centre.
        if (roundCorners && W - d < kPoint && H - d < kPoint) {
          // The shape has shrunk to its middle point, where a stroke has no outline to follow: the round stroke
          // alone forms the figure, a disc as wide as the line.
          const auto& disc = *resources_->pathShapes[PathData::kCircle];
          target.context()->fillGeometry(
              *disc.createPathGeometry(o + (W - line) / 2.0f, o + (H - line) / 2.0f, line, line), brush);
        } else {
          auto geometry = figure.shape->createPathGeometry(o + d / 2.0f, o + d / 2.0f, W - d, H - d);
          // Round corners use the shared stroke style at index 2; null leaves the stroke at its
          // default style.
          Platform::StrokeStyle* style = roundCorners ? resources_->strokeStyles.styles[2].get() : nullptr;
          target.context()->drawGeometry(*geometry, brush, line, style);
        }
        filled = false;
      }
    }
    // A filled figure uses the full box at offset o.
    if (filled) target.context()->fillGeometry(*figure.shape->createPathGeometry(o, o, W, H), brush);
  }
  out = std::move(image);
}

}  // namespace Resource
