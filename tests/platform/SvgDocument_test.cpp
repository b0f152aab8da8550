#include "platform/qt/SvgDocument.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/qt/DrawSurface.h"

namespace {

using namespace Platform;

std::shared_ptr<SvgDocument> parse(const std::string& text) {
  std::shared_ptr<SvgDocument> document;
  EXPECT_EQ(SvgDocument::create(text, &document), kDrawOk) << text;
  return document;
}

// The element children of the root, in order.
std::vector<SvgElement*> children(SvgElement* element) {
  std::vector<SvgElement*> list;
  for (SvgElement* child = element->firstChild(); child; child = child->nextSibling()) list.push_back(child);
  return list;
}

// The straight colour of a drawn pixel as 0xAARRGGBB, from a surface's premultiplied pixel.
uint32_t straight(const DrawSurface& surface, int x, int y) {
  const uint32_t p = surface.pixel(x, y);
  const uint32_t a = p >> 24;
  if (a == 0) return 0;
  auto channel = [&](int shift) { return std::min<uint32_t>(255, (((p >> shift) & 0xFF) * 255 + a / 2) / a); };
  return a << 24 | channel(16) << 16 | channel(8) << 8 | channel(0);
}

std::shared_ptr<DrawSurface> render(const SvgDocument& document, int width, int height) {
  std::shared_ptr<DrawSurface> surface;
  EXPECT_EQ(DrawSurface::create(width, height, &surface), kDrawOk);
  surface->beginDraw();
  EXPECT_TRUE(surface->drawSvgDocument(document, static_cast<float>(width), static_cast<float>(height)));
  surface->endDraw();
  return surface;
}

}  // namespace

// The fill an element reports is the one the CSS cascade gives it (style attribute, style sheet by specificity
// with "!important", attribute), and the renderer draws exactly that.
TEST(SvgDocument, FillsAreResolvedThroughStyleSheetsAndStyleAttributes) {
  auto document = parse(R"svg(<svg xmlns="http://www.w3.org/2000/svg" width="70" height="10">
    <style>/* sheet */ .a{fill:#ff0000} #b{fill:#00ff00} rect.c{fill:blue !important} g > .d{ fill : #123456 }
      @media print { rect { fill: #ffffff } }</style>
    <rect x="0" width="10" height="10" class="a"/>
    <rect x="10" width="10" height="10" id="b" class="a" fill="black"/>
    <rect x="20" width="10" height="10" class="c" style="fill:yellow;stroke:none"/>
    <rect x="30" width="10" height="10" style="fill:#abcdef" fill="red"/>
    <g><rect x="40" width="10" height="10" class="d"/></g>
    <rect x="50" width="10" height="10" class="d"/>
    <rect x="60" width="10" height="10" class="x y" fill="#00ffff"/>
  </svg>)svg");
  ASSERT_NE(document, nullptr);
  std::vector<SvgElement*> e = children(document->root());
  ASSERT_EQ(e.size(), 8u);
  EXPECT_EQ(e[0]->tagName(), L"style");
  auto fillOf = [](SvgElement* element) {
    SvgPaint paint;
    if (element->getPaint(L"fill", &paint) != kDrawOk || paint.type != SvgPaintType::Color) return 0xDEADu;
    auto byte = [](float v) { return static_cast<uint32_t>(v * 255.0f + 0.5f); };
    return byte(paint.color.r) << 16 | byte(paint.color.g) << 8 | byte(paint.color.b);
  };
  EXPECT_EQ(fillOf(e[1]), 0xFF0000u);  // class
  EXPECT_EQ(fillOf(e[2]), 0x00FF00u);  // id over class over attribute
  EXPECT_EQ(fillOf(e[3]), 0x0000FFu);  // important sheet over style attribute
  EXPECT_EQ(fillOf(e[4]), 0xABCDEFu);  // style attribute over attribute
  EXPECT_EQ(fillOf(e[5]->firstChild()), 0x123456u);
  EXPECT_FALSE(e[6]->isAttributeSpecified(L"fill"));  // not a child of a group
  EXPECT_EQ(fillOf(e[7]), 0x00FFFFu);
  // The style attribute keeps its other declarations.
  EXPECT_EQ(e[3]->getAttribute(L"style"), L"stroke:none");
  auto surface = render(*document, 70, 10);
  const uint32_t drawn[] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFABCDEF, 0xFF123456, 0xFF000000, 0xFF00FFFF};
  for (int i = 0; i < 7; ++i) EXPECT_EQ(straight(*surface, i * 10 + 5, 5), drawn[i]) << i;
}

// Fill colours with alpha (which the renderer alone would draw opaque black) keep their alpha, and children
// still inherit the fill opacity they would have had.
TEST(SvgDocument, FillColoursKeepTheirAlpha) {
  auto document = parse(R"svg(<svg xmlns="http://www.w3.org/2000/svg" width="50" height="10">
    <rect x="0" width="10" height="10" fill="rgba(255,0,0,0.5)"/>
    <g fill="#0000ff80">
      <rect x="10" width="10" height="10"/>
      <rect x="20" width="10" height="10" fill="#00ff00"/>
      <rect x="30" width="10" height="10" fill-opacity="0.5"/>
    </g>
    <g fill-opacity="50%"><rect x="40" width="10" height="10" fill="transparent"/></g>
  </svg>)svg");
  ASSERT_NE(document, nullptr);
  auto surface = render(*document, 50, 10);
  auto alpha = [&](int x) { return static_cast<int>(surface->pixel(x, 5) >> 24); };
  EXPECT_NEAR(alpha(5), 128, 2);
  EXPECT_EQ(straight(*surface, 5, 5) & 0xFFFFFF, 0xFF0000u);
  EXPECT_NEAR(alpha(15), 128, 2);
  EXPECT_EQ(straight(*surface, 15, 5) & 0xFFFFFF, 0x0000FFu);
  EXPECT_EQ(straight(*surface, 25, 5), 0xFF00FF00u);
  EXPECT_NEAR(alpha(35), 64, 2);
  EXPECT_EQ(alpha(45), 0);
  SvgPaint paint;
  ASSERT_EQ(children(document->root())[1]->getPaint(L"fill", &paint), kDrawOk);
  EXPECT_NEAR(paint.color.a, 128 / 255.0f, 1e-6);
}

// The view box is fitted into the viewport by "preserveAspectRatio"; without one, user units are pixels.
TEST(SvgDocument, TheViewBoxIsFittedByItsAspectRatioSetting) {
  const std::string square = R"svg(<rect width="24" height="24" fill="#000"/>)svg";
  struct Case {
    const char* aspect;
    int inkFrom, inkTo;  // the inked columns of a 200 x 100 viewport
  } cases[] = {{"", 50, 150}, {"xMinYMid meet", 0, 100}, {"xMaxYMax", 100, 200}, {"none", 0, 200},
               {"xMidYMid slice", 0, 200}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.aspect);
    auto document = parse(std::string(R"svg(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 24 24" )svg") +
                          "preserveAspectRatio=\"" + c.aspect + "\">" + square + "</svg>");
    ASSERT_NE(document, nullptr);
    auto surface = render(*document, 200, 100);
    for (int x = 1; x < 200; x += 3)
      EXPECT_EQ((surface->pixel(x, 50) >> 24) > 0x80, x >= c.inkFrom && x < c.inkTo) << x;
  }
  auto plain = parse(R"svg(<svg xmlns="http://www.w3.org/2000/svg"><rect width="24" height="24"/></svg>)svg");
  auto surface = render(*plain, 200, 100);
  EXPECT_GT(surface->pixel(23, 23) >> 24, 0x80u);
  EXPECT_EQ(surface->pixel(25, 25) >> 24, 0u);
}

// What is no SVG document is refused without harm; documents with features the renderer lacks still load.
TEST(SvgDocument, BadDocumentsAreRefused) {
  std::string deep = R"svg(<svg xmlns="http://www.w3.org/2000/svg">)svg";
  for (int i = 0; i < 300; ++i) deep += "<g>";
  for (int i = 0; i < 300; ++i) deep += "</g>";
  deep += "</svg>";
  const std::string bad[] = {
      "",
      "just some text",
      R"svg(<svg xmlns="http://www.w3.org/2000/svg"><rect></svg>)svg",
      R"svg(<html><body/></html>)svg",
      R"svg(<svg xmlns="http://www.w3.org/2000/svg"/><svg/>)svg",
      R"svg(<!DOCTYPE svg [<!ENTITY a "&b;&b;"><!ENTITY b "&a;">]><svg xmlns="http://www.w3.org/2000/svg">&a;</svg>)svg",
      deep,
  };
  for (const std::string& text : bad) {
    std::shared_ptr<SvgDocument> document;
    EXPECT_LT(SvgDocument::create(text, &document), 0) << text.substr(0, 60);
    EXPECT_EQ(document, nullptr);
  }
  auto filtered = parse(R"svg(<svg xmlns="http://www.w3.org/2000/svg" xmlns:x="http://www.w3.org/1999/xlink">
    <defs><filter id="f"><feGaussianBlur stdDeviation="2"/></filter></defs>
    <rect width="5" height="5" filter="url(#f)" fill="url(#missing) red"/><use x:href="#nothing"/>
    <text x="1" y="4">a &amp; b</text></svg>)svg");
  ASSERT_NE(filtered, nullptr);
  render(*filtered, 20, 20);
  // Names, namespaces and text are written back as they were read.
  const std::string xml = filtered->toXml();
  EXPECT_NE(xml.find("xmlns:x=\"http://www.w3.org/1999/xlink\""), std::string::npos);
  EXPECT_NE(xml.find("<use x:href=\"#nothing\"/>"), std::string::npos);
  EXPECT_NE(xml.find(">a &amp; b</text>"), std::string::npos);
}
