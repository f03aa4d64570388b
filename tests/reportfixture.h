#pragma once
// The base of the report tests that read the server through the procedures' fixture: the
// templates and a Calc of the test program's own, the site's hours 14:00 and 12:00, scripted
// dialogs for every test function, and after each the templates as they were installed.
#include "calcfixture.h"
#include "test_procedures.h"

#include "core/dialogs.h"
#include "core/globals.h"
#include "scripteddialogs.h"

class ReportTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        globals().calchourz = QStringLiteral("14:00:00");
        globals().calchourv = QStringLiteral("12:00:00");
        QVERIFY(m_setup.start());
    }
    void init() { setDialogs(std::make_unique<ScriptedDialogs>()); }
    void cleanup()
    {
        f.close();
        QCOMPARE(m_setup.changedTemplate(), QString());
    }

protected:
    ProcedureFixture f;
    calcfixture::CalcTestSetup m_setup;
};
