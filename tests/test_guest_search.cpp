// The guest search: what the statement lists for each kind of value, and the dialog as the
// check-in window's Locate opens it (found, nobody found, closed without a search).
#include "checkinfixture.h"
#include "core/fields/ludi.h"

#include "core/dialogs.h"
#include "scripteddialogs.h"
#include "widgets/windowarea.h"
#include "widgets/rowsetgrid.h"
#include "windows/frmludifind_cs.h"
#include "windows/frmzasel_cs.h"

#include <QLineEdit>
#include <QPushButton>

using namespace fields;
using namespace checkinfixture;
using S = FrmZasel::Section;

class GuestSearchTest : public CheckinTest {
    Q_OBJECT

private slots:
    void listed_data();
    void listed();
    void dialogLoadsTheChosenGuest();
    void nobodyFound();
    void closedWithoutSearch();

private:
    void prepare() override;
    // Opens the search from the window's Locate, fills it and presses "Найти" (or closes it).
    void search(FrmZasel &w, const QHash<QString, QString> &values, bool find = true);

    bool m_dialogSeen = false;
};

void GuestSearchTest::prepare()
{
    // Wildcard characters in stored names.
    QVERIFY(m_f.db->runSql(QStringLiteral("INSERT INTO ludi (nid, cfam, cimya, cotch) VALUES "
                                          "(7, 'ЛЕ_ВИН', 'ЯН', 'ЯНОВИЧ'), (8, 'ЛЕБВИН', 'ЯН', 'ЯНОВИЧ'), "
                                          "(9, 'СТО%', 'ЯН', 'ЯНОВИЧ');")));
}

void GuestSearchTest::listed_data()
{
    QTest::addColumn<QStringList>("values"); // cfam, cimya, cotch, ckorp, ckomn, cnomer
    QTest::addColumn<QVector<qint64>>("guests"); // one per row, sorted

    const QVector<qint64> petrov6{1, 1, 1, 1, 1, 1};
    // Everyone, once per voucher and stay: ПЕТРОВ has two vouchers and three stays.
    QTest::newRow("all empty") << QStringList{"", "", "", "", "", ""}
                               << (petrov6 + QVector<qint64>{2, 3, 4, 5, 6, 7, 8, 9});
    QTest::newRow("two vouchers by three stays") << QStringList{"ПЕТРОВ", "", "", "", "", ""} << petrov6;
    QTest::newRow("part of a surname anywhere") << QStringList{"ЕЦ", "", "", "", "", ""} << QVector<qint64>{6};
    QTest::newRow("typed in small letters, blanks around") << QStringList{" козл ", "", "", "", "", ""}
                                                           << QVector<qint64>{3};
    QTest::newRow("first name and patronymic") << QStringList{"", "ЮРИЙ", "ЮРЬЕВ", "", "", ""} << QVector<qint64>{6};
    // A room of one of the guest's stays; guests who never stayed are listed whatever is asked.
    QTest::newRow("building and room") << QStringList{"", "", "", "1", "102", ""}
                                       << QVector<qint64>{1, 1, 5, 7, 8, 9};
    QTest::newRow("room of nobody") << QStringList{"", "", "", "", "999", ""} << QVector<qint64>{5, 7, 8, 9};
    // A voucher number; guests without a voucher are listed whatever is asked.
    QTest::newRow("voucher number") << QStringList{"", "", "", "", "", "АБ 000000"}
                                    << QVector<qint64>{1, 1, 1, 5, 7, 8, 9};
    QTest::newRow("voucher of nobody, named") << QStringList{"ПЕТРОВ", "", "", "", "", "ЯЯ"} << QVector<qint64>{};
    // Wildcards typed by the clerk stand for themselves.
    QTest::newRow("underscore") << QStringList{"_", "", "", "", "", ""} << QVector<qint64>{7};
    QTest::newRow("percent") << QStringList{"%", "", "", "", "", ""} << QVector<qint64>{9};
    QTest::newRow("nobody") << QStringList{"НЕТТАКИХ", "", "", "", "", ""} << QVector<qint64>{};
}

void GuestSearchTest::listed()
{
    QFETCH(QStringList, values);
    QFETCH(QVector<qint64>, guests);
    const auto found = searchGuests(*m_f.desk, {values[0], values[1], values[2], values[3], values[4], values[5]});
    QVERIFY(found);
    QCOMPARE(found->columns, QStringList({"lnid", "cfam", "cimya", "cotch", "ddr", "addrstr", "mrstr", "cnomer",
                                          "ddp", "ddo"}));
    QVector<qint64> ids;
    for (int r = 0; r < found->size(); ++r)
        ids << found->value(r, QStringLiteral("lnid")).toLongLong();
    std::sort(ids.begin(), ids.end());
    QCOMPARE(ids, guests);
}

void GuestSearchTest::search(FrmZasel &w, const QHash<QString, QString> &values, bool find)
{
    testdb::onNextDialog<FrmLudiSearch>(&m_dialogSeen, [values, find](FrmLudiSearch *dialog) {
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Поиск отдыхающих"));
        for (auto it = values.begin(); it != values.end(); ++it)
            dialog->field(it.key())->setText(it.value());
        if (!qEnvironmentVariableIsEmpty("STEVARA_SHOTS"))
            dialog->grab().save(qEnvironmentVariable("STEVARA_SHOTS") + "/ludisearch.png");
        if (find)
            dialog->findButton()->click();
        else
            dialog->reject();
    });
    w.bar(S::Guest)->click(mypicbtns::cmdLocate);
    QVERIFY(m_dialogSeen);
}

void GuestSearchTest::dialogLoadsTheChosenGuest()
{
    FrmZasel *w = openZasel();
    QVERIFY(w);
    // Every row of the list is ПЕТРОВ's, once per voucher and stay; the first is taken.
    scriptDialogs().rows = {0};
    search(*w, {{QStringLiteral("cfam"), QStringLiteral("ПЕТР")}});
    QCOMPARE(scriptDialogs().shown.size(), 1);
    const auto &list = scriptDialogs().shown.first();
    QCOMPARE(list.kind, QStringLiteral("list"));
    QCOMPARE(list.table.rows.size(), 6);
    QCOMPARE(list.table.headings.size(), 10);
    QCOMPARE(list.table.headings[1], QStringLiteral("Фамилия"));
    CheckinTables &t = w->tables();
    // The window holds that guest alone, with every voucher, period and stay of the guest.
    QCOMPARE(t.curludi.count(), 1);
    QCOMPARE(t.curludi.value(ludi::lnid).toLongLong(), 1);
    QCOMPARE(w->field(ludi::cfam)->text(), QStringLiteral("ПЕТРОВ"));
    QCOMPARE(t.curput.count(), 2);
    QCOMPARE(t.curpo.count(), 2);
    QCOMPARE(t.curzasel.count(), 3);
    QCOMPARE(enabledButtons(w->bar(S::Guest)), QStringLiteral("cmdNew cmdEdit cmdDelete cmdLocate cmdClose"));
    QCOMPARE(enabledButtons(w->bar(S::Stays)), QStringLiteral("cmdNext cmdEnd cmdNew cmdEdit cmdDelete"));
    QVERIFY(w->field(ludi::cfam)->isReadOnly());

    // A guest without any rows: empty child grids, and no way to add a period.
    search(*w, {{QStringLiteral("cfam"), QStringLiteral("ОРЛОВ")}});
    QCOMPARE(t.curludi.value(ludi::lnid).toLongLong(), 5);
    QCOMPARE(w->grid(S::Periods)->model()->rowCount(), 0);
    QCOMPARE(enabledButtons(w->bar(S::Periods)), QString());
    QVERIFY(w->bar(S::Periods)->button(mypicbtns::cmdNew)->isHidden());
}

void GuestSearchTest::nobodyFound()
{
    FrmZasel *w = openZasel();
    QVERIFY(w);
    search(*w, {{QStringLiteral("cfam"), QStringLiteral("НЕТТАКИХ")}, {QStringLiteral("ckorp"), QStringLiteral("1")}});
    QCOMPARE(scriptDialogs().shown.size(), 1);
    QCOMPARE(scriptDialogs().shown.first().text, QStringLiteral("Поиск неудачный"));
    QCOMPARE(scriptDialogs().shown.first().title, QStringLiteral("Внимание!"));
    QCOMPARE(w->tables().curludi.count(), 0);
    QVERIFY(w->field(ludi::cfam)->text().isEmpty());
    QCOMPARE(enabledButtons(w->bar(S::Guest)), QStringLiteral("cmdNew cmdLocate cmdClose"));
    for (S s : {S::Vouchers, S::Periods, S::Stays}) {
        QCOMPARE(enabledButtons(w->bar(s)), QString());
        QCOMPARE(w->grid(s)->model()->rowCount(), 0);
    }
}

void GuestSearchTest::closedWithoutSearch()
{
    FrmZasel *w = openZasel();
    QVERIFY(w);
    search(*w, {{QStringLiteral("cfam"), QStringLiteral("ПЕТРОВ")}}, false);
    QCOMPARE(scriptDialogs().shown.size(), 0);
    QCOMPARE(w->tables().curludi.count(), 0);
    QCOMPARE(enabledButtons(w->bar(S::Guest)), QStringLiteral("cmdNew cmdLocate cmdClose"));
}

QTEST_MAIN(GuestSearchTest)
#include "test_guest_search.moc"
