#pragma once
// The report procedures the reports menu runs directly (bars 3 to 6): each asks what it
// needs with its dialogs and builds its workbook in Calc.

// "ОТЧЕТ ПО ПУТЕВКАМ ЗА ПЕРИОД": a month, then a voucher type.
void opp0();
// "ЖУРНАЛ-ОТЧЕТ ПО ПУТЕВКАМ": the vouchers begun since a date.
void opp1();
// "РЕЕСТР БОЛЬНЫХ, ПОЛУЧИВШИХ ЛЕЧЕНИЕ ЗА ПЕРИОД": a month.
void reestr();
// "ВОЗРАСТНАЯ СТАТИСТИКА": a span of months, then the age range dialog.
void agestat();
