/*
 * Installs one generator per stroke-style slot; each generator, when run, builds its style from
 * the matching row of kStyles through the shared draw factory.
 */
#include "media/draw/StrokeStyleList.h"

#include "media/draw/Direct2DService.h"
#include "platform/qt/StrokeStyle.h"

namespace Resource {
namespace {

using Platform::CapStyle;
using Platform::DashStyle;
using Platform::LineJoin;

struct StyleRow {
  CapStyle cap;
  LineJoin join;
  float miterLimit;
  DashStyle dash;
};

// Row i describes style i; only row 0 uses a custom dash pattern.
const StyleRow kStyles[4] = {
    {CapStyle::Flat, LineJoin::Miter, 10.0f, DashStyle::Custom},
    {CapStyle::Flat, LineJoin::Miter, 10.0f, DashStyle::Dash},
    {CapStyle::Round, LineJoin::Round, 1.0f, DashStyle::Solid},
    {CapStyle::Flat, LineJoin::Bevel, 1.0f, DashStyle::Solid},
};

const float kCustomDashes[2] = {3.0f, 3.0f};

}  // namespace

StrokeStyleList::StrokeStyleList() {
  for (int i = 0; i < 4; ++i) {
    // i is captured by value, so each generator reads its own row whenever it runs.
    styles[i].generator = [i](std::shared_ptr<Platform::StrokeStyle>* out) {
      const StyleRow& row = kStyles[i];
      Platform::StrokeStyleProperties properties;
      properties.startCap = properties.endCap = properties.dashCap = row.cap;
      properties.lineJoin = row.join;
      properties.miterLimit = row.miterLimit;
      properties.dashStyle = row.dash;
      properties.dashOffset = 0.0f;
      // The dash array and its count of 2 are passed only for the custom row; other rows pass null
      // and 0. A failure throws from the generator, not from the constructor.
      const bool custom = row.dash == DashStyle::Custom;
      if (int32_t hr = Media::Direct2DService::Get().factory->createStrokeStyle(properties, custom ? kCustomDashes : nullptr,
                                                                               custom ? 2 : 0, out);
          hr < 0)
        throw System::Exception::fromHResult("Direct2DService::Get().factory->CreateStrokeStyle",
                                             "Resource::StrokeStyleList::StrokeStyleList", hr);
    };
  }
}

}  // namespace Resource
