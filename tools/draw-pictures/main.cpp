// Draws the program's pictures as PNG files: the main window background, the button pictures,
// the splash picture, the program icon, the flag pictures and the frames of the About picture.
// draw.sh runs it and turns the flags and the About frames into GIF files.
//
//   bidmoor-draw-pictures OUTPUT_DIRECTORY

#include <QColor>
#include <QDir>
#include <QFont>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QString>
#include <QTextStream>

#include <cmath>
#include <cstdio>
#include <functional>

namespace {

// One palette for every picture.
const QColor kNavyDark(9, 33, 72);
const QColor kNavy(19, 61, 124);
const QColor kNavyLight(38, 96, 176);
const QColor kSky(191, 212, 242);
const QColor kAmber(255, 204, 0);
const QColor kAmberDark(224, 150, 0);
const QColor kInk(26, 43, 82);
const QColor kGreyInk(138, 143, 153);
const QColor kRed(214, 34, 34);
const QColor kGreen(46, 160, 67);

// Set once by main before anything is drawn; Save and DrawIcons build their paths from it.
QString gOutput;
// Counts pictures that could not be written. Drawing goes on after a failure, and main turns a
// count above zero into exit code 1.
int gFailures = 0;

// The size is in pixels rather than points, so text takes the same room whatever the screen
// resolution. Where Arial is not installed Qt picks a substitute, whose widths may differ;
// positions that depend on a width are therefore measured.
QFont Arial(int pixelSize, bool bold) {
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    font.setStyleStrategy(QFont::PreferAntialias);
    return font;
}

// The fill is needed because a new QImage holds undefined pixels. By default the picture starts
// out fully transparent.
QImage NewImage(int width, int height, QColor fill = Qt::transparent) {
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    image.fill(fill);
    return image;
}

// `name` may contain directories below gOutput, but they must exist already, since saving does not
// create them.
void Save(const QImage& image, const QString& name) {
    const QString path = QDir(gOutput).filePath(name);
    if (!image.save(path, "PNG")) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        ++gFailures;
    }
}

// Text centred on a horizontal position, with its top at `top`.
void CentredText(QPainter& p, const QString& text, qreal centreX, qreal top) {
    // Measures with the painter's current font, so the font must be set before the call.
    const QFontMetricsF metrics(p.font());
    const qreal width = metrics.horizontalAdvance(text);
    // drawText places the baseline, not the top, hence the ascent is added.
    p.drawText(QPointF(centreX - width / 2, top + metrics.ascent()), text);
}

// The largest font of at most `pixelSize` whose text fits in `maxWidth`.
QFont FittingFont(const QString& text, int pixelSize, bool bold, qreal maxWidth) {
    QFont font = Arial(pixelSize, bold);
    // Goes down one pixel at a time and stops at 7, where the text is accepted even if it is still
    // too wide. From 10 there are at most three steps: 9, 8, 7.
    while (pixelSize > 7 && QFontMetricsF(font).horizontalAdvance(text) > maxWidth) {
        font = Arial(--pixelSize, bold);
    }
    return font;
}

// qGray weighs green most and blue least, so kRed (214, 34, 34) becomes 95 in all three channels.
// Alpha is kept so that translucent colours stay translucent.
QColor Grey(const QColor& c) {
    const int g = qGray(c.rgb());
    return QColor(g, g, g, c.alpha());
}

// Colours of a symbol, in colour or greyed out.
struct Ink {
    bool grey = false;
    // Greyed colours are also made 15 percent brighter, so that idle symbols look pale: the 95 of
    // kRed ends at about 109.
    QColor operator()(const QColor& c) const { return grey ? Grey(c).lighter(115) : c; }
};

// ---------------------------------------------------------------------------------------------
// Shared symbols

// A magnifying glass whose lens shows `inside` (drawn in lens coordinates, already magnified).
void Magnifier(QPainter& p, QPointF centre, qreal radius, qreal handleAngleDeg, const Ink& ink,
               const std::function<void(QPainter&)>& inside = {}) {
    // A thin rim would vanish on small lenses. Radius 6 gives 1.08 and is raised to 1.5, while
    // radius 62 gives 11.16.
    const qreal rim = std::max<qreal>(1.5, radius * 0.18);
    // The y axis points down, so 45 degrees sends the handle to the lower right.
    const qreal a = qDegreesToRadians(handleAngleDeg);
    const QPointF dir(std::cos(a), std::sin(a));
    // Handle.
    const QPointF handleStart = centre + dir * (radius + rim * 0.4);
    // Measured from the centre of the lens, so a radius of 15 puts the tip 33.75 away, before the
    // round cap.
    const QPointF handleEnd = centre + dir * (radius * 2.25);
    QPen handlePen(ink(QColor(40, 40, 48)), rim * 2.2, Qt::SolidLine, Qt::RoundCap);
    p.setPen(handlePen);
    p.drawLine(handleStart, handleEnd);
    QPen gripPen(ink(QColor(92, 92, 104)), rim * 0.8, Qt::SolidLine, Qt::RoundCap);
    p.setPen(gripPen);
    // (-dir.y, dir.x) is at right angles to the handle. Moving the thin line along it puts a
    // lighter stripe on one side.
    p.drawLine(handleStart + dir * rim * 1.2 + QPointF(-dir.y(), dir.x()) * rim * 0.45,
               handleEnd + QPointF(-dir.y(), dir.x()) * rim * 0.45);
    // Lens.
    QPainterPath lens;
    lens.addEllipse(centre, radius, radius);
    // The clip keeps whatever `inside` draws within the lens, and the restore below lifts it again
    // before the rim is drawn.
    p.save();
    p.setClipPath(lens);
    QRadialGradient glass(centre - QPointF(radius * 0.3, radius * 0.3), radius * 1.3);
    glass.setColorAt(0, QColor(255, 255, 255));
    glass.setColorAt(1, ink(QColor(206, 228, 250)));
    p.fillPath(lens, glass);
    if (inside) {
        // Moves the origin to the middle of the lens, which is the coordinate system `inside`
        // works in.
        p.translate(centre);
        inside(p);
        // Clears the whole transform, including any scaling done by `inside`, so the gleam is
        // placed in picture coordinates again. For that reason Magnifier has to be called with a
        // painter that has no transform of its own.
        p.resetTransform();
    }
    // Gleam.
    p.setPen(QPen(QColor(255, 255, 255, 190), std::max<qreal>(1.0, radius * 0.12), Qt::SolidLine,
                  Qt::RoundCap));
    // Qt counts arcs in sixteenths of a degree, counter-clockwise from three o'clock: this one
    // runs from 100 to 160 degrees, at the upper left.
    p.drawArc(
        QRectF(centre.x() - radius * 0.7, centre.y() - radius * 0.7, radius * 1.4, radius * 1.4),
        100 * 16, 60 * 16);
    p.restore();
    // Rim.
    QLinearGradient rimGradient(centre - QPointF(radius, radius), centre + QPointF(radius, radius));
    rimGradient.setColorAt(0, ink(QColor(236, 239, 244)));
    rimGradient.setColorAt(0.5, ink(QColor(150, 158, 172)));
    rimGradient.setColorAt(1, ink(QColor(86, 94, 110)));
    // The restore brought back the caller's brush, which drawEllipse would use to fill over the
    // finished lens.
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QBrush(rimGradient), rim));
    p.drawEllipse(centre, radius, radius);
    p.setPen(QPen(ink(QColor(50, 56, 70)), std::max<qreal>(0.8, rim * 0.25)));
    // A thin dark line on the outer edge of the rim, which itself is centred on the radius.
    p.drawEllipse(centre, radius + rim / 2, radius + rim / 2);
}

// A 3.5 inch diskette in a w x h box.
void Diskette(QPainter& p, QRectF box, const Ink& ink) {
    const qreal w = box.width();
    const qreal h = box.height();
    QPainterPath body;
    body.moveTo(box.left(), box.top() + 1);
    // The upper right corner is cut off by 16 percent of the width and height. The other parts are
    // mostly fractions of the box as well, so the symbol scales with it.
    body.lineTo(box.right() - w * 0.16, box.top() + 1);
    body.lineTo(box.right(), box.top() + 1 + h * 0.16);
    body.lineTo(box.right(), box.bottom());
    body.lineTo(box.left(), box.bottom());
    body.closeSubpath();
    QLinearGradient g(box.topLeft(), box.bottomRight());
    g.setColorAt(0, ink(kNavyLight));
    g.setColorAt(1, ink(kNavyDark));
    p.setPen(QPen(ink(QColor(10, 22, 48)), 1));
    p.setBrush(g);
    p.drawPath(body);
    // Metal shutter.
    const QRectF shutter(box.left() + w * 0.26, box.top() + 1, w * 0.44, h * 0.34);
    QLinearGradient metal(shutter.topLeft(), shutter.bottomLeft());
    metal.setColorAt(0, ink(QColor(236, 240, 245)));
    metal.setColorAt(1, ink(QColor(160, 168, 180)));
    p.setPen(Qt::NoPen);
    p.setBrush(metal);
    p.drawRect(shutter);
    p.setBrush(ink(QColor(40, 60, 96)));
    p.drawRect(QRectF(shutter.left() + shutter.width() * 0.6, shutter.top() + h * 0.05,
                      shutter.width() * 0.2, shutter.height() * 0.7));
    // Label.
    const QRectF label(box.left() + w * 0.14, box.top() + h * 0.48, w * 0.72, h * 0.46);
    p.setBrush(ink(QColor(250, 250, 252)));
    p.drawRoundedRect(label, 1, 1);
    p.setPen(QPen(ink(QColor(160, 176, 204)), 1));
    for (int i = 1; i <= 2; ++i) {
        // Rounding and adding a half puts the one pixel line on the middle of a pixel row, which
        // keeps it sharp under antialiasing. For the button symbol the two lines fall at 12.27 and
        // 14.87 and move to 12.5 and 15.5.
        const qreal y = std::round(label.top() + label.height() * i / 3.0) + 0.5;
        p.drawLine(QPointF(label.left() + 2, y), QPointF(label.right() - 2, y));
    }
}

// ---------------------------------------------------------------------------------------------
// Button pictures: 48 x 32, a symbol above a caption.

QImage ButtonTile() {
    QImage image = NewImage(48, 32);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient face(0, 0, 0, 32);
    face.setColorAt(0, QColor(255, 255, 255));
    face.setColorAt(0.55, QColor(238, 243, 250));
    face.setColorAt(1, QColor(214, 223, 237));
    p.setPen(QPen(QColor(127, 147, 181), 1));
    p.setBrush(face);
    // The half pixel offsets let the one pixel border fill exactly the outermost pixels instead of
    // blurring over two.
    p.drawRoundedRect(QRectF(0.5, 0.5, 47, 31), 4, 4);
    p.setPen(QPen(QColor(255, 255, 255, 200), 1));
    p.drawLine(QPointF(3, 1.5), QPointF(45, 1.5));
    return image;
}

void Caption(QPainter& p, const QString& text, const Ink& ink) {
    // 44 of the 48 pixels leave at least two free on each side; a longer caption gets a smaller
    // font, down to 7.
    p.setFont(FittingFont(text, 10, true, 44));
    // Greyed captions use a fixed colour, because Grey(kInk) would be 43, still nearly as dark as
    // the active caption.
    p.setPen(ink.grey ? kGreyInk : kInk);
    CentredText(p, text, 24, 20);
}

// Draws the tile, then the symbol, then the caption, all centred on x = 24. The symbol shares its
// painter with the caption, so a symbol that sets a clip or a transform must restore it, as Eye
// and ChainLinks do.
QImage ButtonPicture(const QString& caption, const Ink& ink,
                     const std::function<void(QPainter&, const Ink&)>& symbol) {
    QImage image = ButtonTile();
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    symbol(p, ink);
    Caption(p, caption, ink);
    return image;
}

void StopSign(QPainter& p, const Ink& ink) {
    const QPointF c(24, 10.5);
    const qreal r = 8.2;
    QPolygonF octagon;
    for (int i = 0; i < 8; ++i) {
        // Starting at 22.5 degrees puts the corners either side of the axes, so the sign has a
        // flat top. The first corner is at about (31.6, 13.6).
        const qreal a = qDegreesToRadians(22.5 + 45.0 * i);
        octagon << c + QPointF(std::cos(a) * r, std::sin(a) * r);
    }
    QLinearGradient g(c.x(), c.y() - r, c.x(), c.y() + r);
    g.setColorAt(0, ink(QColor(240, 80, 70)));
    g.setColorAt(1, ink(QColor(170, 16, 16)));
    p.setPen(QPen(ink(QColor(110, 10, 10)), 1));
    p.setBrush(g);
    p.drawPolygon(octagon);
    p.setPen(Qt::NoPen);
    // Stays white in the idle picture too; only the colours passed through `ink` turn grey.
    p.setBrush(QColor(255, 255, 255));
    p.drawRoundedRect(QRectF(c.x() - 4.5, c.y() - 1.3, 9, 2.6), 0.8, 0.8);
}

void Eye(QPainter& p, const Ink& ink) {
    const QPointF c(24, 10.5);
    QPainterPath eye;
    eye.moveTo(c.x() - 10, c.y());
    // A quadratic curve gets halfway to its control point, so a point 10 above the middle makes an
    // eyelid 5 high.
    eye.quadTo(c.x(), c.y() - 10, c.x() + 10, c.y());
    eye.quadTo(c.x(), c.y() + 10, c.x() - 10, c.y());
    p.setPen(QPen(ink(kInk), 1.3));
    p.setBrush(QColor(255, 255, 255));
    p.drawPath(eye);
    p.save();
    p.setClipPath(eye);
    QRadialGradient iris(c, 4.6);
    iris.setColorAt(0, ink(QColor(90, 160, 230)));
    iris.setColorAt(1, ink(QColor(20, 80, 170)));
    p.setPen(Qt::NoPen);
    p.setBrush(iris);
    p.drawEllipse(c, 4.6, 4.6);
    p.setBrush(QColor(12, 16, 28));
    p.drawEllipse(c, 2.0, 2.0);
    p.setBrush(QColor(255, 255, 255, 220));
    p.drawEllipse(c + QPointF(-1.6, -1.6), 1.0, 1.0);
    p.restore();
}

void ReportPage(QPainter& p, const Ink& ink) {
    const QRectF page(15.5, 1.5, 17, 17);
    p.setPen(QPen(ink(QColor(90, 104, 130)), 1));
    p.setBrush(QColor(255, 255, 255));
    p.drawRect(page);
    const QColor bars[] = {QColor(38, 110, 210), kGreen, QColor(240, 150, 20), kRed};
    const qreal heights[] = {5, 9, 7, 12};
    p.setPen(Qt::NoPen);
    for (int i = 0; i < 4; ++i) {
        p.setBrush(ink(bars[i]));
        // The bars grow upwards from y = 16.5, so the top is the base less the height; the tallest
        // starts at 4.5, inside the page.
        p.drawRect(QRectF(18 + i * 3.5, 16.5 - heights[i], 2.6, heights[i]));
    }
    p.setPen(QPen(ink(QColor(90, 104, 130)), 1));
    // Drawn after the bars so that the axis covers their feet.
    p.drawLine(QPointF(17, 16.5), QPointF(31, 16.5));
}

void ChainLinks(QPainter& p, const Ink& ink) {
    p.save();
    // From here the coordinates are relative to the middle of the symbol, tilted so that the right
    // end is higher. The links span -10 to 2 and -2 to 10 and so overlap by 4.
    p.translate(24, 10.5);
    p.rotate(-30);
    const QRectF left(-10, -3.6, 12, 7.2);
    const QRectF right(-2, -3.6, 12, 7.2);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(ink(QColor(20, 80, 170)), 2.4));
    p.drawRoundedRect(left, 3.6, 3.6);
    p.setPen(QPen(ink(kAmberDark), 2.4));
    p.drawRoundedRect(right, 3.6, 3.6);
    // The blue link passes over the amber one on its lower side.
    p.setClipRect(QRectF(-3, 0, 6, 5));
    p.setPen(QPen(ink(QColor(20, 80, 170)), 2.4));
    p.drawRoundedRect(left, 3.6, 3.6);
    p.restore();
}

// Lines of text, one of them read through a magnifying glass.
void SearchTerms(QPainter& p, const Ink& ink) {
    const QPointF lens(27, 8);
    const qreal lines[][2] = {{3.5, 30}, {8.5, 34}, {13.5, 27}};
    // Draws the same lines twice: pale and thin as the page, then darker and wider as seen through
    // the lens.
    auto text = [&](QPainter& q, const QColor& colour, qreal width) {
        q.setPen(QPen(ink(colour), width, Qt::SolidLine, Qt::RoundCap));
        for (const auto& line : lines) {
            q.drawLine(QPointF(13, line[0]), QPointF(line[1], line[0]));
        }
    };
    text(p, QColor(150, 160, 178), 1.4);
    Magnifier(p, lens, 6, 45, ink, [&](QPainter& q) {
        q.scale(1.6, 1.6);
        // With the scale set first, a point is moved and then enlarged, so the point under the
        // middle of the lens stays in place. The line at y = 8.5 appears 0.8 below the middle; the
        // other two land 7.2 above and 8.8 below, beyond the radius of 6 apart from a trace of pen
        // width.
        q.translate(-lens);
        text(q, QColor(20, 80, 170), 1.6);
    });
}

void Disc(QPainter& p, const QColor& base, const Ink& ink) {
    const QPointF c(24, 10.5);
    const qreal r = 8;
    QRadialGradient g(c - QPointF(2.5, 3), r * 1.4);
    // The bright centre sits up and left of the disc's own, which makes it look round and lit from
    // there.
    g.setColorAt(0, ink(base.lighter(160)));
    g.setColorAt(0.6, ink(base));
    g.setColorAt(1, ink(base.darker(150)));
    p.setPen(QPen(ink(base.darker(220)), 1));
    p.setBrush(g);
    p.drawEllipse(c, r, r);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 255, 255, 120));
    p.drawEllipse(QRectF(c.x() - 4.5, c.y() - 7, 9, 5));
}

void DrawButtons() {
    const Ink colour;
    Ink grey;
    grey.grey = true;
    Save(ButtonPicture("Stop", colour, StopSign), "stop-running.png");
    Save(ButtonPicture("Stop", grey, StopSign), "stop-idle.png");
    Save(ButtonPicture("Watch", colour, Eye), "watch.png");
    Save(ButtonPicture("Report", colour, ReportPage), "report-ready.png");
    Save(ButtonPicture("Report", grey, ReportPage), "report-idle.png");
    // Fixes the box so that Diskette fits the symbol signature; both export pictures share it.
    auto disk = [](QPainter& p, const Ink& ink) { Diskette(p, QRectF(16.5, 1.5, 16, 17), ink); };
    Save(ButtonPicture("Export", colour, disk), "export-report.png");
    Save(ButtonPicture("Related", colour, ChainLinks), "related-words.png");
    Save(ButtonPicture("Terms", colour, SearchTerms), "search-terms.png");
    Save(ButtonPicture("START", colour, [](QPainter& p, const Ink& ink) { Disc(p, kGreen, ink); }),
         "start.png");
    Save(ButtonPicture("STOP", colour,
                       [](QPainter& p, const Ink& ink) { Disc(p, QColor(210, 30, 30), ink); }),
         "stop.png");
    Save(ButtonPicture("EXPORT", colour, disk), "export.png");
}

// ---------------------------------------------------------------------------------------------
// The emblem: a magnifying glass over a rising chart on a navy tile (icon and window logo).

void Emblem(QPainter& p, QRectF box) {
    // All measures come from the width, so the box has to be square.
    const qreal s = box.width();
    QLinearGradient tile(box.topLeft(), box.bottomLeft());
    tile.setColorAt(0, kNavyLight);
    tile.setColorAt(1, kNavyDark);
    // `s` is the size as drawn, not as saved. A 16 pixel icon arrives here 64 wide and gets an
    // outline of 1.6, which is then scaled down with the rest.
    p.setPen(s >= 24 ? QPen(QColor(6, 20, 46), std::max<qreal>(1.0, s / 40)) : QPen(Qt::NoPen));
    p.setBrush(tile);
    p.drawRoundedRect(box.adjusted(0.5, 0.5, -0.5, -0.5), s * 0.2, s * 0.2);
    if (s >= 24) {
        // Light falling on the upper half.
        QLinearGradient gloss(box.topLeft(), box.topLeft() + QPointF(0, s * 0.55));
        gloss.setColorAt(0, QColor(255, 255, 255, 70));
        gloss.setColorAt(1, QColor(255, 255, 255, 0));
        p.setPen(Qt::NoPen);
        p.setBrush(gloss);
        // The lower edge is pulled up by 45 percent, to 0.55 of the box, just where the gradient
        // has faded out, so no edge shows.
        p.drawRoundedRect(box.adjusted(s * 0.04, s * 0.04, -s * 0.04, -s * 0.45), s * 0.17,
                          s * 0.17);
    }
    // Set up and left of the middle to leave room for the handle, whose end reaches about 0.84 of
    // the box in both directions.
    const QPointF centre = box.topLeft() + QPointF(s * 0.41, s * 0.41);
    const qreal radius = s * 0.27;
    const Ink ink;
    Magnifier(p, centre, radius, 45, ink, [&](QPainter& q) {
        // A rising line of bids, amber.
        QPolygonF line;
        // In lens coordinates, as fractions of the radius, so the chart grows with the icon.
        // Negative y is up: the line rises, dips once and ends at its highest point.
        line << QPointF(-radius * 0.8, radius * 0.45) << QPointF(-radius * 0.25, -radius * 0.05)
             << QPointF(radius * 0.1, radius * 0.25) << QPointF(radius * 0.75, -radius * 0.5);
        q.setPen(QPen(kAmberDark, std::max<qreal>(1.2, radius * 0.22), Qt::SolidLine, Qt::RoundCap,
                      Qt::RoundJoin));
        q.drawPolyline(line);
    });
}

// The program icon at every size of the hicolor theme; the window's own at 16, 32 and 48.
void DrawIcons() {
    QDir(gOutput).mkpath(QStringLiteral("hicolor"));
    for (int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
        // Drawn four times larger and scaled down, so that small sizes stay smooth.
        QImage big = NewImage(size * 4, size * 4);
        {
            // The inner block ends the painter before `big` is scaled.
            QPainter p(&big);
            p.setRenderHint(QPainter::Antialiasing);
            Emblem(p, QRectF(0, 0, size * 4, size * 4));
        }
        const QImage icon = big.scaled(size, size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        // Both %1 marks are replaced by the one argument: size 16 gives hicolor/16x16/apps. The
        // directory must be made before Save writes into it.
        const QString dir = QStringLiteral("hicolor/%1x%1/apps").arg(size);
        QDir(gOutput).mkpath(dir);
        Save(icon, dir + QStringLiteral("/bidmoor.png"));
        if (size == 16 || size == 32 || size == 48) {
            Save(icon, QString("icon128-%1.png").arg(size));
        }
    }
}

// ---------------------------------------------------------------------------------------------
// The main window background, 796 x 596. The program paints its buttons, links and labels over
// it at fixed places: header band with the view buttons (y 0 to 94), a light band with the links,
// search box and progress bar (y 95 to 133), the views (15, 135 to 780, 535) and a dark band at
// the bottom with the flags, their labels, status labels and tool buttons.

void Band(QPainter& p, QRect rect, const QColor& top, const QColor& bottom) {
    // For an integer QRect the bottom is the last row inside it, so that row gets exactly the
    // `bottom` colour.
    QLinearGradient g(rect.topLeft(), rect.bottomLeft());
    g.setColorAt(0, top);
    g.setColorAt(1, bottom);
    p.fillRect(rect, g);
}

void DrawBackground() {
    // The bands below join without gaps: 0 to 95, on to 134, on to 542, on to 596. A changed
    // height has to be made up in the next band, or the white shows through.
    QImage image = NewImage(796, 596, Qt::white);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);

    // Header.
    Band(p, QRect(0, 0, 796, 95), kNavyLight, kNavyDark);
    {
        // Soft light from the upper right.
        QRadialGradient light(QPointF(520, -60), 420);
        light.setColorAt(0, QColor(255, 255, 255, 60));
        light.setColorAt(1, QColor(255, 255, 255, 0));
        p.fillRect(QRect(0, 0, 796, 95), light);
        p.setPen(Qt::NoPen);
        for (int i = 0; i < 5; ++i) {
            p.setBrush(QColor(255, 255, 255, 10 + i * 2));
            // Each circle is smaller and further up and right than the one before, and their faint
            // whites add up where they overlap. The first reaches down to y = 280; the bands
            // painted later cover what hangs below the header, so the header has to come first.
            p.drawEllipse(QPointF(640 + i * 30, 130 - i * 8), 150 - i * 18, 150 - i * 18);
        }
    }
    Emblem(p, QRectF(34, 10, 76, 76));
    // The view buttons get a shadow plate so that they stand on the header.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, 60));
    // Covers x 143 to 276 and y 2 to 93, just inside the header.
    p.drawRoundedRect(QRectF(143, 2, 133, 91), 6, 6);

    // Word mark.
    p.setPen(QColor(0, 0, 0, 90));
    p.setFont(Arial(44, true));
    // The shadow goes first, two pixels down and right, so that the white text lies over it.
    p.drawText(QPointF(302, 55), "Bidmoor");
    p.setPen(Qt::white);
    p.drawText(QPointF(300, 53), "Bidmoor");
    // Measured with the font of the word mark, because the version number and the underline both
    // follow its real width.
    const qreal markWidth = QFontMetricsF(Arial(44, true)).horizontalAdvance("Bidmoor");
    p.setPen(kAmber);
    p.setFont(Arial(15, true));
    p.drawText(QPointF(306 + markWidth, 30), "3.0");
    p.setPen(kSky);
    p.setFont(Arial(16, false));
    p.drawText(QPointF(302, 79), "The Complete Powerseller Tool");
    p.setPen(QPen(kAmber, 2));
    p.drawLine(QPointF(302, 62), QPointF(302 + markWidth, 62));

    // Link band.
    Band(p, QRect(0, 95, 796, 39), QColor(246, 249, 253), QColor(218, 227, 240));
    // Painted over the first two rows of the band, and the grey line over its last, so they take
    // no extra height.
    p.fillRect(QRect(0, 95, 796, 2), kAmber);
    p.fillRect(QRect(0, 133, 796, 1), QColor(150, 168, 197));

    // View area.
    Band(p, QRect(0, 134, 796, 408), QColor(226, 233, 243), QColor(206, 216, 231));
    p.fillRect(QRect(14, 134, 767, 402), QColor(150, 168, 197));
    // One pixel smaller on every side than the grey rectangle before it, which leaves a thin frame
    // around the area of the views.
    p.fillRect(QRect(15, 135, 765, 400), Qt::white);

    // Bottom band.
    Band(p, QRect(0, 542, 796, 54), kNavy, kNavyDark);
    p.fillRect(QRect(0, 542, 796, 2), kAmber);
    // A plate behind the two flags and their labels.
    p.setPen(QPen(QColor(255, 255, 255, 40), 1));
    p.setBrush(QColor(0, 0, 0, 55));
    p.drawRoundedRect(QRectF(7.5, 548.5, 126, 45), 5, 5);
    // Version, lower right.
    p.setPen(QColor(150, 180, 225));
    p.setFont(Arial(12, false));
    const QString footer = "Bidmoor 3.0  |  USA & UK marketplaces";
    // Right-aligned: the measured width is subtracted so that the text ends at x = 786, ten pixels
    // from the edge.
    p.drawText(QPointF(786 - QFontMetricsF(p.font()).horizontalAdvance(footer), 586), footer);

    p.end();
    // Saved without alpha, as the window background.
    Save(image.convertToFormat(QImage::Format_RGB32), "background.png");
}

// ---------------------------------------------------------------------------------------------
// The splash picture, 518 x 315: a calendar page under a magnifying glass.

void CalendarPage(QPainter& p, QRectF page) {
    // Shadow and sheet.
    p.setPen(Qt::NoPen);
    // Everything on the page is placed relative to `page`. DrawSplash draws it twice, once plain
    // and once enlarged inside the lens, so it must not disturb the clip or transform that is
    // already set.
    p.setBrush(QColor(0, 0, 0, 70));
    p.drawRoundedRect(page.translated(5, 6), 6, 6);
    p.setBrush(QColor(252, 252, 250));
    p.drawRoundedRect(page, 6, 6);
    // Red header with the month.
    QPainterPath sheet;
    sheet.addRoundedRect(page, 6, 6);
    QLinearGradient red(page.topLeft(), page.topLeft() + QPointF(0, 44));
    red.setColorAt(0, QColor(232, 62, 52));
    red.setColorAt(1, QColor(180, 24, 24));
    p.save();
    // Intersecting keeps the lens clip that is active in the enlarged drawing. Replacing it would
    // let the red header spill out of the lens. The sheet's own outline rounds the upper corners
    // of the header.
    p.setClipPath(sheet, Qt::IntersectClip);
    p.fillRect(QRectF(page.left(), page.top(), page.width(), 44), red);
    p.restore();
    p.setPen(Qt::white);
    p.setFont(Arial(20, true));
    CentredText(p, "TODAY", page.center().x(), page.top() + 12);
    // Rings of the binding.
    for (int i = 0; i < 6; ++i) {
        // Six rings spread evenly between margins of 22: on a page 196 wide they are 30.4 apart,
        // the last one 174 from the left.
        const qreal x = page.left() + 22 + i * (page.width() - 44) / 5;
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(120, 16, 16));
        p.drawEllipse(QPointF(x, page.top() + 8), 3.5, 3.5);
        p.setPen(QPen(QColor(190, 196, 206), 3, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(x, page.top() - 8), QPointF(x, page.top() + 7));
    }
    // Day names and days.
    const char* names[] = {"S", "M", "T", "W", "T", "F", "S"};
    const qreal cellW = (page.width() - 20) / 7;
    const qreal gridTop = page.top() + 52;
    p.setFont(Arial(11, true));
    for (int d = 0; d < 7; ++d) {
        p.setPen(d == 0 ? QColor(190, 30, 30) : QColor(90, 98, 112));
        CentredText(p, names[d], page.left() + 10 + cellW * (d + 0.5), gridTop);
    }
    p.setPen(QPen(QColor(214, 218, 226), 1));
    p.drawLine(QPointF(page.left() + 8, gridTop + 17), QPointF(page.right() - 8, gridTop + 17));
    // Five rows share what is left below the day names: (270 - 100 - 26) / 5 = 28.8 for the splash
    // page.
    const qreal rowH = (page.bottom() - gridTop - 26) / 5;
    p.setFont(Arial(12, false));
    for (int day = 1; day <= 31; ++day) {
        // Cells count from 0 at the first Sunday. Day 1 gets 3, the Wednesday column; day 31 gets
        // 33, which is row 4, so five rows are enough.
        const int index = day + 2; // the month starts on a Wednesday
        const int col = index % 7;
        const int row = index / 7;
        const QPointF cell(page.left() + 10 + cellW * (col + 0.5), gridTop + 24 + rowH * row);
        // Day 17 has index 19, a Friday in the third row. Its circle is drawn before the number,
        // which would otherwise be hidden under it.
        if (day == 17) {
            p.setPen(QPen(kAmberDark, 2));
            p.setBrush(QColor(255, 236, 150));
            p.drawEllipse(cell + QPointF(0, 7.5), 11, 11);
        }
        p.setPen(col == 0 ? QColor(190, 30, 30) : QColor(54, 60, 74));
        CentredText(p, QString::number(day), cell.x(), cell.y());
    }
}

void DrawSplash() {
    const int w = 518;
    const int h = 315;
    QImage image = NewImage(w, h, Qt::white);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);

    QLinearGradient back(0, 0, w, h);
    back.setColorAt(0, kNavyLight);
    back.setColorAt(1, kNavyDark);
    p.fillRect(image.rect(), back);
    // A faint light behind the page that fades to nothing 230 pixels from its centre.
    QRadialGradient glow(QPointF(150, 150), 230);
    glow.setColorAt(0, QColor(255, 255, 255, 55));
    glow.setColorAt(1, QColor(255, 255, 255, 0));
    p.fillRect(image.rect(), glow);

    const QRectF page(36, 48, 196, 222);
    CalendarPage(p, page);

    // The magnifying glass, showing the page enlarged.
    const QPointF lensCentre(176, 168);
    const qreal lensRadius = 62;
    const qreal zoom = 1.55;
    // The handle ends near x = 280, or 292 with its round cap, just left of the texts at 300. A
    // larger lens or a flatter angle would run into them.
    Magnifier(p, lensCentre, lensRadius, 42, Ink(), [&](QPainter& q) {
        q.scale(zoom, zoom);
        // Keeps the page point under the middle of the lens where it is. At 1.55 times, the lens
        // shows the part of the page within 40 pixels of that point.
        q.translate(-lensCentre);
        CalendarPage(q, page);
        // A light blue tint over the enlarged page, so that the lens looks like glass.
        q.fillRect(QRectF(0, 0, w, h), QColor(190, 220, 255, 40));
    });

    // Texts.
    const qreal textX = 300;
    p.setPen(Qt::white);
    p.setFont(Arial(22, true));
    p.drawText(QPointF(textX, 72), "Bidmoor");
    p.setPen(kSky);
    p.setFont(Arial(12, false));
    p.drawText(QPointF(textX, 90), "The Complete Powerseller Tool");
    p.setPen(QPen(kAmber, 2));
    p.drawLine(QPointF(textX, 104), QPointF(textX + 186, 104));

    p.setFont(Arial(38, true));
    p.setPen(QColor(0, 0, 0, 90));
    p.drawText(QPointF(textX + 2, 168), "Loading ...");
    p.setPen(Qt::white);
    p.drawText(QPointF(textX, 166), "Loading ...");
    p.setFont(Arial(24, true));
    p.setPen(kAmber);
    p.drawText(QPointF(textX, 206), "Please Wait");

    // Progress dots.
    for (int i = 0; i < 8; ++i) {
        QColor dot = kSky;
        // Opacity climbs from 60 to 228 across the eight dots. More dots or a bigger step must
        // keep it within 255.
        dot.setAlpha(60 + i * 24);
        p.setPen(Qt::NoPen);
        p.setBrush(dot);
        p.drawEllipse(QPointF(textX + 6 + i * 17, 236), 4.5, 4.5);
    }
    p.setPen(kSky);
    p.setFont(Arial(11, false));
    p.drawText(QPointF(textX, 276), "Reading today's marketplace data");

    // Frame.
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(5, 16, 38), 2));
    // A two pixel pen centred one pixel in covers exactly the outer two pixels; the light line
    // that follows takes the third.
    p.drawRect(QRectF(1, 1, w - 2, h - 2));
    p.setPen(QPen(QColor(255, 255, 255, 60), 1));
    p.drawRect(QRectF(2.5, 2.5, w - 5, h - 5));
    p.end();
    Save(image.convertToFormat(QImage::Format_RGB32), "splash.png");
}

// ---------------------------------------------------------------------------------------------
// Flags: USA 39 x 20 and UK 42 x 20 (the places of the two flag pictures), in a rim that is
// silver when the site is not selected and amber when it is.

void UsaFlag(QPainter& p, QRect r) {
    // Integer division: the stripes fill the flag only if the height is a multiple of 7.
    // FlagPicture passes 14, which makes them 2 pixels each.
    const int stripe = r.height() / 7;
    for (int i = 0; i < 7; ++i) {
        p.fillRect(QRect(r.left(), r.top() + i * stripe, r.width(), stripe),
                   i % 2 == 0 ? QColor(190, 20, 40) : QColor(255, 255, 255));
    }
    // For a flag 33 wide this is 33 * 3 / 7 + 1 = 15, by 8 high, enough for the five columns and
    // four rows of dots below.
    const QRect canton(r.left(), r.top(), r.width() * 3 / 7 + 1, stripe * 4);
    p.fillRect(canton, QColor(28, 48, 110));
    for (int row = 0; row < 4; ++row) {
        for (int col = 0; col < 5; ++col) {
            // Skips every other place so that the dots are staggered: rows of 3, 2, 3 and 2 make
            // ten.
            if ((row + col) % 2 == 1) {
                continue;
            }
            p.fillRect(QRect(canton.left() + 1 + col * 3, canton.top() + 1 + row * 2, 1, 1),
                       QColor(240, 244, 252));
        }
    }
}

void UkFlag(QPainter& p, QRect r) {
    p.save();
    // The thick diagonals stick out at the corners and would otherwise paint over the rim.
    p.setClipRect(r);
    p.fillRect(r, QColor(28, 48, 110));
    p.setRenderHint(QPainter::Antialiasing);
    // QRect's right and bottom are the last pixels inside, so one is added to reach the true
    // corners.
    const QLineF d1(r.topLeft(), QPointF(r.right() + 1, r.bottom() + 1));
    const QLineF d2(QPointF(r.left(), r.bottom() + 1), QPointF(r.right() + 1, r.top()));
    p.setPen(QPen(Qt::white, 3.6));
    p.drawLine(d1);
    p.drawLine(d2);
    p.setPen(QPen(QColor(200, 16, 46), 1.3));
    // The red lines are moved slightly off the middle of the white ones, so the white shows wider
    // on one side.
    p.drawLine(d1.translated(0.6, -0.4));
    p.drawLine(d2.translated(-0.6, -0.4));
    p.setRenderHint(QPainter::Antialiasing, false);
    const int cx = r.left() + r.width() / 2;
    const int cy = r.top() + r.height() / 2;
    // White six wide under red four wide leaves one white pixel on each side. Both white bars come
    // before both red ones, or a white bar would cut through the red cross.
    p.fillRect(QRect(r.left(), cy - 3, r.width(), 6), Qt::white);
    p.fillRect(QRect(cx - 3, r.top(), 6, r.height()), Qt::white);
    p.fillRect(QRect(r.left(), cy - 2, r.width(), 4), QColor(200, 16, 46));
    p.fillRect(QRect(cx - 2, r.top(), 4, r.height()), QColor(200, 16, 46));
    p.restore();
}

// `flag` is given the area inside the rim and must stay within it, since the rim is already
// painted by then.
QImage FlagPicture(int width, bool selected, const std::function<void(QPainter&, QRect)>& flag) {
    const int height = 20;
    QImage image = NewImage(width, height, Qt::white);
    QPainter p(&image);
    // Rim: dark outline, then two pixels of metal.
    QLinearGradient rim(0, 0, 0, height);
    if (selected) {
        rim.setColorAt(0, QColor(255, 236, 130));
        rim.setColorAt(0.5, kAmber);
        rim.setColorAt(1, kAmberDark);
    } else {
        rim.setColorAt(0, QColor(226, 230, 236));
        rim.setColorAt(1, QColor(140, 148, 160));
    }
    p.fillRect(image.rect(), selected ? QColor(96, 60, 0) : QColor(30, 36, 48));
    p.fillRect(image.rect().adjusted(1, 1, -1, -1), rim);
    // One pixel of outline and two of metal on each side leave 33 x 14 of the USA picture and 36 x
    // 14 of the UK one.
    const QRect inner = image.rect().adjusted(3, 3, -3, -3);
    flag(p, inner);
    if (!selected) {
        // Not the chosen site: a little muted.
        p.fillRect(inner, QColor(120, 132, 150, 70));
    } else {
        p.setPen(QColor(255, 255, 255, 110));
        p.drawLine(inner.topLeft(), inner.topRight());
    }
    p.end();
    return image.convertToFormat(QImage::Format_RGB32);
}

void DrawFlags() {
    Save(FlagPicture(39, false, UsaFlag), "usa.png");
    Save(FlagPicture(39, true, UsaFlag), "usaselected.png");
    Save(FlagPicture(42, false, UkFlag), "uk.png");
    Save(FlagPicture(42, true, UkFlag), "ukselected.png");
}

// ---------------------------------------------------------------------------------------------
// About picture, 128 x 96 on white: the magnifying glass sweeps over a rising bar chart, and the
// top bar sparkles at the end. Frames about-0.png to about-7.png.

constexpr int kAboutFrames = 8;

void AboutChart(QPainter& p) {
    const QColor colours[] = {QColor(38, 110, 210), QColor(38, 110, 210), kGreen, kGreen,
                              QColor(240, 150, 20)};
    const int heights[] = {16, 24, 21, 32, 44};
    p.setPen(Qt::NoPen);
    for (int i = 0; i < 5; ++i) {
        // Bars stand on y = 78, 21 apart; the last one spans x 98 to 113 and tops out at 34.
        // DrawAbout draws the chart again inside the lens, so these places must be the same on
        // each call.
        const QRectF bar(14 + i * 21, 78 - heights[i], 15, heights[i]);
        QLinearGradient g(bar.topLeft(), bar.topRight());
        g.setColorAt(0, colours[i].lighter(135));
        g.setColorAt(1, colours[i]);
        p.setBrush(g);
        p.drawRect(bar);
    }
    p.setPen(QPen(QColor(90, 104, 130), 1.5));
    p.drawLine(QPointF(8, 78.5), QPointF(120, 78.5));
}

void Sparkle(QPainter& p, QPointF c, qreal r) {
    QPainterPath star;
    for (int i = 0; i < 8; ++i) {
        const qreal a = qDegreesToRadians(45.0 * i - 90);
        // Long and short points alternate, starting straight up, which gives a star with four
        // tips. A radius of 6 has its inner corners at 2.1.
        const qreal len = i % 2 == 0 ? r : r * 0.35;
        const QPointF pt = c + QPointF(std::cos(a) * len, std::sin(a) * len);
        // The first point starts the path; a lineTo there would draw a line from the origin.
        i == 0 ? star.moveTo(pt) : star.lineTo(pt);
    }
    star.closeSubpath();
    p.setPen(QPen(kAmberDark, 1));
    p.setBrush(kAmber);
    p.drawPath(star);
}

void DrawAbout() {
    for (int frame = 0; frame < kAboutFrames; ++frame) {
        QImage image = NewImage(128, 96, Qt::white);
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::TextAntialiasing);
        p.setPen(kInk);
        p.setFont(Arial(13, true));
        CentredText(p, "Bidmoor", 64, 2);
        AboutChart(p);
        // Runs from 0 in the first frame to exactly 1 in the last. Without the cast the integer
        // division would give 0 for all frames but the last.
        const qreal t = frame / qreal(kAboutFrames - 1);
        // The lens moves from (22, 52) to (104, 40), about 11.7 to the right in each frame, rising
        // with the bars.
        const QPointF centre(22 + t * 82, 52 - t * 12);
        const qreal radius = 15;
        const qreal zoom = 1.6;
        Magnifier(p, centre, radius, 50, Ink(), [&](QPainter& q) {
            q.scale(zoom, zoom);
            q.translate(-centre);
            // Covers the glass with white first, so the enlarged chart has the same background as
            // the picture. The title is not drawn again and so does not appear in the lens.
            q.fillRect(QRectF(0, 0, 128, 96), Qt::white);
            AboutChart(q);
        });
        // Drawn after the magnifier so that the stars lie on top of it.
        if (frame == kAboutFrames - 1) {
            Sparkle(p, QPointF(84, 24), 6);
            Sparkle(p, QPointF(122, 18), 4);
        }
        p.end();
        Save(image.convertToFormat(QImage::Format_RGB32), QString("about-%1.png").arg(frame));
    }
}

} // namespace

int main(int argc, char** argv) {
    // Fonts and text measuring need the application object, so it is created before anything is
    // drawn. It also removes options that Qt knows, such as -platform, from argc and argv, so the
    // count below sees only what is left.
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: bidmoor-draw-pictures OUTPUT_DIRECTORY\n");
        // Code 2 means a wrong call, as opposed to 1 for pictures that could not be written.
        return 2;
    }
    gOutput = QString::fromLocal8Bit(argv[1]);
    // Creates missing parent directories too. If that fails, each Save reports its own picture and
    // the program ends with 1.
    QDir().mkpath(gOutput);
    DrawBackground();
    DrawButtons();
    DrawSplash();
    DrawIcons();
    DrawFlags();
    DrawAbout();
    return gFailures == 0 ? 0 : 1;
}
