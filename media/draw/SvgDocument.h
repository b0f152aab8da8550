#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "system/Color.h"

namespace Platform {
class SvgDocument;
class SvgElement;
}  // namespace Platform

namespace Media {

class ResourceBuffer;

// An SVG file made usable as a figure: a document that uses one fill colour (or none) is monochrome and is drawn
// in the colour the user chooses, each element keeping its own alpha; a document of several fill colours keeps
// them. Drawing fits the document to the image's size.
class SvgDocument {
 public:
  // Reads and classifies the file; raises "SHCreateStreamOnFileEx" when it cannot be read and
  // "Direct3DService::Get().d2dContext->CreateSvgDocument" when it is no SVG document.
  explicit SvgDocument(const std::wstring& path);
  ~SvgDocument();
  SvgDocument(const SvgDocument&) = delete;
  SvgDocument& operator=(const SvgDocument&) = delete;

  // True when the element and its descendants use at most one fill colour; color (all 0 at the start) takes
  // the first one found.
  static bool checkMonochrome(Platform::SvgElement* element, System::ColorRGBA& color);
  // Every solid fill of the element and its descendants takes the colour's red, green and blue.
  static void setColor(Platform::SvgElement* element, const System::ColorRGBA& color);
  // Draws the file into a new image of width x height in the format (0: the working format), cleared first;
  // no image for a size of 0.
  static void setSize(std::unique_ptr<ResourceBuffer>& out, const std::wstring& path, uint32_t width,
                      uint32_t height, const System::ColorRGBA& color, int format);
  // The extension is "svg", in any case.
  static bool isSvgFile(const std::wstring& path);
  // Whether a document can be made of the file; any failure answers false.
  static bool canLoad(const std::wstring& path);

  std::shared_ptr<Platform::SvgDocument> document;
  bool monochrome = false;
  bool hasSize = false;
};

}  // namespace Media
