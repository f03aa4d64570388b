-- Vouchers for the report benchmark on the generated resort: one voucher per stay (each
-- stay has a guest of its own), over the stay's own days, of one of four types.
-- Run as administrator once the resort is generated; bench/run does so on first use.
INSERT INTO tip (nkod, ctip) VALUES (1, 'ПУТЕВКА'), (2, 'КУРСОВКА'), (3, 'ЛЕЧЕНИЕ'), (14, 'ОТДЫХ');

INSERT INTO putevki (nid, cnomer, ddp, ddo, ttp, tto, ntip, lotrtalon, price)
SELECT rowid, CONCAT('В-', rowid), DATE(ttz), DATE(ttv), ttz, ttv, ELT(1 + rowid % 4, 1, 2, 3, 14), 1,
       1000 + (rowid % 50) * 100 + 0.50
FROM zasel;

INSERT INTO ludiput (nidchel, nidput) SELECT nid, rowid FROM zasel;

ANALYZE TABLE tip, putevki, ludiput;
