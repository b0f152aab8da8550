// Draws the program's own icon pictures (32 x 32 PNG files named after their resource ids) into a folder; the
// build embeds them as the resources ":/PNG/<id>.png". Every picture is drawn here from simple shapes.
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QTransform>
#include <cmath>
#include <cstdio>
#include <functional>
#include <map>

namespace {

// The side of every picture in pixels; all the drawing coordinates below assume this 32 by 32
// canvas.
constexpr int kSize = 32;

// Shared colours. Variants of one picture differ only in which of these they pass.
const QColor kGreen(0x4c, 0xc0, 0x5a);
const QColor kWhite(0xf0, 0xf0, 0xf0);
const QColor kGrey(0x80, 0x80, 0x80);
const QColor kLight(0xd8, 0xd8, 0xd8);
const QColor kGold(0xe8, 0xc0, 0x40);

// Round caps and joins, so stroke ends and corners come out rounded.
QPen pen(const QColor& color, double width) {
  QPen p(color, width);
  p.setCapStyle(Qt::RoundCap);
  p.setJoinStyle(Qt::RoundJoin);
  return p;
}

// Two reels on top and a body below, with a lens triangle on the right that starts at the body's
// middle height (19.5) and widens to 14 to 25. The hubs darken whatever fill colour was given with
// translucent black.
void camera(QPainter& p, const QColor& color) {
  p.setPen(Qt::NoPen);
  p.setBrush(color);
  p.drawEllipse(QRectF(4, 3, 9, 9));
  p.drawEllipse(QRectF(13, 3, 9, 9));
  p.drawRoundedRect(QRectF(3, 13, 19, 13), 2, 2);
  QPainterPath lens;
  lens.moveTo(22, 19.5);
  lens.lineTo(29, 14);
  lens.lineTo(29, 25);
  lens.closeSubpath();
  p.drawPath(lens);
  p.setBrush(QColor(0, 0, 0, 90));
  p.drawEllipse(QRectF(6.5, 5.5, 4, 4));
  p.drawEllipse(QRectF(15.5, 5.5, 4, 4));
}

void arrow(QPainter& p, bool up) {
  // The whole canvas is filled black first, so this picture is opaque. For the down arrow,
  // translate(32, 32) followed by rotate(180) maps (x, y) to (32 − x, 32 − y); the tip (16, 5)
  // lands at (16, 27). save and restore keep the turn from reaching later drawing.
  p.fillRect(QRectF(0, 0, kSize, kSize), Qt::black);
  p.save();
  if (!up) {
    p.translate(kSize, kSize);
    p.rotate(180);
  }
  p.setPen(Qt::NoPen);
  p.setBrush(kWhite);
  QPainterPath head;
  head.moveTo(16, 5);
  head.lineTo(27, 17);
  head.lineTo(5, 17);
  head.closeSubpath();
  p.drawPath(head);
  p.drawRect(QRectF(12, 16, 8, 11));
  p.restore();
}

// A triangle with its tip at the origin, pointing along +x, 7 pixels long and 9 wide. It is moved
// to `tip` and turned by the angle, where positive degrees turn clockwise on the screen because y
// grows downward.
void arrowHead(QPainter& p, QPointF tip, double angleDegrees, const QColor& color) {
  QPainterPath head;
  head.moveTo(0, 0);
  head.lineTo(-7, -4.5);
  head.lineTo(-7, 4.5);
  head.closeSubpath();
  QTransform t;
  t.translate(tip.x(), tip.y());
  t.rotate(angleDegrees);
  p.setPen(Qt::NoPen);
  p.setBrush(color);
  p.drawPath(t.map(head));
}

void circlingArrows(QPainter& p) {
  // The ring has its centre at (16, 16) and a radius of 10. drawArc takes sixteenths of a degree,
  // counter-clockwise from three o'clock, so the arcs cover 30° to 160° and 210° to 340°.
  const QRectF ring(6, 6, 20, 20);
  p.setBrush(Qt::NoBrush);
  p.setPen(pen(kLight, 3));
  p.drawArc(ring, 30 * 16, 130 * 16);
  p.drawArc(ring, 210 * 16, 130 * 16);
  // Heads at the ends of the arcs, pointing along the turn.
  auto at = [&](double degrees) {
    // y is subtracted because screen y grows downward while the arc angles turn counter-clockwise.
    const double r = degrees * M_PI / 180.0;
    return QPointF(16 + 10 * std::cos(r), 16 - 10 * std::sin(r));
  };
  // The direction of travel (counter-clockwise on the screen) at an angle of the ring.
  auto heading = [](double degrees) {
    const double r = degrees * M_PI / 180.0;
    // The derivative of (cos θ, −sin θ) is (−sin θ, −cos θ), and atan2 of that gives the screen
    // angle for rotate. At 165° this is about 105°, almost straight down, which is the
    // counter-clockwise direction on the ring's left side.
    return std::atan2(-std::cos(r), -std::sin(r)) * 180.0 / M_PI;
  };
  // Each head sits 5° past the end of its arc (160° and 340°); at(165) is about (6.3, 13.4).
  arrowHead(p, at(165), heading(165), kLight);
  arrowHead(p, at(345), heading(345), kLight);
}

// A cone polygon plus two arcs from −50° to 50°, opening to the right, as sound waves.
void loudspeaker(QPainter& p) {
  p.setPen(Qt::NoPen);
  p.setBrush(kLight);
  QPainterPath cone;
  cone.moveTo(4, 12);
  cone.lineTo(10, 12);
  cone.lineTo(17, 5);
  cone.lineTo(17, 27);
  cone.lineTo(10, 20);
  cone.lineTo(4, 20);
  cone.closeSubpath();
  p.drawPath(cone);
  p.setBrush(Qt::NoBrush);
  p.setPen(pen(kLight, 2));
  p.drawArc(QRectF(13, 10, 10, 12), -50 * 16, 100 * 16);
  p.drawArc(QRectF(12, 5, 17, 22), -50 * 16, 100 * 16);
}

// A ring, a thicker handle from its lower right, and a plus sign at (12.5, 12.5), which is the
// ring's centre (4 + 17 / 2).
void magnifier(QPainter& p) {
  p.setBrush(Qt::NoBrush);
  p.setPen(pen(kLight, 3));
  p.drawEllipse(QRectF(4, 4, 17, 17));
  p.setPen(pen(kLight, 4.5));
  p.drawLine(QPointF(19, 19), QPointF(27, 27));
  p.setPen(pen(kLight, 2.5));
  p.drawLine(QPointF(12.5, 8.5), QPointF(12.5, 16.5));
  p.drawLine(QPointF(8.5, 12.5), QPointF(16.5, 12.5));
}

// Closed: a gold shackle from x 9 to 23 whose legs reach y 15, inside the body that starts at 14.
// Open: a grey shackle moved right to x 15 to 29 with only its right leg, so its left side hangs
// free. The keyhole is translucent black in both.
void lock(QPainter& p, bool closed) {
  const QColor color = closed ? kGold : kGrey;
  p.setBrush(Qt::NoBrush);
  p.setPen(pen(color, 3));
  if (closed) {
    p.drawArc(QRectF(9, 4, 14, 16), 0, 180 * 16);
    p.drawLine(QPointF(9, 12), QPointF(9, 15));
    p.drawLine(QPointF(23, 12), QPointF(23, 15));
  } else {
    p.drawArc(QRectF(15, 2, 14, 16), 0, 180 * 16);
    p.drawLine(QPointF(29, 10), QPointF(29, 13));
  }
  p.setPen(Qt::NoPen);
  p.setBrush(color);
  p.drawRoundedRect(QRectF(6, 14, 20, 14), 2, 2);
  p.setBrush(QColor(0, 0, 0, 120));
  p.drawEllipse(QRectF(14, 18, 4, 4));
  p.drawRect(QRectF(15, 21, 2, 4));
}

// With the frame, a dotted blue border and the light colour; without it, grey and no border. Two
// finger rings with crossing blades.
void scissors(QPainter& p, bool frame) {
  const QColor color = frame ? kLight : kGrey;
  if (frame) {
    QPen dotted(QColor(0x60, 0xa0, 0xe0), 1.5, Qt::DotLine);
    p.setPen(dotted);
    p.setBrush(Qt::NoBrush);
    p.drawRect(QRectF(1.5, 1.5, 29, 29));
  }
  p.setBrush(Qt::NoBrush);
  p.setPen(pen(color, 2.5));
  p.drawEllipse(QRectF(5, 19, 7, 7));
  p.drawEllipse(QRectF(20, 19, 7, 7));
  p.drawLine(QPointF(10.5, 20), QPointF(22, 5));
  p.drawLine(QPointF(21.5, 20), QPointF(10, 5));
}

// Two rounded links overlapping by 4 pixels along x (−13 to 2 and −2 to 13), drawn in a frame
// turned −45° about the centre, so the chain runs diagonally.
void chain(QPainter& p, const QColor& color) {
  p.save();
  p.translate(16, 16);
  p.rotate(-45);
  p.setBrush(Qt::NoBrush);
  p.setPen(pen(color, 3));
  p.drawRoundedRect(QRectF(-13, -5, 15, 10), 5, 5);
  p.drawRoundedRect(QRectF(-2, -5, 15, 10), 5, 5);
  p.restore();
}

// Five holes on each side, 5.2 apart from y 4; the last starts at 24.8 and ends at 27.8, inside
// the strip that ends at 30. Two blue frames sit between the holes.
void filmStrip(QPainter& p) {
  p.setPen(Qt::NoPen);
  p.setBrush(kLight);
  p.drawRect(QRectF(6, 2, 20, 28));
  p.setBrush(Qt::black);
  for (int i = 0; i < 5; ++i) {
    p.drawRect(QRectF(7.5, 4 + i * 5.2, 3, 3));
    p.drawRect(QRectF(21.5, 4 + i * 5.2, 3, 3));
  }
  p.setBrush(QColor(0x50, 0x70, 0xa0));
  p.drawRect(QRectF(12, 4, 8, 11));
  p.drawRect(QRectF(12, 17, 8, 11));
}

// A framed sky with a sun and a closed polygon of hills along the bottom.
void landscape(QPainter& p) {
  p.setPen(pen(kLight, 2));
  p.setBrush(QColor(0x50, 0x80, 0xc0));
  p.drawRect(QRectF(3, 5, 26, 22));
  p.setPen(Qt::NoPen);
  p.setBrush(kGold);
  p.drawEllipse(QRectF(20, 8, 6, 6));
  p.setBrush(QColor(0x50, 0xa0, 0x50));
  QPainterPath hills;
  hills.moveTo(4, 26);
  hills.lineTo(12, 14);
  hills.lineTo(18, 21);
  hills.lineTo(22, 17);
  hills.lineTo(28, 26);
  hills.closeSubpath();
  p.drawPath(hills);
}

// Sixteen segments of π/8 (22.5°) each, alternating between radius 14 (teeth) and 10.5 (gaps).
// Both ends of a segment share one radius, so straight radial steps join them and the teeth come
// out square; segment 0 runs from −11.25° to 11.25°. There are 8 teeth in all.
void gear(QPainter& p) {
  QPainterPath teeth;
  const int count = 8;
  for (int i = 0; i < count * 2; ++i) {
    const double a0 = (i - 0.5) * M_PI / count, a1 = (i + 0.5) * M_PI / count;
    const double r = (i % 2 == 0) ? 14.0 : 10.5;
    const QPointF from(16 + r * std::cos(a0), 16 + r * std::sin(a0));
    const QPointF to(16 + r * std::cos(a1), 16 + r * std::sin(a1));
    if (i == 0)
      teeth.moveTo(from);
    else
      teeth.lineTo(from);
    teeth.lineTo(to);
  }
  teeth.closeSubpath();
  QPainterPath hole;
  hole.addEllipse(QPointF(16, 16), 4.5, 4.5);
  p.setPen(Qt::NoPen);
  p.setBrush(kLight);
  // Subtracting the hole of radius 4.5 leaves the middle transparent rather than painted over.
  p.drawPath(teeth.subtracted(hole));
}

// Eight points, alternating between the full radius and 0.28 of it, clockwise from the top (x uses
// sin, y uses −cos), giving four tips; with a radius of 11 the inner points lie 3.08 from the
// centre. The caller sets the pen and brush.
void star(QPainter& p, QPointF centre, double radius) {
  QPainterPath path;
  for (int i = 0; i < 8; ++i) {
    const double a = i * M_PI / 4;
    const double r = (i % 2 == 0) ? radius : radius * 0.28;
    const QPointF point(centre.x() + r * std::sin(a), centre.y() - r * std::cos(a));
    if (i == 0)
      path.moveTo(point);
    else
      path.lineTo(point);
  }
  path.closeSubpath();
  p.drawPath(path);
}

// Three four-pointed stars of falling size.
void sparkles(QPainter& p) {
  p.setPen(Qt::NoPen);
  p.setBrush(kGold);
  star(p, QPointF(13, 17), 11);
  star(p, QPointF(25, 7), 5.5);
  star(p, QPointF(25, 26), 4);
}

// A crossbar with a centred stem below it.
void letterT(QPainter& p) {
  p.setPen(Qt::NoPen);
  p.setBrush(kLight);
  p.drawRect(QRectF(5, 4, 22, 5));
  p.drawRect(QRectF(13.5, 4, 5, 24));
}

// Drawn pointing down along y, in a frame turned 45° about the centre: the tip (0, 14) lands near
// (6.1, 25.9), at the lower left.
void eyedropper(QPainter& p) {
  p.save();
  p.translate(16, 16);
  p.rotate(45);
  p.setPen(Qt::NoPen);
  p.setBrush(kLight);
  p.drawRoundedRect(QRectF(-4, -15, 8, 7), 2, 2);  // bulb
  p.drawRect(QRectF(-5, -8.5, 10, 2.5));           // collar
  p.setBrush(QColor(0xa0, 0xc8, 0xf0));
  QPainterPath tube;
  tube.moveTo(-2.5, -6);
  tube.lineTo(2.5, -6);
  tube.lineTo(1, 11);
  tube.lineTo(0, 14);
  tube.lineTo(-1, 11);
  tube.closeSubpath();
  p.drawPath(tube);
  p.restore();
}

// A ring with two hands from the centre, one straight up and one down to the right.
void clockFace(QPainter& p) {
  p.setPen(pen(kLight, 2.5));
  p.setBrush(Qt::NoBrush);
  p.drawEllipse(QRectF(3.5, 3.5, 25, 25));
  p.drawLine(QPointF(16, 16), QPointF(16, 8));
  p.drawLine(QPointF(16, 16), QPointF(22, 19));
}

// Plus composition adds the colour values, so overlaps mix into yellow, cyan and magenta, and
// white where all three meet.
void rgbCircles(QPainter& p) {
  p.setPen(Qt::NoPen);
  p.setCompositionMode(QPainter::CompositionMode_Plus);
  p.setBrush(QColor(0xff, 0, 0, 0xff));
  p.drawEllipse(QRectF(3, 3, 17, 17));
  p.setBrush(QColor(0, 0xff, 0, 0xff));
  p.drawEllipse(QRectF(12, 3, 17, 17));
  p.setBrush(QColor(0, 0, 0xff, 0xff));
  p.drawEllipse(QRectF(7.5, 12, 17, 17));
}

// The program's own icon: layered timeline bars.
void programIcon(QPainter& p) {
  // A dark rounded tile with three coloured bars and a red vertical line across them.
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(0x20, 0x24, 0x2c));
  p.drawRoundedRect(QRectF(1, 1, 30, 30), 5, 5);
  p.setBrush(QColor(0x4a, 0x6f, 0xa5));
  p.drawRoundedRect(QRectF(4, 6, 16, 5), 1.5, 1.5);
  p.setBrush(QColor(0x4f, 0x8a, 0x6a));
  p.drawRoundedRect(QRectF(10, 13.5, 18, 5), 1.5, 1.5);
  p.setBrush(QColor(0xa5, 0x64, 0x4a));
  p.drawRoundedRect(QRectF(6, 21, 14, 5), 1.5, 1.5);
  p.setBrush(QColor(0xff, 0x50, 0x50));
  p.drawRect(QRectF(22, 4, 1.5, 24));
}

}  // namespace

// Exits with 2 on a wrong argument count and 1 when a write fails; it stops at the first failure,
// leaving the files written before it.
int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <output folder>\n", argv[0]);
    return 2;
  }
  // Resource id to drawing function; the map is walked in ascending id order.
  const std::map<int, std::function<void(QPainter&)>> pictures = {
      {107, programIcon},
      {133, [](QPainter& p) { arrow(p, true); }},
      {134, [](QPainter& p) { arrow(p, false); }},
      {136, [](QPainter& p) { camera(p, kGreen); }},
      {137, [](QPainter& p) { camera(p, kGrey); }},
      {138, [](QPainter& p) { camera(p, kWhite); }},
      {141, circlingArrows},
      {142, loudspeaker},
      {144, [](QPainter& p) { lock(p, true); }},
      {145, [](QPainter& p) { lock(p, false); }},
      {147, [](QPainter& p) { scissors(p, true); }},
      {148, [](QPainter& p) { scissors(p, false); }},
      {149, magnifier},
      {150, filmStrip},
      {151, landscape},
      {152, [](QPainter& p) { chain(p, kLight); }},
      {153, [](QPainter& p) { chain(p, kGrey); }},
      {154, gear},
      {155, sparkles},
      {156, letterT},
      {157, eyedropper},
      {159, clockFace},
      {160, rgbCircles},
  };
  for (const auto& [id, draw] : pictures) {
    // Each picture gets a fresh transparent canvas, so nothing carries over from the one before.
    QImage image(kSize, kSize, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
      // The painter is scoped to end before the save, so painting is finished when the image is
      // written.
      QPainter painter(&image);
      painter.setRenderHint(QPainter::Antialiasing);
      draw(painter);
    }
    // The folder argument is read in the local 8-bit encoding, and "/<id>.png" is appended to it.
    const QString path = QString::fromLocal8Bit(argv[1]) + QStringLiteral("/%1.png").arg(id);
    if (!image.save(path, "PNG")) {
      std::fprintf(stderr, "cannot write %s\n", path.toLocal8Bit().constData());
      return 1;
    }
  }
  return 0;
}
