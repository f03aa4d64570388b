#pragma once
// The check-in window's section "ПУТЕВКИ:": the current guest's vouchers, new or attached,
// edited and deleted; after a Save the stay the server asks for is handed to the stays.

#include "core/checkinvouchers.h"
#include "windows/frmzasel_sections.h"

class VoucherSection : public ChildSection {
    Q_OBJECT
public:
    VoucherSection(CheckinLock &lock, mypicbtns *bar, QWidget *parent);

    // What the row being added is (none outside adding).
    checkinvouchers::Mark mark() const { return m_mark; }

signals:
    // The stay the server asked for after a new or attached voucher.
    void stayAsked(const checkinvouchers::StayInstruction &instruction);

private:
    void newVoucher();
    SaveAnswer storeVoucher();
    void afterVoucherSave(SaveAnswer answer);
    void undoVoucher();
    void deleteVoucher();
    void pickVoucherDate(const QString &column);
    void voucherCellLeft(int column);

    checkinvouchers::Mark m_mark = checkinvouchers::Mark::None;
    checkinvouchers::StayInstruction m_stay; // asked for by the last Save
    bool m_placingCursor = false;            // a picker puts the cursor on its column
};
