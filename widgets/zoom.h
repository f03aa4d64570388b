#pragma once
// Zoom of the painted chessboard and floor plans: the steps of Ctrl++ / Ctrl+− and of the
// wheel with Ctrl, the scale that fits a drawing into its view, and the window's shortcuts.
// The drawings keep their geometry at 100 %; a zoom only scales how they are shown.

#include <QRect>
#include <QSize>

#include <functional>

class QWidget;

namespace zoom {

inline constexpr double kMin = 0.1;
inline constexpr double kMax = 4.0;

// The next step above or below a scale (1 is always a step).
double in(double scale);
double out(double scale);
// `steps` steps up (positive) or down from a scale.
double stepped(double scale, int steps);
// The largest scale at which `content` (at 100 %) fits into `view`, within the steps' range.
double fit(const QSize &content, const QSize &view);

// A rectangle of a drawing at 100 % as shown at a zoom (covering every pixel it touches),
// and a shown area back at 100 %.
QRect scaled(const QRect &rect, double scale);
QRect unscaled(const QRect &rect, double scale);

// Ctrl++ (and Ctrl+=), Ctrl+−, Ctrl+0 (fit to the window) and Ctrl+1 (100 %) on the window
// and its children: each hands `set` the scale that follows from `current` (or `fit`).
void addShortcuts(QWidget *window, const std::function<double()> &current,
                  const std::function<void(double)> &set, const std::function<double()> &fit);

} // namespace zoom
