#pragma once
// A page frame whose tabs wrap onto further rows when they do not fit in one: the row of
// tabs on top, the pages below it. Pages are plain widgets that the owner fills and lays out.

#include <QStringList>
#include <QVector>
#include <QWidget>

class QStackedWidget;

// The wrapping row of tabs: as many rows as the captions need at the current width.
class mytabrow : public QWidget {
    Q_OBJECT
public:
    explicit mytabrow(QWidget *parent = nullptr);

    void addTab(const QString &caption);
    // No tabs, none current.
    void clear();
    int count() const { return m_captions.size(); }
    QString caption(int i) const { return m_captions.at(i); }
    int current() const { return m_current; }
    void setCurrent(int i);

    // The height all rows of tabs take at a width.
    int heightAt(int width) const;
    // The tab at a point, -1 when none.
    int tabAt(const QPoint &point) const;
    QRect tabRect(int i) const;

    static constexpr int kTabHeight = 22;

signals:
    void currentChanged(int i);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    QVector<QRect> layoutAt(int width) const;

    QStringList m_captions;
    int m_current = -1;
};

class mypageframe : public QWidget {
    Q_OBJECT
public:
    explicit mypageframe(QWidget *parent = nullptr);

    QWidget *addPage(const QString &caption);
    // Deletes every page with its children at once and every tab.
    void clear();
    int pageCount() const { return m_pages.size(); }
    QString caption(int i) const { return m_tabs->caption(i); }
    int activePage() const { return m_tabs->current(); }
    void setActivePage(int i);
    mytabrow *tabs() const { return m_tabs; }

    // The inner height of a page, under the tabs.
    int pageHeight() const;
    // Places the tabs and the pages for the frame's current size.
    void relayout();

signals:
    void activePageChanged(int i);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    mytabrow *m_tabs;
    QStackedWidget *m_stack;
    QVector<QWidget *> m_pages;
};
