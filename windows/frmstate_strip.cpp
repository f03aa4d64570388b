/*
 * Builds the strip's controls at fixed pixel positions and hands back those the window works with;
 * connecting them is left to the caller. All of them are children of the window, which therefore
 * owns them. As the widths are fixed, texts are made to fit by narrowing the font, and the two
 * helpers for that serve the window's category list as well.
 */
#include "windows/frmstate_strip.h"

#include "widgets/mystatecont.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyleOptionComboBox>

#include <algorithm>

using namespace roomstate;

namespace {
// No resize changes the separator, so it reaches the bottom edge only in a window up to this
// height.
constexpr int kLineHeight = 670;

// The legend in the plan's colours, top to bottom.
const QVector<QPair<QString, Fill>> kLegend{
    {QStringLiteral("Предв.забр."), Fill::Booked},   {QStringLiteral("Забр.со сч."), Fill::BookedInvoiced},
    {QStringLiteral("Забр.и опл."), Fill::BookedPaid}, {QStringLiteral("Свободно"), Fill::Free},
    {QStringLiteral("Занято"), Fill::Occupied},       {QStringLiteral("Ожидание"), Fill::Waiting},
};

QFont stripFont(int pointSize, bool bold = false)
{
    QFont f;
    f.setPointSize(pointSize);
    f.setBold(bold);
    return f;
}
} // namespace

void narrowToFit(QWidget *control, const QStringList &texts, int space)
{
    QFont f = control->font();
    // Tries 100, 95 and so on down to 75 and stops at the first stretch at which all texts fit. If
    // none does, the font stays at 75 and a text may still be cut; an empty list fits at 100.
    for (int stretch = 100; stretch >= 75; stretch -= 5) {
        f.setStretch(stretch);
        const QFontMetrics fm(f);
        if (std::all_of(texts.begin(), texts.end(), [&](const QString &t) { return fm.horizontalAdvance(t) <= space; }))
            break;
    }
    control->setFont(f);
}

int comboTextSpace(const QComboBox *combo)
{
    // The style works out the width from the combo's present size and style sheet, so both must be
    // set before this is called.
    QStyleOptionComboBox option;
    option.initFrom(combo);
    option.frame = combo->hasFrame();
    return combo->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, combo).width();
}

StateStrip buildStateStrip(QWidget *window, int stripWidth)
{
    StateStrip strip;
    auto *legend = new QLabel(QStringLiteral("Легенда:"), window);
    legend->setFont(stripFont(8, true));
    legend->setGeometry(2, 4, 70, 16);
    for (int i = 0; i < kLegend.size(); ++i) {
        // Rows stand 18 pixels apart. The sixth starts at 24 + 90 = 114 and its caption ends at
        // 130, above the date field at 136; a seventh would run into that field.
        const int top = 24 + 18 * i;
        auto *swatch = new QLabel(window);
        swatch->setObjectName(QStringLiteral("swatch%1").arg(i + 1));
        swatch->setAccessibleName(kLegend[i].first);
        swatch->setFrameStyle(QFrame::Box | QFrame::Plain);
        // Without this the label would not paint its Window colour, and the swatch would show only
        // its frame, which is drawn in WindowText.
        swatch->setAutoFillBackground(true);
        QPalette p = swatch->palette();
        p.setColor(QPalette::Window, colour(kLegend[i].second));
        p.setColor(QPalette::WindowText, Qt::black);
        swatch->setPalette(p);
        swatch->setGeometry(2, top + 2, 11, 11);
        // Clear of the separator line at the strip's right edge.
        auto *caption = new QLabel(kLegend[i].first, window);
        caption->setFont(stripFont(8));
        // The caption ends at 16 + 55 = 71; in a strip of 75 the separator stands at 74.
        caption->setGeometry(16, top, 55, 16);
        narrowToFit(caption, {caption->text()}, caption->width());
    }

    // Both fields are fitted to the same date sample, so the shorter time gets letters of the same
    // width as the date.
    const auto field = [window](const QString &name, const QString &mask, const QString &accessible, int top) {
        auto *edit = new QLineEdit(window);
        edit->setObjectName(name);
        edit->setAccessibleName(accessible);
        edit->setInputMask(mask);
        edit->setFont(stripFont(8));
        edit->setGeometry(2, top, 70, 22);
        // The field's frame and margins take 8 of its pixels.
        narrowToFit(edit, {QStringLiteral("00.00.0000")}, edit->width() - 8);
        return edit;
    };
    strip.txtDate = field(QStringLiteral("txtDate"), QStringLiteral("99.99.9999"), QStringLiteral("Дата"), 136);
    strip.txtTime = field(QStringLiteral("txtTime"), QStringLiteral("99:99:99"), QStringLiteral("Время"), 162);

    // FrmState::buildStrip() pairs these with its actions by position, and FrmState::button()
    // finds a button by its caption, so neither the order nor the words can change here alone.
    const QStringList buttons{QStringLiteral("Календарь"), QStringLiteral("Тек. время"),
                              QStringLiteral("Начало дня"), QStringLiteral("Итого")};
    for (int i = 0; i < buttons.size(); ++i) {
        auto *b = new QPushButton(buttons[i], window);
        b->setFont(stripFont(8));
        // Tops run 190, 218, 246, 274; the last button ends at 298, above the filter box at 304.
        b->setGeometry(2, 190 + 28 * i, 70, 24);
        strip.buttons << b;
    }
    strip.filter = new QCheckBox(QStringLiteral("Фильтр"), window);
    strip.filter->setObjectName(QStringLiteral("chkFilter"));
    strip.filter->setFont(stripFont(8));
    strip.filter->setGeometry(2, 304, 70, 20);
    strip.combo = new QComboBox(window);
    strip.combo->setObjectName(QStringLiteral("Combo1"));
    strip.combo->setAccessibleName(QStringLiteral("Категория"));
    strip.combo->setFont(stripFont(8));
    // A slim arrow leaves the category's name more of the strip's width.
    strip.combo->setStyleSheet(QStringLiteral("QComboBox { padding-left: 3px; } QComboBox::drop-down { width: 12px; }"));
    strip.combo->setGeometry(2, 328, 70, 22);
    // The filter box starts unticked, so the list starts disabled; FrmState::filterClicked() keeps
    // the two in step.
    strip.combo->setEnabled(false);

    auto *line = new QFrame(window);
    line->setObjectName(QStringLiteral("Line1"));
    line->setFrameShape(QFrame::VLine);
    line->setFrameShadow(QFrame::Plain);
    // The line takes the strip's last pixel column: 74 for a width of 75, just left of the page
    // frame.
    line->setGeometry(stripWidth - 1, 0, 1, kLineHeight);
    return strip;
}
