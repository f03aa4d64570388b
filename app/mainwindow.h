#pragma once
// The main window: the program's windows live in its area over the background picture. Its
// close box does nothing; only the menu's "ВЫХОД" ends the run.

#include <QMainWindow>

class QLabel;
class QMdiArea;

class MainWindow : public QMainWindow {
public:
    MainWindow();
    QMdiArea *area() const { return m_area; }
    // The status line names the account the run works as: "Работает: ivanova".
    void showAccount(const QString &account);

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    QMdiArea *m_area;
    QLabel *m_account;
};
