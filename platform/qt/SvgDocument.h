#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/qt/DrawTypes.h"
#include "system/Color.h"

class QPainter;

namespace Platform {

enum class SvgPaintType { None = 0, Color = 1, CurrentColor = 2, Uri = 3 };

// A paint value ("fill", "stroke"): none, a colour (straight RGBA), the current colour, or a reference.
struct SvgPaint {
  SvgPaintType type = SvgPaintType::None;
  System::ColorRGBA color;
  std::wstring uri;
};

// One element of an SVG document. The fill of an element is resolved once when the document is read: its style
// attribute, the document's style sheets (by specificity, "!important" honoured) and its fill attribute, in the
// CSS order of precedence; afterwards the element holds the winner as its "fill" attribute and the style sheets
// hold no fill any more, so that what the element reports is what is drawn. Inheritance is left to drawing: an
// element that specifies no fill takes its parent's.
class SvgElement {
 public:
  SvgElement() = default;
  SvgElement(const SvgElement&) = delete;
  SvgElement& operator=(const SvgElement&) = delete;

  // The local name ("svg", "path", ...).
  const std::wstring& tagName() const { return localName_; }
  bool isAttributeSpecified(const std::wstring& name) const;
  // The attribute's text; empty when it is not specified.
  std::wstring getAttribute(const std::wstring& name) const;
  // A paint attribute. kDrawInvalidArgument when the attribute is not specified or is no paint ("inherit", a
  // text that is no colour).
  int32_t getPaint(const std::wstring& name, SvgPaint* out) const;
  // Sets the attribute to a colour (alpha kept in the value).
  void setColor(const std::wstring& name, const System::ColorRGBA& color);
  // Sets the attribute to a number (a length in user units).
  void setNumber(const std::wstring& name, float value);
  void setAttribute(const std::wstring& name, const std::wstring& value);

  // Element children only; text stays inside the element.
  SvgElement* firstChild() const { return firstChild_; }
  SvgElement* nextSibling() const { return nextSibling_; }
  SvgElement* parent() const { return parent_; }

 private:
  friend class SvgDocument;
  friend struct SvgTree;
  struct Child;

  std::wstring qualifiedName_;
  std::wstring localName_;
  std::vector<std::pair<std::wstring, std::wstring>> attributes_;
  std::vector<Child> children_;
  SvgElement* parent_ = nullptr;
  SvgElement* firstChild_ = nullptr;
  SvgElement* nextSibling_ = nullptr;
};

struct SvgElement::Child {
  std::unique_ptr<SvgElement> element;  // null for text
  std::wstring text;
};

// An SVG document held as a tree of our own over the file's XML, so that styles can be read and changed before
// the document is drawn; drawing hands the tree to Qt's SVG renderer. Files outside what the renderer supports
// are drawn as far as it goes. Read-only use from several threads is safe; changes need one owner.
class SvgDocument {
 public:
  // A document larger than this, or nested deeper, is refused.
  static constexpr size_t kMaxFileSize = 64u << 20;
  static constexpr int kMaxDepth = 256;

  // The file's bytes as an SVG document: well-formed XML whose root element is "svg" and which the renderer
  // accepts; kDrawInvalidArgument otherwise (0x8007000D for text that is not a document).
  static int32_t create(const std::string& bytes, std::shared_ptr<SvgDocument>* out);

  ~SvgDocument();
  SvgDocument(const SvgDocument&) = delete;
  SvgDocument& operator=(const SvgDocument&) = delete;

  SvgElement* root() const { return root_.get(); }
  // The document as XML text, as the renderer is given it; with a size, the root's width and height are that
  // size.
  std::string toXml(const float* width = nullptr, const float* height = nullptr) const;
  // Draws the document into (0, 0, width, height) of the painter's device: the root's view box is fitted by its
  // "preserveAspectRatio" (default: centred, whole view box visible); without a view box user units are pixels.
  bool render(QPainter& painter, float width, float height) const;

 private:
  friend struct SvgTree;
  SvgDocument() = default;
  std::unique_ptr<SvgElement> root_;
};

// Bytes that are no SVG document the renderer accepts.
constexpr int32_t kSvgInvalidData = static_cast<int32_t>(0x8007000D);

}  // namespace Platform
