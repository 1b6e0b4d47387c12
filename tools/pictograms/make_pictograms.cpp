// Draws the thirty device pictograms of the cabinet plans (grey silhouettes of office equipment on
// white, 64 x 64 JPEG) and the images of the tool bars and buttons (PNG on a transparent ground,
// each under its resource name). Run by hand when a drawing changes; its output is kept in
// resources/plans and resources/images.
//   make_pictograms <pictogram folder> <image folder>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <QtMath>
#include <array>
#include <cmath>
#include <cstdio>
#include <functional>
#include <string_view>

namespace {

// The grey shades of the pictograms: kBody for main shapes, kDark and kLight for details drawn
// over them; kPaper is the white each 64 x 64 image is filled with first.
const QColor kBody(120, 120, 120);
const QColor kDark(80, 80, 80);
const QColor kLight(190, 190, 190);
const QColor kPaper(255, 255, 255);

// Each helper sets the pen and brush it needs, so helpers can be called in any order; shapes drawn
// later cover earlier ones. box fills a rectangle with corner radius r on both axes and no
// outline; r = 0 gives square corners.
void box(QPainter& p, qreal x, qreal y, qreal w, qreal h, const QColor& c, qreal r = 2) {
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    p.drawRoundedRect(QRectF(x, y, w, h), r, r);
}

// Strokes a round-capped segment and leaves the brush as it was, which drawLine does not use.
void line(QPainter& p, qreal x1, qreal y1, qreal x2, qreal y2, const QColor& c, qreal width = 2) {
    p.setPen(QPen(c, width, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(x1, y1), QPointF(x2, y2));
}

// Fills a circle of radius r centred on (x, y), with no outline.
void dot(QPainter& p, qreal x, qreal y, qreal r, const QColor& c) {
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    p.drawEllipse(QPointF(x, y), r, r);
}

// Fills the polygon through the points in the order given, with no outline.
void poly(QPainter& p, std::initializer_list<QPointF> pts, const QColor& c) {
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    p.drawPolygon(QPolygonF(QList<QPointF>(pts)));
}

// Each drawing works in the 64 x 64 pixel space of its image, with y growing downward.
void systemUnit(QPainter& p) {
    box(p, 20, 6, 24, 52, kBody);
    box(p, 24, 12, 16, 3, kLight, 1);
    box(p, 24, 18, 16, 3, kLight, 1);
    dot(p, 32, 46, 3, kLight);
}

void monitor(QPainter& p) {
    box(p, 6, 10, 52, 34, kBody);
    box(p, 10, 14, 44, 26, kLight, 1);
    box(p, 29, 44, 6, 8, kBody, 0);
    box(p, 20, 52, 24, 4, kBody);
}

void laptop(QPainter& p) {
    box(p, 12, 12, 40, 28, kBody);
    box(p, 15, 15, 34, 22, kLight, 1);
    // The trapezoid base, wider at the bottom, is drawn after the screen so it sits just below it.
    poly(p, {{6, 44}, {58, 44}, {62, 52}, {2, 52}}, kBody);
    line(p, 26, 48, 38, 48, kLight, 2);
}

void laserPrinter(QPainter& p) {
    box(p, 8, 22, 48, 26, kBody);
    box(p, 16, 12, 32, 10, kDark, 1);
    box(p, 14, 48, 36, 8, kLight, 1);
    dot(p, 48, 30, 2.5, kLight);
}

void inkjetPrinter(QPainter& p) {
    // Drawn first so the body covers the lower edge of this light trapezoid.
    poly(p, {{18, 8}, {46, 8}, {42, 24}, {22, 24}}, kLight);
    box(p, 6, 24, 52, 18, kBody, 4);
    box(p, 12, 42, 40, 10, kDark, 1);
    line(p, 14, 32, 36, 32, kLight, 2);
}

void scanner(QPainter& p) {
    box(p, 6, 30, 52, 18, kBody, 3);
    poly(p, {{6, 30}, {58, 30}, {52, 16}, {12, 16}}, kDark);
    line(p, 12, 40, 52, 40, kLight, 2);
}

void copier(QPainter& p) {
    box(p, 10, 10, 44, 10, kDark, 1);
    box(p, 10, 20, 44, 36, kBody, 2);
    box(p, 14, 26, 20, 4, kLight, 1);
    box(p, 14, 36, 36, 6, kLight, 1);
    box(p, 14, 46, 36, 6, kLight, 1);
}

void projector(QPainter& p) {
    box(p, 6, 24, 52, 20, kBody, 5);
    // The light dot drawn over the larger dark one leaves a dark ring 4 pixels wide.
    dot(p, 18, 34, 8, kDark);
    dot(p, 18, 34, 4, kLight);
    line(p, 34, 30, 50, 30, kLight, 2);
    box(p, 12, 44, 6, 4, kBody, 0);
    box(p, 46, 44, 6, 4, kBody, 0);
}

void deskPhone(QPainter& p) {
    poly(p, {{10, 54}, {54, 54}, {48, 28}, {16, 28}}, kBody);
    box(p, 6, 16, 52, 10, kDark, 5);
    // A 3 x 3 grid of keys at x 24, 32, 40 and y 35, 41, 47.
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c) {
            dot(p, 24 + c * 8, 35 + r * 6, 2, kLight);
        }
    }
}

void router(QPainter& p) {
    box(p, 6, 36, 52, 14, kBody, 3);
    line(p, 16, 36, 10, 10, kDark, 3);
    line(p, 48, 36, 54, 10, kDark, 3);
    for (int i = 0; i < 4; ++i) {
        dot(p, 16 + i * 8, 43, 2, kLight);
    }
}

void networkSwitch(QPainter& p) {
    box(p, 4, 24, 56, 18, kBody, 2);
    // Six ports 8 pixels apart, from x 8 to x 48, each with a light upper and a dark lower part.
    for (int i = 0; i < 6; ++i) {
        box(p, 8 + i * 8, 28, 6, 5, kLight, 0);
        box(p, 8 + i * 8, 35, 6, 4, kDark, 0);
    }
}

void ups(QPainter& p) {
    box(p, 16, 8, 32, 50, kBody, 3);
    box(p, 22, 14, 20, 10, kLight, 1);
    poly(p, {{34, 30}, {26, 42}, {32, 42}, {28, 52}, {38, 38}, {32, 38}}, kLight);
}

void keyboard(QPainter& p) {
    box(p, 2, 22, 60, 22, kBody, 3);
    for (int r = 0; r < 3; ++r) {
        // Nine columns 6.2 apart, so the last key spans x 54.6 to 59.1 inside the body ending at
        // 62; rows start at y 25, 30.5 and 36.
        for (int c = 0; c < 9; ++c) {
            box(p, 5 + c * 6.2, 25 + r * 5.5, 4.5, 4, kLight, 0.5);
        }
    }
    box(p, 16, 38, 32, 3, kLight, 0.5);
}

void mouse(QPainter& p) {
    p.setPen(Qt::NoPen);
    p.setBrush(kBody);
    // A radius of 12, half the 24-pixel width, turns the top and bottom ends into semicircles.
    p.drawRoundedRect(QRectF(20, 14, 24, 40), 12, 12);
    line(p, 32, 14, 32, 28, kLight, 2);
    line(p, 32, 14, 30, 4, kDark, 2);
}

void serverRack(QPainter& p) {
    box(p, 14, 4, 36, 56, kDark, 2);
    // Five units 8 tall at y 8, 18, 28, 38 and 48, each with a light on its right.
    for (int i = 0; i < 5; ++i) {
        box(p, 17, 8 + i * 10, 30, 8, kBody, 1);
        dot(p, 42, 12 + i * 10, 1.5, kLight);
    }
}

void allInOne(QPainter& p) {
    box(p, 4, 8, 56, 38, kBody, 3);
    box(p, 8, 12, 48, 28, kLight, 1);
    poly(p, {{26, 46}, {38, 46}, {44, 58}, {20, 58}}, kBody);
}

void tablet(QPainter& p) {
    box(p, 14, 6, 36, 52, kBody, 5);
    box(p, 18, 11, 28, 40, kLight, 1);
    dot(p, 32, 54, 2, kLight);
}

void smartphone(QPainter& p) {
    box(p, 22, 6, 20, 52, kBody, 5);
    box(p, 25, 12, 14, 38, kLight, 1);
    line(p, 29, 9, 35, 9, kLight, 1.5);
    dot(p, 32, 54, 2, kLight);
}

void fax(QPainter& p) {
    box(p, 6, 28, 52, 24, kBody, 3);
    poly(p, {{20, 28}, {44, 28}, {40, 10}, {24, 10}}, kLight);
    box(p, 8, 20, 10, 8, kDark, 2);
    for (int i = 0; i < 3; ++i) {
        dot(p, 40 + i * 6, 38, 2, kLight);
        dot(p, 40 + i * 6, 45, 2, kLight);
    }
}

void speakers(QPainter& p) {
    // Two cabinets, at x 6 and x 36.
    for (int s = 0; s < 2; ++s) {
        const qreal x = 6 + s * 30;
        box(p, x, 12, 22, 42, kBody, 3);
        dot(p, x + 11, 22, 4, kLight);
        dot(p, x + 11, 40, 7, kDark);
    }
}

void webcam(QPainter& p) {
    // Concentric circles, largest first, so each smaller one shows on top.
    dot(p, 32, 26, 18, kBody);
    dot(p, 32, 26, 9, kDark);
    dot(p, 32, 26, 4, kLight);
    box(p, 28, 44, 8, 6, kBody, 0);
    box(p, 18, 50, 28, 6, kBody, 2);
}

void headset(QPainter& p) {
    p.setPen(QPen(kBody, 5, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    // Qt counts arc angles in sixteenths of a degree from three o'clock, counter-clockwise, so 0
    // to 180 * 16 strokes the upper half of the circle with no fill.
    p.drawArc(QRectF(12, 8, 40, 40), 0, 180 * 16);
    box(p, 8, 28, 10, 20, kBody, 4);
    box(p, 46, 28, 10, 20, kBody, 4);
    line(p, 14, 48, 26, 56, kDark, 2);
    dot(p, 27, 56, 3, kDark);
}

void externalDrive(QPainter& p) {
    box(p, 10, 12, 44, 34, kBody, 6);
    dot(p, 46, 38, 2.5, kLight);
    line(p, 32, 46, 32, 54, kDark, 3);
    box(p, 26, 54, 12, 6, kDark, 1);
}

void plotter(QPainter& p) {
    box(p, 2, 16, 60, 16, kBody, 3);
    box(p, 6, 32, 4, 22, kDark, 0);
    box(p, 54, 32, 4, 22, kDark, 0);
    box(p, 2, 52, 12, 4, kDark, 1);
    box(p, 50, 52, 12, 4, kDark, 1);
    poly(p, {{12, 32}, {52, 32}, {48, 46}, {16, 46}}, kLight);
}

void projectionScreen(QPainter& p) {
    box(p, 4, 6, 56, 5, kDark, 2);
    box(p, 8, 11, 48, 32, kLight, 0);
    p.setPen(QPen(kBody, 2));
    p.setBrush(Qt::NoBrush);
    p.drawRect(QRectF(8, 11, 48, 32));
    line(p, 32, 43, 32, 56, kBody, 3);
    line(p, 32, 56, 22, 60, kBody, 3);
    line(p, 32, 56, 42, 60, kBody, 3);
}

void panel(QPainter& p) {
    box(p, 2, 12, 60, 36, kBody, 2);
    box(p, 5, 15, 54, 30, kDark, 0);
    line(p, 16, 48, 10, 56, kBody, 3);
    line(p, 48, 48, 54, 56, kBody, 3);
}

void shredder(QPainter& p) {
    box(p, 14, 22, 36, 36, kBody, 2);
    box(p, 10, 16, 44, 8, kDark, 2);
    poly(p, {{20, 16}, {44, 16}, {42, 4}, {22, 4}}, kLight);
    // Five slot lines, at x 20 to 44.
    for (int i = 0; i < 5; ++i) {
        line(p, 20 + i * 6, 30, 20 + i * 6, 52, kLight, 1.5);
    }
}

void nas(QPainter& p) {
    box(p, 14, 10, 36, 46, kBody, 4);
    // Two bays, at x 18 and x 33.
    for (int i = 0; i < 2; ++i) {
        box(p, 18 + i * 15, 16, 12, 30, kDark, 1);
        dot(p, 24 + i * 15, 42, 1.5, kLight);
    }
    dot(p, 32, 51, 2, kLight);
}

void accessPoint(QPainter& p) {
    p.setPen(Qt::NoPen);
    p.setBrush(kBody);
    p.drawEllipse(QRectF(8, 38, 48, 16));
    p.setBrush(Qt::NoBrush);
    // Three upper quarter arcs around (32, 32), radii 8, 15 and 22, each spanning 45 to 135
    // degrees.
    for (int i = 0; i < 3; ++i) {
        const qreal r = 8 + i * 7;
        p.setPen(QPen(kDark, 3, Qt::SolidLine, Qt::RoundCap));
        p.drawArc(QRectF(32 - r, 32 - r, 2 * r, 2 * r), 45 * 16, 90 * 16);
    }
    dot(p, 32, 34, 3, kDark);
}

void desktopCase(QPainter& p) {
    box(p, 14, 6, 36, 24, kBody, 2);
    box(p, 17, 9, 30, 18, kLight, 1);
    box(p, 6, 36, 52, 18, kBody, 2);
    box(p, 10, 41, 20, 3, kLight, 1);
    dot(p, 50, 45, 2.5, kLight);
    box(p, 28, 30, 8, 6, kBody, 0);
}

using Drawing = std::function<void(QPainter&)>;

// The position in this array sets the file number: entry i is saved as PICT(i + 1).jpg, so
// systemUnit becomes PICT1.jpg and desktopCase PICT30.jpg, and reordering entries renames the
// files.
const std::array<Drawing, 30> kDrawings = {
    systemUnit,  monitor,       laptop,  laserPrinter,     inkjetPrinter, scanner,  copier,
    projector,   deskPhone,     router,  networkSwitch,    ups,           keyboard, mouse,
    serverRack,  allInOne,      tablet,  smartphone,       fax,           speakers, webcam,
    headset,     externalDrive, plotter, projectionScreen, panel,         shredder, nas,
    accessPoint, desktopCase};

// The tool bar and button images: a sheet, a screen or a sign in the grey of the pictograms, with
// one colour for what the button does (green adds or puts in, red takes away, blue looks).
namespace tool {

// kEdge outlines shapes, kSheet fills sheets and windows, kScreen fills monitor screens; green,
// red and blue mark the action, and kGold fills the pencil and the star.
const QColor kEdge(70, 70, 70);
const QColor kSheet(250, 250, 250);
const QColor kScreen(150, 190, 230);
const QColor kGreen(30, 150, 50);
const QColor kRed(200, 40, 40);
const QColor kBlue(40, 90, 180);
const QColor kGold(255, 190, 0);

// Sets a round-capped, round-joined stroke and turns filling off, so anything drawn after it that
// needs a fill must set a brush again.
void pen(QPainter& p, const QColor& c, qreal width) {
    p.setPen(QPen(c, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
}

// A sheet with a folded corner, its text lines when asked.
void sheet(QPainter& p, qreal x, qreal y, qreal w, qreal h, bool lines) {
    // The fold is a third of the width; for the 14 x 19 sheet at (3, 2) it is about 4.67, and text
    // lines then start at y 8.67 and step by 2.5 while below 19.5, giving five lines.
    const qreal fold = w / 3;
    p.setPen(QPen(kEdge, 1));
    p.setBrush(kSheet);
    p.drawPolygon(QPolygonF(
        QList<QPointF>{{x, y}, {x + w - fold, y}, {x + w, y + fold}, {x + w, y + h}, {x, y + h}}));
    // Outlines the folded corner over the sheet's polygon, which has that corner cut off.
    p.drawPolyline(
        QPolygonF(QList<QPointF>{{x + w - fold, y}, {x + w - fold, y + fold}, {x + w, y + fold}}));
    if (lines) {
        pen(p, QColor(120, 120, 120), 1);
        for (qreal ly = y + fold + 2; ly < y + h - 1.5; ly += 2.5) {
            p.drawLine(QPointF(x + 2, ly), QPointF(x + w - 2, ly));
        }
    }
}

// A plus of half-length r, stroked 2.5 wide.
void plus(QPainter& p, qreal cx, qreal cy, qreal r, const QColor& c) {
    pen(p, c, 2.5);
    p.drawLine(QPointF(cx - r, cy), QPointF(cx + r, cy));
    p.drawLine(QPointF(cx, cy - r), QPointF(cx, cy + r));
}

// The two diagonals of a square of half-side r centred on (cx, cy).
void cross(QPainter& p, qreal cx, qreal cy, qreal r, const QColor& c, qreal width) {
    pen(p, c, width);
    p.drawLine(QPointF(cx - r, cy - r), QPointF(cx + r, cy + r));
    p.drawLine(QPointF(cx - r, cy + r), QPointF(cx + r, cy - r));
}

// A tick in an s x s box; for OK16, s = 12 at (2, 3) gives the points (2, 9.6), (6.56, 15) and
// (14, 3).
void tick(QPainter& p, qreal x, qreal y, qreal s, const QColor& c, qreal width) {
    pen(p, c, width);
    p.drawPolyline(QPolygonF(QList<QPointF>{{x, y + s * 0.55}, {x + s * 0.38, y + s}, {x + s, y}}));
}

// An arrow pointing down, its tip at (cx, bottom).
void arrowDown(QPainter& p, qreal cx, qreal top, qreal bottom, qreal half, const QColor& c) {
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    // The head starts 1.2 half-widths above the tip and the shaft is 0.9 half-widths wide; for
    // COMPB (cx 15, top 4, bottom 15, half 4) the neck is at y 10.2, the shaft spans x 13.2 to
    // 16.8 and the head x 11 to 19.
    const qreal neck = bottom - half * 1.2;
    p.drawPolygon(QPolygonF(QList<QPointF>{{cx - half * 0.45, top},
                                           {cx + half * 0.45, top},
                                           {cx + half * 0.45, neck},
                                           {cx + half, neck},
                                           {cx, bottom},
                                           {cx - half, neck},
                                           {cx - half * 0.45, neck}}));
}

// A pale lens of radius r with a handle from 0.75r to 1.9r along the down-right diagonal, stroked
// 0.6r wide.
void magnifier(QPainter& p, qreal cx, qreal cy, qreal r) {
    p.setPen(QPen(kEdge, 1.5));
    p.setBrush(QColor(220, 235, 250));
    p.drawEllipse(QPointF(cx, cy), r, r);
    pen(p, kEdge, r * 0.6);
    p.drawLine(QPointF(cx + r * 0.75, cy + r * 0.75), QPointF(cx + r * 1.9, cy + r * 1.9));
}

// A monitor on its stand.
void monitor(QPainter& p, qreal x, qreal y, qreal w, qreal h) {
    // The screen is inset 2 on each side; below the frame come a 3-wide neck 2.5 tall and a
    // 10-wide base 2 tall, so the drawing reaches y + h + 4.5, which for COMP (y 3, h 14) is 21.5,
    // inside the 24-pixel image.
    p.setPen(QPen(kEdge, 1));
    p.setBrush(QColor(110, 110, 110));
    p.drawRoundedRect(QRectF(x, y, w, h), 1.5, 1.5);
    p.setPen(Qt::NoPen);
    p.setBrush(kScreen);
    p.drawRect(QRectF(x + 2, y + 2, w - 4, h - 4));
    p.setBrush(QColor(110, 110, 110));
    p.drawRect(QRectF(x + w / 2 - 1.5, y + h, 3, 2.5));
    p.drawRoundedRect(QRectF(x + w / 2 - 5, y + h + 2.5, 10, 2), 1, 1);
}

// A program's window: a title strip over a white area.
void appWindow(QPainter& p, qreal x, qreal y, qreal w, qreal h) {
    // The 3-tall blue title strip starts half a pixel inside the outlined window.
    p.setPen(QPen(kEdge, 1));
    p.setBrush(kSheet);
    p.drawRect(QRectF(x, y, w, h));
    p.setPen(Qt::NoPen);
    p.setBrush(kBlue);
    p.drawRect(QRectF(x + 0.5, y + 0.5, w - 0.5, 3));
}

void cylinder(QPainter& p, qreal x, qreal y, qreal w, qreal h) {
    // e, a fifth of the height, is the height of the top and base ellipses; for COMPB's h = 12 it
    // is 2.4. The path runs down the left side, round the lower half of the base ellipse, up the
    // right side and back along the lower half of the top ellipse; the full top ellipse is then
    // drawn lighter as the lid.
    const qreal e = h / 5;
    p.setPen(QPen(kEdge, 1));
    p.setBrush(QColor(200, 200, 200));
    QPainterPath body;
    body.moveTo(x, y + e / 2);
    body.lineTo(x, y + h - e / 2);
    body.arcTo(QRectF(x, y + h - e, w, e), 180, 180);
    body.lineTo(x + w, y + e / 2);
    body.arcTo(QRectF(x, y, w, e), 0, -180);
    p.drawPath(body);
    p.setBrush(QColor(230, 230, 230));
    p.drawEllipse(QRectF(x, y, w, e));
}

void comp(QPainter& p) {
    monitor(p, 2, 3, 20, 14);
}

void find(QPainter& p) {
    monitor(p, 1, 2, 18, 13);
    magnifier(p, 14, 13, 4.5);
}

// Drawing order puts the monitor over the cylinder and the green arrow over both.
void compb(QPainter& p) {
    cylinder(p, 8, 11, 14, 12);
    monitor(p, 1, 1, 13, 9);
    arrowDown(p, 15, 4, 15, 4, kGreen);
}

void del(QPainter& p) {
    cross(p, 12, 12, 7, kRed, 4);
}

// The second sheet, drawn later and offset by (6, 5), covers part of the first.
void copy(QPainter& p) {
    sheet(p, 3, 2, 12, 15, true);
    sheet(p, 9, 7, 12, 15, true);
}

void filt(QPainter& p) {
    p.setPen(QPen(kEdge, 1));
    p.setBrush(kBlue);
    // A funnel whose wide top edge narrows to a spout running from y 12 to y 22.
    p.drawPolygon(
        QPolygonF(QList<QPointF>{{2, 3}, {22, 3}, {14, 12}, {14, 20}, {10, 22}, {10, 12}}));
}

void docadd(QPainter& p) {
    sheet(p, 3, 2, 14, 19, true);
    plus(p, 17, 17, 4.5, kGreen);
}

void docedit(QPainter& p) {
    sheet(p, 3, 2, 14, 19, true);
    // A pencil across the sheet, its point at the lower left.
    p.setPen(QPen(kEdge, 1));
    p.setBrush(kGold);
    // The gold body ends at the edge (9, 17)-(12, 20), where the dark triangle continues it to the
    // point at (7.5, 21.5).
    p.drawPolygon(QPolygonF(QList<QPointF>{{20, 6}, {23, 9}, {12, 20}, {9, 17}}));
    p.setBrush(QColor(60, 60, 60));
    p.drawPolygon(QPolygonF(QList<QPointF>{{9, 17}, {12, 20}, {7.5, 21.5}}));
}

void docdel(QPainter& p) {
    sheet(p, 3, 2, 14, 19, true);
    cross(p, 17, 17, 4, kRed, 2.5);
}

void text(QPainter& p) {
    sheet(p, 4, 1, 16, 22, true);
}

void appS(QPainter& p) {
    appWindow(p, 0.5, 1.5, 12, 10);
    magnifier(p, 10, 10, 3);
}

void appD(QPainter& p) {
    appWindow(p, 0.5, 1.5, 11, 10);
    arrowDown(p, 12, 5, 15.5, 3.5, kGreen);
}

void doc16(QPainter& p) {
    sheet(p, 2.5, 0.5, 11, 15, true);
}

void save16(QPainter& p) {
    p.setPen(QPen(kEdge, 1));
    p.setBrush(kBlue);
    // The corner from (12.5, 1.5) to (14.5, 3.5) is cut off; a white rectangle with a dark one
    // inside sits at the top, a light grey one at the bottom.
    p.drawPolygon(
        QPolygonF(QList<QPointF>{{1.5, 1.5}, {12.5, 1.5}, {14.5, 3.5}, {14.5, 14.5}, {1.5, 14.5}}));
    p.setPen(Qt::NoPen);
    p.setBrush(kSheet);
    p.drawRect(QRectF(4, 2, 8, 5));
    p.setBrush(QColor(60, 60, 60));
    p.drawRect(QRectF(9, 3, 2, 3));
    p.setBrush(QColor(220, 220, 220));
    p.drawRect(QRectF(4, 9, 8, 5));
}

void exit16(QPainter& p) {
    // An open door and the way out.
    p.setPen(QPen(kEdge, 1));
    p.setBrush(QColor(170, 120, 70));
    p.drawRect(QRectF(1.5, 1.5, 8, 13));
    p.setBrush(QColor(60, 60, 60));
    p.drawRect(QRectF(3.5, 3.5, 4, 9));
    // A red line with an arrowhead at (14, 8), leading away from the door.
    pen(p, kRed, 2);
    p.drawLine(QPointF(6, 8), QPointF(14, 8));
    p.drawPolyline(QPolygonF(QList<QPointF>{{11, 5}, {14, 8}, {11, 11}}));
}

void ok16(QPainter& p) {
    tick(p, 2, 3, 12, kGreen, 3);
}

void no16(QPainter& p) {
    cross(p, 8, 8, 5, kRed, 3);
}

// Draws nothing, so NU16.png stays fully transparent.
void nu16(QPainter&) {}

void st16(QPainter& p) {
    QPainterPath star;
    // Ten points alternate between outer radius 7.5 and inner 3.2, 36 degrees apart, starting
    // straight up: point 0 is (8, 1), the top tip of a five-pointed star centred on (8, 8.5).
    for (int i = 0; i < 10; ++i) {
        const double r = i % 2 == 0 ? 7.5 : 3.2;
        const double a = -M_PI / 2 + i * M_PI / 5;
        const QPointF pt(8 + r * std::cos(a), 8.5 + r * std::sin(a));
        i == 0 ? star.moveTo(pt) : star.lineTo(pt);
    }
    star.closeSubpath();
    p.setPen(QPen(QColor(160, 90, 0), 1));
    p.setBrush(kGold);
    p.drawPath(star);
}

// One tool image: its resource name, which also names the PNG file, its side in pixels and the
// function that draws it.
struct Image {
    const char* name;
    int size;
    void (*draw)(QPainter&);
};

// Saved in this order; a failed save stops the run, leaving the files already written in place.
const Image kImages[] = {
    {"COMP", 24, comp},     {"FIND", 24, find},       {"COMPB", 24, compb},
    {"DEL", 24, del},       {"COPY", 24, copy},       {"FILT", 24, filt},
    {"DOCADD", 24, docadd}, {"DOCEDIT", 24, docedit}, {"DOCDEL", 24, docdel},
    {"TEXT", 24, text},     {"APP_S", 16, appS},      {"APP_D", 16, appD},
    {"DOC16", 16, doc16},   {"SAVE16", 16, save16},   {"EXIT16", 16, exit16},
    {"OK16", 16, ok16},     {"NO16", 16, no16},       {"NU16", 16, nu16},
    {"ST16", 16, st16},
};

}  // namespace tool

}  // namespace

int main(int argc, char** argv) {
    // The application object is created before the argument check and lives for the whole run,
    // around every painter and save.
    QGuiApplication app(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: make_pictograms <pictogram folder> <image folder>\n");
        return 2;
    }
    const auto save = [](const QImage& image, const QString& file, const char* format) {
        // JPEG is saved at quality 95, other formats at Qt's default (-1); the format is compared
        // by content through string_view, not by pointer.
        if (image.save(file, format, format == std::string_view("JPG") ? 95 : -1)) {
            return true;
        }
        std::fprintf(stderr, "cannot write %s\n", file.toLocal8Bit().constData());
        return false;
    };
    const QString pictograms = QString::fromLocal8Bit(argv[1]);
    for (size_t i = 0; i < kDrawings.size(); ++i) {
        // RGB32 has no alpha, so each pictogram gets a solid white ground before drawing.
        QImage image(64, 64, QImage::Format_RGB32);
        image.fill(kPaper);
        QPainter p(&image);
        // Antialiasing smooths the curves and the fractional coordinates the drawings use.
        p.setRenderHint(QPainter::Antialiasing);
        kDrawings[i](p);
        // The painter is ended before saving so all drawing is finished in the image.
        p.end();
        if (!save(image, pictograms + QStringLiteral("/PICT%1.jpg").arg(i + 1), "JPG")) {
            return 1;
        }
    }
    const QString images = QString::fromLocal8Bit(argv[2]);
    for (const tool::Image& t : tool::kImages) {
        // ARGB32 filled with transparent keeps every pixel a drawing leaves untouched see-through.
        QImage image(t.size, t.size, QImage::Format_ARGB32);
        image.fill(Qt::transparent);
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        t.draw(p);
        p.end();
        // Each image is written as <image folder>/<name>.png, for example COMP.png.
        if (!save(image, images + QLatin1Char('/') + QLatin1String(t.name) + ".png", "PNG")) {
            return 1;
        }
    }
    return 0;
}
