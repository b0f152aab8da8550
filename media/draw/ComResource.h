#pragma once

#include <functional>
#include <memory>

#include "system/Exception.h"

namespace Platform {
class StrokeStyle;
class SolidColorBrush;
class LinearGradientBrush;
class DrawBitmap;
class PathGeometry;
class GeometrySink;
class TransformedGeometry;
class TextFormat;
class TextLayout;
class FontFace;
}  // namespace Platform

namespace Gpu {
class BlendState;
class RasterizerState;
class SamplerState;
}  // namespace Gpu

namespace Media {

// The error place of a holder, named after the interface it stands for.
template <class T>
struct ComResourcePlace {
  static constexpr const char* value = "Media::ComResource::createResource";
};
#define KV_COM_RESOURCE_PLACE(type, name)                                                         \
  template <>                                                                                     \
  struct ComResourcePlace<type> {                                                                 \
    static constexpr const char* value = "Media::ComResource<struct " name ">::createResource"; \
  };
KV_COM_RESOURCE_PLACE(Platform::StrokeStyle, "ID2D1StrokeStyle")
KV_COM_RESOURCE_PLACE(Platform::SolidColorBrush, "ID2D1SolidColorBrush")
KV_COM_RESOURCE_PLACE(Platform::LinearGradientBrush, "ID2D1LinearGradientBrush")
KV_COM_RESOURCE_PLACE(Platform::DrawBitmap, "ID2D1Bitmap")
KV_COM_RESOURCE_PLACE(Platform::PathGeometry, "ID2D1PathGeometry")
KV_COM_RESOURCE_PLACE(Platform::GeometrySink, "ID2D1GeometrySink")
KV_COM_RESOURCE_PLACE(Platform::TransformedGeometry, "ID2D1TransformedGeometry")
KV_COM_RESOURCE_PLACE(Platform::TextFormat, "IDWriteTextFormat")
KV_COM_RESOURCE_PLACE(Platform::TextLayout, "IDWriteTextLayout")
KV_COM_RESOURCE_PLACE(Platform::FontFace, "IDWriteFontFace1")
KV_COM_RESOURCE_PLACE(Gpu::BlendState, "ID3D11BlendState")
KV_COM_RESOURCE_PLACE(Gpu::RasterizerState, "ID3D11RasterizerState")
KV_COM_RESOURCE_PLACE(Gpu::SamplerState, "ID3D11SamplerState")
#undef KV_COM_RESOURCE_PLACE

// Holds one drawing resource that is made on first use by a generator, so that shared resources can be declared
// before anything they need exists. The owner may set the resource directly, or release it to have the next
// use make it again (after a colour change, for example). No lock: one thread uses a holder at a time.
template <class T>
class ComResource {
 public:
  using Generator = std::function<void(std::shared_ptr<T>*)>;

  ComResource() = default;
  explicit ComResource(Generator generator) : generator(std::move(generator)) {}
  ComResource(const ComResource&) = delete;
  ComResource& operator=(const ComResource&) = delete;

  // Makes the resource on first use and returns it; null when the generator stored nothing.
  T* createResource() {
    if (resource) return resource.get();
    // A copy, so that a generator that replaces itself stays alive while it runs.
    Generator copy = generator;
    if (!copy) throw System::Exception::fromMessage(ComResourcePlace<T>::value, "resource generator not set.");
    copy(&resource);
    return resource.get();
  }
  T* get() { return createResource(); }
  void release() { resource.reset(); }

  std::shared_ptr<T> resource;
  Generator generator;
};

}  // namespace Media
