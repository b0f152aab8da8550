/*
 * Defines the fixed glyph shapes that icon buttons draw, all in fractions of the button, x of its
 * width and y of its height. A filled shape pairs a triangle with an optional rectangle; a stroke
 * shape is an array of lines, each with two ends and a width that the painter scales by height.
 * The shapes hold pointers into these namespace-scope arrays, which last for the whole program, so
 * the copies that buttons keep go on pointing at live data.
 */
#include "window/control/IconShape.h"

#include <iterator>

namespace Control {
namespace {

using P = IconShape::Point;
using L = IconShape::Line;

// Builds a stroke-only shape with no triangle or rectangle; N is taken from the array's size, so
// adding or removing a line needs no count change.
template <size_t N>
constexpr IconShape strokes(const L (&lines)[N]) {
  return IconShape{nullptr, nullptr, lines, N};
}

// The step icons pair a triangle with a bar: step back points left with its apex at x 0.2 and its
// bar from 0.7 to 0.8 beside the base; step forward mirrors this.
const P kStepBackTriangle[3] = {{0.6f, 0.2f}, {0.6f, 0.8f}, {0.2f, 0.5f}};
const float kStepBackRectangle[4] = {0.7f, 0.2f, 0.8f, 0.8f};
const P kStepForwardTriangle[3] = {{0.4f, 0.2f}, {0.4f, 0.8f}, {0.8f, 0.5f}};
const float kStepForwardRectangle[4] = {0.2f, 0.2f, 0.3f, 0.8f};
const P kPlayTriangle[3] = {{0.3f, 0.2f}, {0.3f, 0.8f}, {0.75f, 0.5f}};
const P kLeftTriangle[3] = {{0.7f, 0.2f}, {0.7f, 0.8f}, {0.25f, 0.5f}};
const P kUpTriangle[3] = {{0.2f, 0.7f}, {0.8f, 0.7f}, {0.5f, 0.25f}};
const P kDownTriangle[3] = {{0.2f, 0.3f}, {0.8f, 0.3f}, {0.5f, 0.75f}};

// Each line is x1, y1, x2, y2 and a width; the double arrows are two chevrons of two strokes each.
const L kDoubleLeft[] = {{0.5f, 0.25f, 0.25f, 0.5f, 0.1f},
                         {0.25f, 0.5f, 0.5f, 0.75f, 0.1f},
                         {0.75f, 0.25f, 0.5f, 0.5f, 0.1f},
                         {0.5f, 0.5f, 0.75f, 0.75f, 0.1f}};
const L kDoubleRight[] = {{0.25f, 0.25f, 0.5f, 0.5f, 0.1f},
                          {0.5f, 0.5f, 0.25f, 0.75f, 0.1f},
                          {0.5f, 0.25f, 0.75f, 0.5f, 0.1f},
                          {0.75f, 0.5f, 0.5f, 0.75f, 0.1f}};
const L kPause[] = {{0.35f, 0.28f, 0.35f, 0.72f, 0.1f}, {0.65f, 0.28f, 0.65f, 0.72f, 0.1f}};
const L kPlus[] = {{0.5f, 0.28f, 0.5f, 0.72f, 0.1f}, {0.28f, 0.5f, 0.72f, 0.5f, 0.1f}};
const L kArrowLeft[] = {{0.25f, 0.5f, 0.75f, 0.5f, 0.1f},
                        {0.25f, 0.5f, 0.45f, 0.3f, 0.1f},
                        {0.25f, 0.5f, 0.45f, 0.7f, 0.1f}};
const L kArrowRight[] = {{0.25f, 0.5f, 0.75f, 0.5f, 0.1f},
                         {0.75f, 0.5f, 0.55f, 0.3f, 0.1f},
                         {0.75f, 0.5f, 0.55f, 0.7f, 0.1f}};
const L kArrowUp[] = {{0.5f, 0.25f, 0.5f, 0.75f, 0.1f},
                      {0.5f, 0.25f, 0.3f, 0.45f, 0.1f},
                      {0.5f, 0.25f, 0.7f, 0.45f, 0.1f}};
const L kFolder[] = {{0.18f, 0.28f, 0.4f, 0.3f, 0.1f},   {0.4f, 0.28f, 0.5f, 0.38f, 0.1f},
                     {0.5f, 0.38f, 0.82f, 0.38f, 0.1f},  {0.82f, 0.38f, 0.82f, 0.72f, 0.1f},
                     {0.18f, 0.72f, 0.82f, 0.72f, 0.1f}, {0.18f, 0.28f, 0.18f, 0.72f, 0.1f}};
// The last three lines start and end at one point, with a width of 0.175, one beside each bar;
// what they draw rests on how strokeLine treats a line of no length.
const L kList[] = {{0.4f, 0.2f, 0.8f, 0.2f, 0.1f},     {0.4f, 0.5f, 0.8f, 0.5f, 0.1f},
                   {0.4f, 0.8f, 0.8f, 0.8f, 0.1f},     {0.2f, 0.2f, 0.2f, 0.2f, 0.175f},
                   {0.2f, 0.5f, 0.2f, 0.5f, 0.175f},   {0.2f, 0.8f, 0.2f, 0.8f, 0.175f}};
const L kClose[] = {{0.3f, 0.3f, 0.7f, 0.7f, 0.15f}, {0.3f, 0.7f, 0.7f, 0.3f, 0.15f}};
const L kSliderPlus[] = {{0.6f, 0.32f, 0.6f, 0.68f, 0.15f}, {0.28f, 0.5f, 0.92f, 0.5f, 0.15f}};
const L kSliderMinus[] = {{0.15f, 0.5f, 0.7f, 0.5f, 0.15f}};

}  // namespace

// Braced shapes list triangle, rectangle, lines and line count in that order, the same order
// strokes fills.
const IconShape IconStepBackShape{kStepBackTriangle, kStepBackRectangle, nullptr, 0};
const IconShape IconStepForwardShape{kStepForwardTriangle, kStepForwardRectangle, nullptr, 0};
const IconShape IconPlayShape{kPlayTriangle, nullptr, nullptr, 0};
const IconShape IconTriangleLeftShape{kLeftTriangle, nullptr, nullptr, 0};
const IconShape IconTriangleUpShape{kUpTriangle, nullptr, nullptr, 0};
const IconShape IconTriangleDownShape{kDownTriangle, nullptr, nullptr, 0};
const IconShape IconDoubleLeftShape = strokes(kDoubleLeft);
const IconShape IconDoubleRightShape = strokes(kDoubleRight);
const IconShape IconPauseShape = strokes(kPause);
const IconShape IconPlusShape = strokes(kPlus);
const IconShape IconArrowLeftShape = strokes(kArrowLeft);
const IconShape IconArrowRightShape = strokes(kArrowRight);
const IconShape IconArrowUpShape = strokes(kArrowUp);
const IconShape IconFolderShape = strokes(kFolder);
const IconShape IconListShape = strokes(kList);
const IconShape IconCloseShape = strokes(kClose);
const IconShape IconSliderPlusShape = strokes(kSliderPlus);
const IconShape IconSliderMinusShape = strokes(kSliderMinus);

}  // namespace Control
