// Hostile text in the clerk's fields: quotes, backslashes, LIKE wildcards, Cyrillic, four-byte
// characters, control characters, NUL and long texts are stored as typed (names in upper
// case, without surrounding blanks), and a text longer than its field is cut with a notice
// that says so, the field showing the text from its start; never an SQL error.
#include "core/fields/ktobron.h"
#include "core/fields/putevki.h"
#include "testsupport.h"

#include "core/dialogs.h"
#include "scripteddialogs.h"
#include "core/booking.h"
#include "core/checkin.h"
#include "core/checkinvouchers.h"
#include "core/dictionary.h"
#include "core/korpstat.h"
#include "core/proc_cs.h"
#include "core/roomplan.h"
#include "widgets/mypicbtns.h"
#include "widgets/textlimit.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QtTest>

using namespace fields;
using db::Param;

namespace {
// Each box becomes one "title text" string, in the order shown, so a comparison with a whole list
// also catches an extra or a missing box.
QStringList shown()
{
    QStringList texts;
    for (const ScriptedDialogs::Shown &box : scriptDialogs().shown)
        texts << box.title + u' ' + box.text;
    return texts;
}

// Ten characters with the NUL as the fifth: code that stops at a zero would give back only the
// first four letters.
const QString kWithNul = QStringLiteral("НОЛЬ") + QChar(0) + QStringLiteral("ПОСЛЕ");
} // namespace

class TextFieldsTest : public QObject {
    Q_OBJECT

private slots:
    // QtTest calls this before each data row as well. The recorded boxes are shared by the whole
    // program, and the tests compare the full list, so leftovers would fail the next one.
    void init() { scriptDialogs().shown.clear(); }
    void cutTextIsToldAndShownFromItsStart();
    void limitsCountCharacters_data();
    void limitsCountCharacters();
    void hostileNamesStoredAsTyped_data();
    void hostileNamesStoredAsTyped();
    void longHostileNoteStoredAsTyped();
    void hostileTextInEveryTable();
};

void TextFieldsTest::cutTextIsToldAndShownFromItsStart()
{
    QLineEdit edit;
    // The notice names the field by its accessible name, so the name has to be set before the text
    // is cut.
    edit.setAccessibleName(QStringLiteral("Фамилия"));
    limitText(&edit, 50);
    // 300 characters, of which the surname and the first 44 of the 294 letters after it fit into
    // fifty.
    const QString pasted = QStringLiteral("ИВАНОВ") + QString(294, u'Щ');
    edit.insert(pasted);
    QCOMPARE(edit.text(), pasted.left(50));
    QCOMPARE(edit.cursorPosition(), 0); // the start of the name in view, not its end
    // The expected list has one entry and is compared again below: as long as it still matches, no
    // further box has come up.
    const QStringList notice{kAttention + u' ' + cutNotice(QStringLiteral("Фамилия"), 50)};
    QCOMPARE(shown(), notice);
    // Keys typed at the full field are refused as the clerk watches, without a box.
    edit.setCursorPosition(50);
    // The cursor stands behind the fiftieth character, so the three keys meet a full field rather
    // than the start of the text.
    QTest::keyClicks(&edit, QStringLiteral("xyz"));
    QCOMPARE(edit.text(), pasted.left(50));
    QCOMPARE(shown(), notice);
    // A four-byte character is one of the fifty.
    edit.clear();
    // 49 letters and one four-byte character are fifty characters but 51 UTF-16 units. A limit
    // counted in units would lose the last character or split it.
    edit.insert(QString(49, u'Ж') + QString::fromUcs4(U"😀") + QStringLiteral("ЕЩЁ"));
    QCOMPARE(edit.text(), QString(49, u'Ж') + QString::fromUcs4(U"😀"));
    QCOMPARE(shown().size(), 2);
    // The second cut brought its own notice. It is taken off so that the list can be compared with
    // the single first notice again.
    scriptDialogs().shown.removeLast();
    // A text that fits is taken whole and told nothing.
    edit.clear();
    edit.insert(QStringLiteral("ПЕТРОВ"));
    QCOMPARE(edit.text(), QStringLiteral("ПЕТРОВ"));
    QCOMPARE(shown(), notice);
}

void TextFieldsTest::limitsCountCharacters_data()
{
    // The row's text is put in before the step under test. With -1 the cursor stays where
    // setText() leaves it, at the end.
    QTest::addColumn<QString>("held"); // the field's text, the cursor at its end unless `at`
    QTest::addColumn<int>("at");
    QTest::addColumn<QString>("how"); // "paste", "key" or "set" (from code)
    QTest::addColumn<QString>("put");
    QTest::addColumn<QString>("result");
    QTest::addColumn<bool>("noticed");
    const QString smile = QString::fromUcs4(U"😀");
    const QString ten = QStringLiteral("АБВГДЕЖЗИК");
    // Ten characters here are twenty UTF-16 units, twice what a limit counted in units would let
    // in.
    QTest::newRow("ten four-byte characters fit") << "" << -1 << "paste" << smile.repeated(10)
                                                  << smile.repeated(10) << false;
    QTest::newRow("eleven cut to ten") << "" << -1 << "paste" << smile.repeated(11) << smile.repeated(10)
                                       << true;
    QTest::newRow("a four-byte key as the tenth") << ten.left(9) << -1 << "key" << smile
                                                  << ten.left(9) + smile << false;
    // The field holds ten characters already, so the key is dropped, and a refused key brings no
    // notice, unlike a cut paste.
    QTest::newRow("a key at ten four-byte characters") << smile.repeated(10) << -1 << "key" << "Я"
                                                       << smile.repeated(10) << false;
    // Eight characters are held and two places are free: "12" goes in at the cursor, "3" is lost,
    // and the four letters behind the cursor stay.
    QTest::newRow("a paste in the middle loses its own end") << ten.left(8) << 4 << "paste" << "123"
                                                             << "АБВГ12ДЕЖЗ" << true;
    // One place is free for two characters of two units each. The first goes in whole, and no half
    // of the second follows it.
    QTest::newRow("a paste cut between halves of none") << ten.left(9) << -1 << "paste"
                                                        << smile + smile << ten.left(9) + smile << true;
    // setText() is cut to the same ten characters as a paste, but the clerk did not type this
    // text, so no box is expected.
    QTest::newRow("a text from code cut without a word") << "" << -1 << "set" << smile.repeated(12)
                                                         << smile.repeated(10) << false;
}

void TextFieldsTest::limitsCountCharacters()
{
    QFETCH(QString, held);
    QFETCH(int, at);
    QFETCH(QString, how);
    QFETCH(QString, put);
    QFETCH(QString, result);
    QFETCH(bool, noticed);
    QLineEdit edit;
    edit.setAccessibleName(QStringLiteral("Имя"));
    limitText(&edit, 10);
    edit.setText(held);
    if (at >= 0)
        edit.setCursorPosition(at);
    // Cleared after the field is prepared, so only boxes from the step under test are counted.
    scriptDialogs().shown.clear();
    // The events are built by hand so that one key press carries both UTF-16 halves of a four-byte
    // character in its text.
    if (how == QLatin1String("key")) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, put);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, put);
        QApplication::sendEvent(&edit, &press);
        QApplication::sendEvent(&edit, &release);
    } else if (how == QLatin1String("set")) {
        edit.setText(put);
    } else {
        edit.insert(put);
    }
    QCOMPARE(edit.text(), result);
    QCOMPARE(shown(), noticed ? QStringList{kAttention + u' ' + cutNotice(QStringLiteral("Имя"), 10)} : QStringList());
}

void TextFieldsTest::hostileNamesStoredAsTyped_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("stored");
    QTest::newRow("quotes") << "o'brien \"кавычки\"" << "O'BRIEN \"КАВЫЧКИ\"";
    QTest::newRow("statement in a name") << "x'); DROP TABLE ludi; --" << "X'); DROP TABLE LUDI; --";
    // The value ends in a backslash, which in an SQL literal without escaping would swallow the
    // closing quote.
    QTest::newRow("backslashes") << "a\\b\\\\c\\" << "A\\B\\\\C\\";
    QTest::newRow("wildcards") << "100%_процентов" << "100%_ПРОЦЕНТОВ";
    // The surrounding blanks go and the letter ё gets its own capital, while the hyphen stays.
    QTest::newRow("Cyrillic") << "  ёжикова-щукина " << "ЁЖИКОВА-ЩУКИНА";
    QTest::newRow("four-byte characters") << "😀𝔘𝕏 имя" << "😀𝔘𝕏 ИМЯ";
    QTest::newRow("control characters") << QStringLiteral("ТАБ\tЗВОН\x07") << QStringLiteral("ТАБ\tЗВОН\x07");
    QTest::newRow("NUL inside") << kWithNul << kWithNul;
    // Exactly fifty characters, though 75 UTF-16 units and 150 bytes in UTF-8, so a width taken in
    // either of those would cut it.
    QTest::newRow("fifty four-byte characters") << QString(25, u'Ж') + QString::fromUcs4(U"😀").repeated(25)
                                                << QString(25, u'Ж') + QString::fromUcs4(U"😀").repeated(25);
}

void TextFieldsTest::hostileNamesStoredAsTyped()
{
    QFETCH(QString, typed);
    QFETCH(QString, stored);
    testdb::DeskDatabase d;
    QVERIFY(d.start());
    // The row is given no nid. The test reads one from the same table after the store, so
    // storeBooker() must have put the new key there.
    RowSet bookers = booking::bookersTable();
    bookers.appendRow({{ktobron::cfam, typed},
                       {ktobron::cimya, typed},
                       {ktobron::cotch, QStringLiteral("ОТЧЕСТВО")},
                       {ktobron::ddr, QDate(1980, 5, 17)}});
    QCOMPARE(booking::storeBooker(d.desk.get(), bookers), SaveAnswer::Stored);
    QVERIFY(d.failures.isEmpty());
    const db::QueryResult back = d.admin->exec(QStringLiteral("SELECT cfam, cimya FROM ktobron WHERE nid = ?"),
                                               {Param::integer(bookers.value(ktobron::nid).toLongLong())});
    // Read over the admin connection, so this is what the server holds and not the row kept in
    // memory.
    QCOMPARE(back.first().value(0, "cfam").toString(), stored);
    QCOMPARE(back.first().value(0, "cimya").toString(), stored);
    // A search for it finds it: its wildcards are taken as text.
    const auto found = booking::findBookers(d.desk.get(), booking::SearchInput{typed, {}, {}, {}, {}});
    // The search gets the text as typed, in lower case and with its blanks, and must still meet
    // the stored form.
    QVERIFY(found);
    QCOMPARE(found->size(), 1);
}

void TextFieldsTest::longHostileNoteStoredAsTyped()
{
    testdb::DeskDatabase d;
    QVERIFY(d.start());
    QVERIFY(d.admin->exec(QStringLiteral("INSERT INTO ludi (cfam, cimya, cotch) VALUES ('А', 'Б', 'В')")).ok);
    const qint64 guest = d.admin->exec(QStringLiteral("SELECT MAX(nid) AS n FROM ludi")).first().value(0, "n").toLongLong();
    QString note;
    // The piece is 22 UTF-16 units long: twelve in the literal, where the four-byte character
    // takes two, and ten with the NUL among them.
    const QString piece = QStringLiteral("'\"\\%_ЖЁ😀\t\r\n") + kWithNul;
    while (note.size() < 10000)
        note += piece;
    // 455 pieces make 10010 units. The cut to 10000 leaves 454 whole pieces and the first twelve
    // units of the next, up to its line feed.
    note.truncate(10000);
    // A cut between the halves of a four-byte character would leave a lone surrogate, which has no
    // UTF-8 form and could not come back equal.
    if (note.back().isHighSurrogate())
        note.chop(1);
    db::Params values;
    // The values are matched to the columns by position, so the loop adds exactly one for each
    // name in guestColumns(); a skipped column would shift the rest.
    for (const QString &column : guestColumns()) {
        if (column == QLatin1String("prim"))
            values << Param::text(note);
        else if (column == QLatin1String("cfam") || column == QLatin1String("cimya") || column == QLatin1String("cotch"))
            values << Param::text(QStringLiteral("ГОСТЬ"));
        else if (column == QLatin1String("addrstr") || column == QLatin1String("mrstr"))
            values << Param::text(QString(255, u'Ю'));
        else
            values << Param::null();
    }
    Checkin logic(d.desk.get());
    // Comparing with a filled optional tells true both from false and from an empty result.
    QCOMPARE(logic.updateGuest(guest, values), std::optional<bool>(true));
    QVERIFY(d.failures.isEmpty());
    const db::QueryResult back =
        d.admin->exec(QStringLiteral("SELECT prim, addrstr FROM ludi WHERE nid = ?"), {Param::integer(guest)});
    QCOMPARE(back.first().value(0, "prim").toString(), note);
    QCOMPARE(back.first().value(0, "addrstr").toString(), QString(255, u'Ю'));
}

// A hostile text in a dictionary name, a building code, a room number and a voucher
// number, each as long as its column takes, is stored as the field holds it (a name in upper
// case, codes without the blanks the windows drop), never an SQL error; the guest search
// finds the voucher by it, its wildcards taken as text. One database for all the texts.
void TextFieldsTest::hostileTextInEveryTable()
{
    // Nine UTF-16 units are added at a time, so the loop ends at 10008 units. The columns tested
    // below take far less, and the text is cut for each.
    QString long10k;
    while (long10k.size() < 10000)
        long10k += QStringLiteral("'\"\\%_ЖЁ") + QString::fromUcs4(U"😀");
    // The position in this list also gives the guest's number, 100 and up, by which the last loop
    // knows whose voucher it must find. The names serve as failure messages.
    const QList<QPair<const char *, QString>> texts{
        {"quotes", QStringLiteral("o'b \"к\" `x`")},
        {"backslashes", QStringLiteral("\\a\\\\b\\")},
        {"wildcards", QStringLiteral("%_%_")},
        {"statement", QStringLiteral("'); DELETE FROM korpus; --")},
        {"NUL inside", kWithNul},
        {"four-byte characters", QString::fromUcs4(U"😀𝔘𝕏😀😀 номер")},
        {"control characters", QStringLiteral("\t\x07\x1b[0m\x7f")},
        {"Cyrillic", QStringLiteral("ёжик ЩУКА")},
        {"10,000 characters", long10k},
    };
    testdb::DeskDatabase d;
    QVERIFY(d.start());
    QVERIFY(d.admin->exec(QStringLiteral("INSERT INTO tip (nkod, ctip) VALUES (1, 'КУРСОВКА')")).ok);
    // Gives the first value of the first row. A failed query or an empty result gives "(none)", so
    // a missing row is not mistaken for an empty text.
    const auto back = [&](const QString &sql, const db::Params &params = {}) {
        const db::QueryResult r = d.admin->exec(sql, params);
        return r.ok && !r.first().isEmpty() ? r.first().rows[0].value(0).toString() : QStringLiteral("(none)");
    };
    for (int i = 0; i < texts.size(); ++i) {
        const auto &[name, text] = texts[i];
        Dictionary diagnoses(dictionaries::diagnoses, *d.desk);
        QVERIFY(diagnoses.read());
        diagnoses.rows().setBuffered(true);
        diagnoses.rows().appendRow({{dictionaries::diagnoses.name, text}});
        QVERIFY2(diagnoses.store(true) == SaveAnswer::Stored, name);
        // The highest code belongs to the row just stored. The expected name is first cut to the
        // column's width and then put into the form dictionaryName() gives it.
        QVERIFY2(back(QStringLiteral("SELECT name FROM diagnoses ORDER BY code DESC LIMIT 1")) ==
                     dictionaryName(leftCharacters(text, dictionaries::diagnoses.nameWidth)),
                 name);

        Korpstat buildings(d.desk.get());
        QVERIFY(buildings.read());
        buildings.rows().setBuffered(true);
        buildings.rows().appendRow();
        buildings.startNewRow();
        buildings.rows().setValue(QStringLiteral("ckorp"), text);
        QVERIFY2(buildings.storeCurrent(true), name);
        // Five characters are kept, then the blanks at the end go: "ёжик ЩУКА" is cut to "ёжик "
        // and stored as "ёжик". Four-byte characters count as one each, so five of them fit.
        const QString code = rtrim(leftCharacters(text, 5));
        // The comparison is made on bytes, because a collation could take a different code for an
        // equal one.
        QVERIFY2(back(QStringLiteral("SELECT ckorp FROM korpstat WHERE CAST(ckorp AS BINARY) = CAST(? AS BINARY)"),
                      {Param::text(code)}) == code,
                 name);

        RoomPlan plan(d.desk.get(), code, 1);
        QVERIFY(plan.read());
        const QPoint at = roomplan::position(1, 1, 0, 0);
        // The room has to be placed before it can be given a number, since update() changes the
        // room standing at that position.
        QVERIFY2(plan.place(at) == RoomPlan::Placed::Done, name);
        QVERIFY2(plan.update(at, leftCharacters(text, 5), 2, 1) == RoomPlan::Updated::Done, name);
        // The number loses blanks at both ends. The text of control characters starts with a tab,
        // which trimmed() counts as a blank, so its number begins with the next character.
        QVERIFY2(back(QStringLiteral("SELECT ckomn FROM korpus WHERE CAST(ckorp AS BINARY) = CAST(? AS BINARY)"),
                      {Param::text(code)}) == leftCharacters(text, 5).trimmed(),
                 name);

        const qint64 guest = 100 + i;
        QVERIFY(d.admin->exec(QStringLiteral("INSERT INTO ludi (nid, cfam, cimya, cotch) VALUES (?, 'А', 'Б', 'В')"),
                              {Param::integer(guest)})
                    .ok);
        CheckinTables t;
        t.curput.appendRow({{putevki::lnid, guest},
                            {putevki::cnomer, text},
                            {putevki::ddp, QDate(2030, 5, 1)},
                            {putevki::ddo, QDate(2030, 5, 10)},
                            {putevki::ttp, wallClock(QDate(2030, 5, 1), QTime(14, 0))},
                            {putevki::tto, wallClock(QDate(2030, 5, 11), QTime(12, 0))},
                            {putevki::ntip, 1},
                            {putevki::lotrtalon, true},
                            {putevki::price, QStringLiteral("100.00")}});
        // Two failures are told apart here: an empty result, and an answer whose kind says that
        // nothing was stored.
        const auto stay = checkinvouchers::createVoucher(*d.desk, guest, t.curput);
        QVERIFY2(stay && stay->kind != checkinvouchers::StayInstruction::Kind::NotStored, name);
        const QString number = leftCharacters(text, 50).trimmed();
        // The voucher is reached through ludiput, so the check also proves that it was linked to
        // this guest.
        QCOMPARE(back(QStringLiteral("SELECT p.cnomer FROM putevki p JOIN ludiput lp ON lp.nidput = p.nid "
                                     "WHERE lp.nidchel = ?"),
                      {Param::integer(guest)}),
                 number);
        QVERIFY2(d.failures.isEmpty(), name);
    }
    // Each number finds its own guest only.
    for (int i = 0; i < texts.size(); ++i) {
        // Only the voucher number is filled in. Read as a LIKE pattern, "%_%_" would match any
        // number of two characters or more, so a single hit shows that its wildcards were taken as
        // text.
        const std::optional<db::ResultSet> found =
            searchGuests(*d.desk, GuestSearch{{}, {}, {}, {}, {}, leftCharacters(texts[i].second, 50).trimmed()});
        QVERIFY2(found && found->size() == 1 && found->value(0, QStringLiteral("lnid")).toLongLong() == 100 + i,
                 texts[i].first);
    }
    // Checked once more, because the searches ran after the last check in the first loop.
    QCOMPARE(d.failures.size(), 0);
}

QTEST_MAIN(TextFieldsTest)
#include "test_textfields.moc"
