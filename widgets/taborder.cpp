#include "widgets/taborder.h"

#include <QList>
#include <QWidget>

#include <algorithm>

namespace {

// The places Tab stops at for `w`: itself when it takes focus, otherwise those of the fields
// and buttons it holds (a bar's buttons), in their present order, read from the start of the
// window's chain (what `w` holds may come before `w` itself there: a bar made before the
// section it was then put in). Qt moves a stop together with what it holds, so a stop inside
// another one is not listed.
QList<QWidget *> stops(QWidget *w)
{
    if (w->focusPolicy() != Qt::NoFocus)
        return {w};
    QList<QWidget *> found;
    QWidget *start = w->window();
    for (QWidget *x = start->nextInFocusChain(); x && x != start; x = x->nextInFocusChain()) {
        if (!w->isAncestorOf(x) || x->focusPolicy() == Qt::NoFocus)
            continue;
        const bool inside = std::any_of(found.begin(), found.end(), [x](QWidget *s) { return s->isAncestorOf(x); });
        if (!inside)
            found << x;
    }
    return found;
}

} // namespace

void tabInOrder(std::initializer_list<QWidget *> widgets)
{
    QWidget *previous = nullptr;
    for (QWidget *w : widgets)
        for (QWidget *stop : stops(w)) {
            if (previous)
                QWidget::setTabOrder(previous, stop);
            previous = stop;
        }
}
