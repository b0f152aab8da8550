/*
 * Makes stroke styles and geometries by passing each request on to that type's own create
 * function. The constructor calls QtApplication::ensure before any of these objects is made.
 */
#include "platform/qt/DrawFactory.h"

#include "platform/qt/QtApplication.h"

namespace Platform {

// Runs at construction, so the application setup has already been attempted by the time a factory
// exists.
DrawFactory::DrawFactory() { QtApplication::ensure(); }

int32_t DrawFactory::createStrokeStyle(const StrokeStyleProperties& properties, const float* dashes, int dashCount,
                                       std::shared_ptr<StrokeStyle>* out) const {
  return StrokeStyle::create(properties, dashes, dashCount, out);
}

int32_t DrawFactory::createPathGeometry(std::shared_ptr<PathGeometry>* out) const {
  // Only a null out fails; otherwise the result is always kDrawOk.
  if (!out) return kDrawInvalidArgument;
  *out = PathGeometry::create();
  return kDrawOk;
}

int32_t DrawFactory::createTransformedGeometry(const PathGeometry& source, const DrawMatrix& matrix,
                                               std::shared_ptr<TransformedGeometry>* out) const {
  return TransformedGeometry::create(source, matrix, out);
}

}  // namespace Platform
