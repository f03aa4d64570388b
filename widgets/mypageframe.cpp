/*
 * Lays out wrapping tabs by calculation alone: layoutAt() derives the rectangles from the captions
 * and a width, and drawing, hit testing and height ask it afresh, so no row positions are stored.
 * A new choice runs from mytabrow::setCurrent() through currentChanged to the page stack and on to
 * activePageChanged. Tabs, stack and m_pages are filled in the same order, so one index serves all
 * three.
 */
#include "widgets/mypageframe.h"

#include <QMouseEvent>
#include <QPainter>
#include <QStackedWidget>

namespace {
constexpr int kTabPadding = 10; // on either side of a caption
}

mytabrow::mytabrow(QWidget *parent) : QWidget(parent)
{
}

void mytabrow::addTab(const QString &caption)
{
    m_captions.append(caption);
    // The first tab becomes current without a signal; the stack likewise shows its first page by
    // itself.
    if (m_current < 0)
        m_current = 0;
    update();
}

void mytabrow::clear()
{
    m_captions.clear();
    m_current = -1;
    update();
}

void mytabrow::setCurrent(int i)
{
    // Also absorbs the -1 that tabAt() gives for a click beside the tabs.
    if (i < 0 || i >= m_captions.size() || i == m_current)
        return;
    m_current = i;
    update();
    emit currentChanged(i);
}

QVector<QRect> mytabrow::layoutAt(int width) const
{
    QVector<QRect> rects;
    // Measured in the plain font, so the rows do not shift when the current tab turns bold.
    const QFontMetrics metrics(font());
    int x = 0;
    int y = 0;
    for (const QString &caption : m_captions) {
        const int w = metrics.horizontalAdvance(caption) + 2 * kTabPadding;
        // The test on x lets a caption wider than the row stay alone in it instead of leaving an
        // empty row above. At width 200, tabs of 90, 80 and 60 put the third on row two, since 170
        // + 60 exceeds 200, and heightAt() gives 44.
        if (x > 0 && x + w > width) {
            x = 0;
            y += kTabHeight;
        }
        rects.append(QRect(x, y, w, kTabHeight));
        x += w;
    }
    return rects;
}

int mytabrow::heightAt(int width) const
{
    const QVector<QRect> rects = layoutAt(width);
    return rects.isEmpty() ? kTabHeight : rects.last().bottom() + 1;
}

QRect mytabrow::tabRect(int i) const
{
    // value() yields a null rectangle for an index out of range.
    return layoutAt(width()).value(i);
}

int mytabrow::tabAt(const QPoint &point) const
{
    const QVector<QRect> rects = layoutAt(width());
    for (int i = 0; i < rects.size(); ++i)
        if (rects[i].contains(point))
            return i;
    return -1;
}

void mytabrow::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    const QVector<QRect> rects = layoutAt(width());
    for (int i = 0; i < rects.size(); ++i) {
        const QRect r = rects[i].adjusted(0, 0, -1, -1);
        p.fillRect(r, i == m_current ? palette().base() : palette().button());
        p.setPen(palette().color(QPalette::Mid));
        p.drawRect(r);
        QFont f = font();
        f.setBold(i == m_current);
        p.setFont(f);
        p.setPen(palette().color(QPalette::ButtonText));
        p.drawText(r, Qt::AlignCenter, m_captions[i]);
    }
}

void mytabrow::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        setCurrent(tabAt(event->position().toPoint()));
}

mypageframe::mypageframe(QWidget *parent)
    : QWidget(parent), m_tabs(new mytabrow(this)), m_stack(new QStackedWidget(this))
{
    connect(m_tabs, &mytabrow::currentChanged, this, [this](int i) {
        m_stack->setCurrentIndex(i);
        emit activePageChanged(i);
    });
}

QWidget *mypageframe::addPage(const QString &caption)
{
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("page%1").arg(m_pages.size() + 1));
    m_pages.append(page);
    m_stack->addWidget(page);
    m_tabs->addTab(caption);
    // The new tab may open another row, which pushes the pages down.
    relayout();
    return page;
}

void mypageframe::clear()
{
    for (QWidget *page : std::as_const(m_pages))
        delete page; // leaves the stack as it goes
    m_pages.clear();
    m_tabs->clear();
}

void mypageframe::setActivePage(int i)
{
    m_tabs->setCurrent(i);
}

int mypageframe::pageHeight() const
{
    // Stays at 0 when the rows of tabs are taller than the frame.
    return std::max(0, height() - m_tabs->heightAt(width()));
}

void mypageframe::relayout()
{
    const int tabHeight = m_tabs->heightAt(width());
    m_tabs->setGeometry(0, 0, width(), tabHeight);
    m_stack->setGeometry(0, tabHeight, width(), pageHeight());
}

void mypageframe::resizeEvent(QResizeEvent *)
{
    relayout();
}
