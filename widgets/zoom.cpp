/*
 * Picks zoom scales from a fixed ladder or from a view's size, and maps rectangles to and from a
 * scale. The current scale is not kept here. A shortcut works out its scale when pressed and hands
 * it to the caller's `set`.
 */
#include "widgets/zoom.h"

#include <QKeySequence>
#include <QRectF>
#include <QShortcut>
#include <QWidget>

#include <algorithm>
#include <array>
#include <cmath>

namespace zoom {

namespace {
constexpr std::array kSteps{0.1, 0.15, 0.2, 0.25, 0.33, 0.5, 0.67, 0.75, 0.9, 1.0, 1.25, 1.5, 2.0, 2.5, 3.0, 4.0};
constexpr double kSame = 0.005; // scales this close are one step
} // namespace

double in(double scale)
{
    // The margin skips a step the scale is practically on: 0.333 goes to 0.5, not 0.33.
    for (double s : kSteps)
        if (s > scale + kSame)
            return s;
    return kMax;
}

double out(double scale)
{
    for (auto s = kSteps.rbegin(); s != kSteps.rend(); ++s)
        if (*s < scale - kSame)
            return *s;
    return kMin;
}

double stepped(double scale, int steps)
{
    for (; steps > 0; --steps)
        scale = in(scale);
    for (; steps < 0; ++steps)
        scale = out(scale);
    return scale;
}

double fit(const QSize &content, const QSize &view)
{
    if (content.isEmpty() || view.isEmpty())
        return 1.0;
    const double s = std::min(double(view.width()) / content.width(), double(view.height()) / content.height());
    // Rounded down so that rounding cannot overflow the view: 300 wide in 200 gives 0.66, as 0.67
    // would need 201.
    return std::clamp(std::floor(s * 100) / 100, kMin, kMax);
}

QRect scaled(const QRect &rect, double scale)
{
    // Rounds outward to cover every touched pixel: x 3, width 3 at 0.5 becomes x 1, width 2.
    return QRectF(rect.x() * scale, rect.y() * scale, rect.width() * scale, rect.height() * scale).toAlignedRect();
}

QRect unscaled(const QRect &rect, double scale)
{
    // Needs a nonzero scale; a round trip may return a larger rectangle.
    return scaled(rect, 1.0 / scale);
}

void addShortcuts(QWidget *window, const std::function<double()> &current,
                  const std::function<void(double)> &set, const std::function<double()> &fit)
{
    const auto add = [&](const QKeySequence &keys, const std::function<double()> &scale) {
        auto *shortcut = new QShortcut(keys, window);
        shortcut->setContext(Qt::WidgetWithChildrenShortcut);
        // Copies both callbacks, which must outlive this call.
        QObject::connect(shortcut, &QShortcut::activated, window, [set, scale] { set(scale()); });
    };
    const auto larger = [current] { return in(current()); };
    add(QKeySequence(Qt::CTRL | Qt::Key_Plus), larger);
    add(QKeySequence(Qt::CTRL | Qt::Key_Equal), larger);
    add(QKeySequence(Qt::CTRL | Qt::Key_Minus), [current] { return out(current()); });
    add(QKeySequence(Qt::CTRL | Qt::Key_0), fit);
    add(QKeySequence(Qt::CTRL | Qt::Key_1), [] { return 1.0; });
}

} // namespace zoom
