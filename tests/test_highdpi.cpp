// The chessboard grid, its headers and a floor plan on a screen of device pixel ratio 2
// (offscreen, QT_SCALE_FACTOR=2), also zoomed: every edge falls on whole device pixels, so
// a cell, a grid line and a bed's border show in their own colours, never blended. The
// program's pictures (the title window's view, the main window's background tile) show
// each of their pixels as it is. (The test runs beside the pictures, as the program does.)
#include "app/mainwindow.h"
#include "core/chessboard.h"
#include "core/programfile.h"
#include "widgets/windowarea.h"
#include "windows/mainform.h"
#include "widgets/mygrid.h"
#include "widgets/mystatecont.h"

#include <QApplication>
#include <QMdiArea>
#include <QtTest>

using namespace roomstate;

class HighDpiTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void gridIsSharp_data();
    void gridIsSharp();
    void planIsSharp_data();
    void planIsSharp();
    void headerTextIsDrawnAtTheScreensResolution();
    void titlePictureShowsEveryPixel();
    void backgroundTileShowsEveryPixel();

private:
    ChessTable m_table;
};

namespace {
const QColor kGreen(0, 255, 0), kRed(255, 0, 0), kLine(160, 160, 160), kBlack(0, 0, 0);

// The widget as painted at the screen's ratio.
QImage painted(QWidget &w)
{
    const QPixmap shot = w.grab();
    return shot.toImage();
}
} // namespace

void HighDpiTest::initTestCase()
{
    QCOMPARE(qApp->devicePixelRatio(), 2.0);
    QVector<QDate> days;
    for (int d = 1; d <= 10; ++d)
        days << QDate(2016, 3, d);
    m_table.build(days, {{QStringLiteral("101"), 2}, {QStringLiteral("102"), 1}});
    m_table.fill(QStringLiteral("102"), QDate(2016, 3, 2), QStringLiteral("  1  0"));
}

void HighDpiTest::gridIsSharp_data()
{
    QTest::addColumn<double>("zoom");
    QTest::newRow("100 %") << 1.0;
    QTest::newRow("150 %") << 1.5;
    QTest::newRow("200 %") << 2.0;
}

void HighDpiTest::gridIsSharp()
{
    QFETCH(double, zoom);
    mygrid grid(&m_table);
    grid.setZoom(zoom);
    QCOMPARE(grid.size(), QSize(int(400 * zoom), int(40 * zoom)));
    const QImage image = painted(grid);
    QCOMPARE(image.devicePixelRatio(), 2.0);
    QCOMPARE(image.size(), grid.size() * 2);
    // Device pixels of the first cell's right edge: the cell is 39 of the 40 pixels at 100 %.
    const double k = 2 * zoom;
    const int lineStart = int(39 * k), lineEnd = int(40 * k); // the grid line between days 1 and 2
    const int y = int(5 * k);
    QCOMPARE(image.pixelColor(lineStart - 1, y), kGreen);
    for (int x = lineStart; x < lineEnd; ++x)
        QCOMPARE(image.pixelColor(x, y), kLine);
    QCOMPARE(image.pixelColor(lineEnd, y), kGreen);
    // Room 102 on day 2 is occupied: red to its last device pixel.
    QCOMPARE(image.pixelColor(lineEnd, int(20 * k)), kRed);
    QCOMPARE(image.pixelColor(int(79 * k) - 1, int(39 * k) - 1), kRed);
    QCOMPARE(image.pixelColor(int(79 * k), int(39 * k) - 1), kLine);
}

void HighDpiTest::planIsSharp_data()
{
    gridIsSharp_data();
}

void HighDpiTest::planIsSharp()
{
    QFETCH(double, zoom);
    PlanRoom room{QPoint(1, 25), QStringLiteral("101"), QStringLiteral("101"), 2, {}};
    room.beds = {Bed{Fill::Occupied, {}}, Bed{Fill::Free, {}}};
    mystatecont plan(QStringLiteral("1"), 1, {room});
    plan.setZoom(zoom);
    plan.resize(800, 400);
    const QImage image = painted(*plan.clientArea());
    QCOMPARE(image.size(), plan.clientArea()->size() * 2);
    const double k = 2 * zoom;
    // The room box at (1, 29), 24 by 20, black border 2 pixels inside; bed 1 red, bed 2 green.
    const auto at = [&](double x, double y) { return image.pixelColor(int(x * k), int(y * k)); };
    const int y = int(36 * k);
    QCOMPARE(at(1, 29), kBlack);
    const struct {
        double x; // the first pixel at 100 % of a colour run across the box
        QColor colour;
    } runs[] = {{1, kBlack}, {3, kRed}, {11, kBlack}, {15, kGreen}, {23, kBlack}};
    for (const auto &run : runs) {
        QCOMPARE(image.pixelColor(int(run.x * k), y), run.colour);
        if (run.x > 1)
            QVERIFY(image.pixelColor(int(run.x * k) - 1, y) != run.colour);
    }
}

void HighDpiTest::headerTextIsDrawnAtTheScreensResolution()
{
    // A caption's strokes at ratio 2 are finer than two pixels doubled: the text is drawn at
    // the device's resolution, not scaled up from a picture at 100 %.
    myheader header({{QRect(0, 0, 40, 12), QStringLiteral("|1 МАР"), Qt::black}}, QFont(), nullptr);
    const QImage image = painted(header);
    QCOMPARE(image.size(), QSize(80, 24));
    int oddColumnsDiffer = 0;
    for (int x = 0; x + 1 < image.width(); x += 2)
        for (int y = 0; y < image.height(); ++y)
            if (image.pixel(x, y) != image.pixel(x + 1, y))
                ++oddColumnsDiffer;
    QVERIFY(oddColumnsDiffer > 0);
}

void HighDpiTest::titlePictureShowsEveryPixel()
{
    MainForm title;
    const QImage shown = painted(title).convertToFormat(QImage::Format_RGB32);
    const QImage picture = QImage(programFile(QStringLiteral("buvet.jpg"))).convertToFormat(QImage::Format_RGB32);
    QCOMPARE(picture.size(), title.size() * 2);
    QCOMPARE(shown.size(), picture.size());
    QVERIFY(shown == picture);
}

void HighDpiTest::backgroundTileShowsEveryPixel()
{
    const QImage tile = QImage(programFile(QStringLiteral("shipping.ico"))).convertToFormat(QImage::Format_RGB32);
    QVERIFY(!tile.isNull());
    QImage shown;
    {
        MainWindow main;
        main.resize(800, 600);
        shown = painted(*main.area()->viewport()).convertToFormat(QImage::Format_RGB32);
    }
    setWindowArea(nullptr);
    QVERIFY(shown.width() > 2 * tile.width() && shown.height() > 2 * tile.height());
    int differing = 0;
    for (int y = 0; y < 2 * tile.height(); ++y)
        for (int x = 0; x < 2 * tile.width(); ++x)
            differing += shown.pixel(x, y) != tile.pixel(x % tile.width(), y % tile.height());
    QCOMPARE(differing, 0);
}

int main(int argc, char *argv[])
{
    qputenv("QT_SCALE_FACTOR", "2");
    QApplication app(argc, argv);
    HighDpiTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_highdpi.moc"
