// Draws the thirty device pictograms of the cabinet plans: grey silhouettes of office equipment on
// white, 64 x 64 JPEG. Run by hand when a drawing changes; its output is kept in resources/plans.
//   make_pictograms <output folder>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <array>
#include <cstdio>
#include <functional>

namespace {

const QColor kBody(120, 120, 120);
const QColor kDark(80, 80, 80);
const QColor kLight(190, 190, 190);
const QColor kPaper(255, 255, 255);

void box(QPainter& p, qreal x, qreal y, qreal w, qreal h, const QColor& c, qreal r = 2) {
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    p.drawRoundedRect(QRectF(x, y, w, h), r, r);
}

void line(QPainter& p, qreal x1, qreal y1, qreal x2, qreal y2, const QColor& c, qreal width = 2) {
    p.setPen(QPen(c, width, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(x1, y1), QPointF(x2, y2));
}

void dot(QPainter& p, qreal x, qreal y, qreal r, const QColor& c) {
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    p.drawEllipse(QPointF(x, y), r, r);
}

void poly(QPainter& p, std::initializer_list<QPointF> pts, const QColor& c) {
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    p.drawPolygon(QPolygonF(QList<QPointF>(pts)));
}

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
    dot(p, 18, 34, 8, kDark);
    dot(p, 18, 34, 4, kLight);
    line(p, 34, 30, 50, 30, kLight, 2);
    box(p, 12, 44, 6, 4, kBody, 0);
    box(p, 46, 44, 6, 4, kBody, 0);
}

void deskPhone(QPainter& p) {
    poly(p, {{10, 54}, {54, 54}, {48, 28}, {16, 28}}, kBody);
    box(p, 6, 16, 52, 10, kDark, 5);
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
        for (int c = 0; c < 9; ++c) {
            box(p, 5 + c * 6.2, 25 + r * 5.5, 4.5, 4, kLight, 0.5);
        }
    }
    box(p, 16, 38, 32, 3, kLight, 0.5);
}

void mouse(QPainter& p) {
    p.setPen(Qt::NoPen);
    p.setBrush(kBody);
    p.drawRoundedRect(QRectF(20, 14, 24, 40), 12, 12);
    line(p, 32, 14, 32, 28, kLight, 2);
    line(p, 32, 14, 30, 4, kDark, 2);
}

void serverRack(QPainter& p) {
    box(p, 14, 4, 36, 56, kDark, 2);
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
    for (int s = 0; s < 2; ++s) {
        const qreal x = 6 + s * 30;
        box(p, x, 12, 22, 42, kBody, 3);
        dot(p, x + 11, 22, 4, kLight);
        dot(p, x + 11, 40, 7, kDark);
    }
}

void webcam(QPainter& p) {
    dot(p, 32, 26, 18, kBody);
    dot(p, 32, 26, 9, kDark);
    dot(p, 32, 26, 4, kLight);
    box(p, 28, 44, 8, 6, kBody, 0);
    box(p, 18, 50, 28, 6, kBody, 2);
}

void headset(QPainter& p) {
    p.setPen(QPen(kBody, 5, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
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
    for (int i = 0; i < 5; ++i) {
        line(p, 20 + i * 6, 30, 20 + i * 6, 52, kLight, 1.5);
    }
}

void nas(QPainter& p) {
    box(p, 14, 10, 36, 46, kBody, 4);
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

const std::array<Drawing, 30> kDrawings = {
    systemUnit,  monitor,       laptop,  laserPrinter,     inkjetPrinter, scanner,  copier,
    projector,   deskPhone,     router,  networkSwitch,    ups,           keyboard, mouse,
    serverRack,  allInOne,      tablet,  smartphone,       fax,           speakers, webcam,
    headset,     externalDrive, plotter, projectionScreen, panel,         shredder, nas,
    accessPoint, desktopCase};

}  // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_pictograms <output folder>\n");
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]);
    for (size_t i = 0; i < kDrawings.size(); ++i) {
        QImage image(64, 64, QImage::Format_RGB32);
        image.fill(kPaper);
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        kDrawings[i](p);
        p.end();
        const QString file = folder + QStringLiteral("/PICT%1.jpg").arg(i + 1);
        if (!image.save(file, "JPG", 95)) {
            std::fprintf(stderr, "cannot write %s\n", file.toLocal8Bit().constData());
            return 1;
        }
    }
    return 0;
}
