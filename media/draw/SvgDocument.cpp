/*
 * Loads an SVG file into a document and draws it into a new GPU image. The constructor reads the
 * file through readFile and parses it. It then records whether all solid fills share one colour
 * and whether the root states a size. setSize makes and clears an image, opens an over scope on
 * it, recolours a monochrome document with setColor, and draws it at the image's size.
 * checkMonochrome and setColor walk the tree depth-first through firstChild and nextSibling.
 */
#include "media/draw/SvgDocument.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "media/draw/RenderTargetDirect3D.h"
#include "media/gpu/Direct3DService.h"
#include "media/gpu/ResourceBuffer.h"
#include "platform/gpu/Context.h"
#include "platform/qt/SvgDocument.h"
#include "system/Exception.h"
#include "system/FileName.h"
#include "system/Text.h"

namespace Media {
namespace {

const char* const kConstructor = "Media::SvgDocument::SvgDocument";

// The file's bytes. Opened without blocking so that a pipe or device named like a file cannot stall drawing,
// and read only when it is a regular file of a size a document may have.
std::string readFile(const std::wstring& path) {
  const char* const api = "SHCreateStreamOnFileEx";
  const std::string narrow = System::wideToUtf8(path);
  const int fd = ::open(narrow.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) throw System::Exception::fromHResult(api, kConstructor, System::Exception::hresultFromErrno(errno));
  // Closes the descriptor on every exit, the throws below included.
  struct Closer {
    int fd;
    ~Closer() { ::close(fd); }
  } closer{fd};
  struct stat st {};
  if (::fstat(fd, &st) != 0)
    throw System::Exception::fromHResult(api, kConstructor, System::Exception::hresultFromErrno(errno));
  // Anything but a regular file fails with an EACCES code before any read.
  if (!S_ISREG(st.st_mode))
    throw System::Exception::fromHResult(api, kConstructor, System::Exception::hresultFromErrno(EACCES));
  // The size is checked before the buffer is allocated.
  if (static_cast<uint64_t>(st.st_size) > Platform::SvgDocument::kMaxFileSize)
    throw System::Exception::fromHResult("Direct3DService::Get().d2dContext->CreateSvgDocument", kConstructor,
                                         Platform::kSvgInvalidData);
  std::string bytes(static_cast<size_t>(st.st_size), '\0');
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::read(fd, bytes.data() + done, bytes.size() - done);
    // A read interrupted by a signal is retried.
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) throw System::Exception::fromHResult(api, kConstructor, System::Exception::hresultFromErrno(errno));
    // End of file before st_size bytes: the string is cut to what was read.
    if (n == 0) break;
    done += static_cast<size_t>(n);
  }
  bytes.resize(done);
  return bytes;
}

}  // namespace

SvgDocument::SvgDocument(const std::wstring& path) {
  const std::string bytes = readFile(path);
  if (int32_t hr = Platform::SvgDocument::create(bytes, &document); hr < 0)
    throw System::Exception::fromHResult("Direct3DService::Get().d2dContext->CreateSvgDocument", kConstructor, hr);
  Platform::SvgElement* root = document->root();
  System::ColorRGBA color{0, 0, 0, 0};
  // color starts all zero, and its alpha stays 0 when no solid fill replaced it.
  monochrome = checkMonochrome(root, color);
  // Without any solid fill every element inherits the root's: a white fill there follows a later recolouring.
  if (color.a == 0.0f) root->setColor(L"fill", {1, 1, 1, 1});
  // Either attribute is enough; setSize then overwrites both with the image's size.
  hasSize = root->isAttributeSpecified(L"width") || root->isAttributeSpecified(L"height");
}

SvgDocument::~SvgDocument() = default;

bool SvgDocument::checkMonochrome(Platform::SvgElement* element, System::ColorRGBA& color) {
  Platform::SvgPaint paint;
  // Gradients, "none", references and values that are no paint are not looked at; neither are strokes.
  if (element->getPaint(L"fill", &paint) == Platform::kDrawOk && paint.type == Platform::SvgPaintType::Color) {
    const System::ColorRGBA& c = paint.color;
    if (c.r != color.r || c.g != color.g || c.b != color.b) {
      if (color.a > 0.0f) return false;
      color = c;
    }
  }
  for (Platform::SvgElement* child = element->firstChild(); child; child = child->nextSibling())
    if (!checkMonochrome(child, color)) return false;
  return true;
}

void SvgDocument::setColor(Platform::SvgElement* element, const System::ColorRGBA& color) {
  Platform::SvgPaint paint;
  if (element->getPaint(L"fill", &paint) == Platform::kDrawOk && paint.type == Platform::SvgPaintType::Color)
    element->setColor(L"fill", {color.r, color.g, color.b, paint.color.a});
  for (Platform::SvgElement* child = element->firstChild(); child; child = child->nextSibling())
    setColor(child, color);
}

void SvgDocument::setSize(std::unique_ptr<ResourceBuffer>& out, const std::wstring& path, uint32_t width,
                          uint32_t height, const System::ColorRGBA& color, int format) {
  // Reset first, so that out is empty on every early return or throw.
  out.reset();
  if (width == 0 || height == 0) return;
  Direct3DService& direct3D = Direct3DService::Get();
  // A format of 0 selects the service's pixel format.
  auto image = std::make_unique<ResourceBuffer>(width, height, format ? format : direct3D.pixelFormat);
  image->createTexture2D();
  {
    const float clear[4] = {0, 0, 0, 0};
    auto lock = direct3D.lock();
    // Cleared to transparent, so the over scope composites the drawing onto nothing.
    direct3D.context->clearRenderTargetView(image->createRenderTargetView(), clear);
  }
  RenderTargetDirect3D target = image->getSurface();
  {
    // Over mode never reads the image back. The document is parsed inside the scope, so a parse
    // failure still ends the scope and leaves out empty.
    RenderTargetDirect3D::DrawScope scope(target, RenderTargetDirect3D::DrawScope::Mode::Over);
    SvgDocument document(path);
    Platform::SvgElement* root = document.document->root();
    if (document.monochrome) setColor(root, color);
    const float w = static_cast<float>(image->width), h = static_cast<float>(image->height);
    // Only a document that states a size has it replaced; either way drawSvgDocument is given w x
    // h.
    if (document.hasSize) {
      root->setNumber(L"width", w);
      root->setNumber(L"height", h);
    }
    target.context()->drawSvgDocument(*document.document, w, h);
  }
  // Handed over only after the scope has closed and uploaded its drawing.
  out = std::move(image);
}

bool SvgDocument::isSvgFile(const std::wstring& path) { return System::FileName::getExtension(path) == L"svg"; }

// Any exception, whether from reading or parsing, answers false; the document is dropped at once.
bool SvgDocument::canLoad(const std::wstring& path) {
  try {
    SvgDocument document(path);
    return true;
  } catch (...) {
    return false;
  }
}

}  // namespace Media
