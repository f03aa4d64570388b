// Draws the program's pictures into the given folder: face.ico (the windows' icon),
// shipping.ico (the main window's background tile) and buvet.jpg (the title window's view
// of the resort).
#include <QColor>
#include <QDir>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <cmath>
#include <cstdio>

namespace {

// The background tile and the title picture are drawn at twice the size they are shown at,
// so that a screen of device pixel ratio 2 shows each of their pixels as it is.
constexpr int kDetail = 2;

// A sanatorium block: a white front with rows of windows and a red roof.
void drawBuilding(QPainter &p, const QRectF &front, int floors, int columns)
{
    // The painter is left without a pen and with the window colour as its brush, so callers must
    // set their own before they draw on.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xb2, 0x3a, 0x2e));
    QPainterPath roof;
    // The eaves stick out by 6% of the width on each side and the ridge rises 22% of the height
    // above the front, so the caller has to leave that much room around `front`.
    roof.moveTo(front.left() - front.width() * 0.06, front.top());
    roof.lineTo(front.center().x(), front.top() - front.height() * 0.22);
    roof.lineTo(front.right() + front.width() * 0.06, front.top());
    roof.closeSubpath();
    p.drawPath(roof);
    p.setBrush(QColor(0xfb, 0xf7, 0xee));
    p.drawRect(front);
    const qreal cellW = front.width() / columns;
    // The extra 0.4 of a storey leaves a plain strip at the foot of the wall. With a height of 28
    // and 3 floors a cell is about 8.2 high, and the strip about 3.3.
    const qreal cellH = front.height() / (floors + 0.4);
    p.setBrush(QColor(0x3f, 0x6e, 0x9a));
    for (int f = 0; f < floors; ++f)
        for (int c = 0; c < columns; ++c)
            p.drawRect(QRectF(front.left() + c * cellW + cellW * 0.25, front.top() + f * cellH + cellH * 0.3,
                              cellW * 0.5, cellH * 0.5));
}

QImage face()
{
    QImage image(64, 64, QImage::Format_ARGB32);
    // A new QImage holds undefined pixels, and the corners outside the rounded square are never
    // painted, so they must be cleared first.
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient sea(0, 0, 0, 64);
    sea.setColorAt(0, QColor(0x4f, 0xa3, 0xd8));
    sea.setColorAt(1, QColor(0x1d, 0x5f, 0x8f));
    p.setPen(Qt::NoPen);
    p.setBrush(sea);
    p.drawRoundedRect(QRectF(2, 2, 60, 60), 12, 12);
    p.setBrush(QColor(0xff, 0xd2, 0x4a));
    p.drawEllipse(QRectF(40, 8, 14, 14));
    drawBuilding(p, QRectF(12, 26, 40, 28), 3, 4);
    return image;
}

// A calm, seamless tile: pale sea-blue with soft swells, four to a tile.
QImage shipping()
{
    constexpr int size = 128;
    QImage image(size * kDetail, size * kDetail, QImage::Format_RGB32);
    image.fill(QColor(0xdc, 0xe9, 0xf0));
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // From here on coordinates are in shown units: 128 of them cover the 256 pixels of the image.
    p.scale(kDetail, kDetail);
    p.setPen(QPen(QColor(0xcc, 0xdf, 0xe9), 2.5, Qt::SolidLine, Qt::RoundCap));
    for (int row = 0; row < 4; ++row) {
        // The baselines are 16, 48, 80 and 112. The step from the last one to the first of the
        // tile below is again 32, and a swing of 4 keeps the strokes clear of the upper and lower
        // edges.
        const qreal base = row * 32 + 16;
        // Odd rows move by 32, half of the 64-unit wavelength, so their crests stand over the
        // troughs of even rows. With four rows the alternation carries on into the next tile.
        const qreal shift = (row % 2) * size / 4.0;
        QPainterPath wave;
        // The line runs 8 units past both sides so that its round ends fall outside the image. Two
        // whole waves fit into 128 units, which makes the left and right edges meet.
        for (int x = -8; x <= size + 8; x += 2) {
            const qreal y = base + 4 * std::sin((x + shift) * 2 * M_PI / (size / 2.0));
            if (x == -8)
                wave.moveTo(x, y);
            else
                wave.lineTo(x, y);
        }
        p.drawPath(wave);
    }
    return image;
}

QImage buvet()
{
    constexpr int w = 640, h = 400;
    constexpr qreal horizon = 230;
    // The image is not filled beforehand, so the layers must cover it all: the sky down to 230,
    // the sea down to 320, and the shore, whose upper edge stays above 320, down to the bottom.
    // They are painted from back to front.
    QImage image(w * kDetail, h * kDetail, QImage::Format_RGB32);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(kDetail, kDetail);

    QLinearGradient sky(0, 0, 0, horizon);
    sky.setColorAt(0, QColor(0x6c, 0xa9, 0xdc));
    sky.setColorAt(1, QColor(0xf6, 0xdc, 0xb4));
    p.fillRect(QRectF(0, 0, w, horizon), sky);

    QRadialGradient sun(470, 120, 60);
    sun.setColorAt(0, QColor(0xff, 0xf4, 0xc8));
    sun.setColorAt(0.5, QColor(0xff, 0xe0, 0x8a));
    // The last stop repeats the colour with zero alpha, so the glow fades into the sky without a
    // change of hue. The circle's radius equals the gradient's.
    sun.setColorAt(1, QColor(0xff, 0xe0, 0x8a, 0));
    p.setPen(Qt::NoPen);
    p.setBrush(sun);
    p.drawEllipse(QPointF(470, 120), 60, 60);

    // Mountains behind the bay.
    QPainterPath far;
    far.moveTo(0, horizon);
    far.cubicTo(80, 120, 160, 150, 230, 170);
    far.cubicTo(300, 110, 380, 140, 420, 180);
    far.cubicTo(520, 150, 600, 160, 640, 175);
    far.lineTo(640, horizon);
    far.closeSubpath();
    p.setBrush(QColor(0x7d, 0x95, 0xb0));
    p.drawPath(far);
    QPainterPath near;
    near.moveTo(0, horizon);
    near.cubicTo(60, 175, 130, 185, 200, horizon);
    near.closeSubpath();
    p.setBrush(QColor(0x4e, 0x7a, 0x5c));
    p.drawPath(near);

    QLinearGradient sea(0, horizon, 0, 320);
    sea.setColorAt(0, QColor(0x3d, 0x86, 0xb8));
    sea.setColorAt(1, QColor(0x1f, 0x5a, 0x86));
    p.fillRect(QRectF(0, horizon, w, 90), sea);
    p.setPen(QPen(QColor(0xff, 0xec, 0xb0, 170), 2, Qt::SolidLine, Qt::RoundCap));
    // The sun's reflection: nine strokes centred under it at x = 470, from y = 238 with half-width
    // 8 to y = 310 with half-width 40, widening towards the viewer.
    for (int i = 0; i < 9; ++i) {
        const qreal y = horizon + 8 + i * 9;
        const qreal half = 8 + i * 4;
        p.drawLine(QPointF(470 - half, y), QPointF(470 + half, y));
    }

    // The shore, the promenade and the sanatorium on it.
    QPainterPath shore;
    shore.moveTo(0, 300);
    shore.cubicTo(200, 285, 420, 320, 640, 295);
    shore.lineTo(640, h);
    shore.lineTo(0, h);
    shore.closeSubpath();
    // The pen of the reflection is still set and would outline the shore.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xe8, 0xd3, 0xa2));
    p.drawPath(shore);
    p.setBrush(QColor(0x6a, 0x9a, 0x52));
    p.drawRect(QRectF(0, 340, w, 60));
    p.setBrush(QColor(0xd9, 0xcf, 0xbf));
    // Drawn after the grass, whose top two units it covers, so no gap shows between them.
    p.drawRect(QRectF(0, 332, w, 10));

    // Both fronts end at y = 332 (190 + 142 and 240 + 92), the promenade's upper edge; a change of
    // top or height has to keep that sum.
    drawBuilding(p, QRectF(250, 190, 220, 142), 5, 9);
    drawBuilding(p, QRectF(470, 240, 120, 92), 3, 4);

    // Cypresses and palms along the promenade.
    for (qreal x : {40.0, 110.0, 200.0, 610.0}) {
        p.setBrush(QColor(0x2f, 0x5d, 0x3a));
        p.drawEllipse(QRectF(x - 11, 250, 22, 92));
    }
    for (qreal x : {160.0, 232.0}) {
        p.setPen(QPen(QColor(0x7a, 0x5a, 0x3c), 5, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(x, 340), QPointF(x + 6, 262));
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0x3d, 0x7a, 0x3a));
        for (int leaf = 0; leaf < 6; ++leaf) {
            // Each leaf is an ellipse that starts at the trunk's top and is turned about it, at
            // 15, 75 and so on to 315 degrees. Without save and restore the shifts and turns would
            // add up from leaf to leaf.
            p.save();
            p.translate(x + 6, 262);
            p.rotate(leaf * 60 + 15);
            p.drawEllipse(QRectF(0, -5, 34, 10));
            p.restore();
        }
    }

    QFont font(QStringLiteral("DejaVu Sans"), 30, QFont::Bold);
    p.setFont(font);
    // The translucent dark copy, 2 units right and down, goes first so that the white text lies
    // over its own shadow.
    p.setPen(QColor(0, 0, 0, 90));
    p.drawText(QRectF(2, 22, w, 60), Qt::AlignHCenter, QStringLiteral("СТЕВАРА"));
    p.setPen(QColor(0xff, 0xff, 0xff));
    p.drawText(QRectF(0, 20, w, 60), Qt::AlignHCenter, QStringLiteral("СТЕВАРА"));
    return image;
}

bool save(const QImage &image, const QDir &folder, const char *name, const char *format)
{
    const QString path = folder.filePath(QString::fromLatin1(name));
    if (image.save(path, format, 92))
        return true;
    std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
    return false;
}

} // namespace

int main(int argc, char *argv[])
{
    // Has to be set before the application object is built, as its constructor loads the platform
    // plugin.
    qputenv("QT_QPA_PLATFORM", "offscreen"); // no display is needed to paint into images
    QGuiApplication app(argc, argv);
    // Checked after the constructor, which removes Qt's own options from argc and argv.
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s folder\n", argv[0]);
        return 2;
    }
    const QDir folder(QString::fromLocal8Bit(argv[1]));
    // The chain stops at the first failure, so later pictures are then neither drawn nor written.
    // The exit code is 1 for that and 2 for wrong usage.
    const bool ok = save(face(), folder, "face.ico", "ICO") && save(shipping(), folder, "shipping.ico", "ICO") &&
                    save(buvet(), folder, "buvet.jpg", "JPG");
    return ok ? 0 : 1;
}
