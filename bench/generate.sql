-- A large resort for the chessboard benchmark: @buildings buildings of 50 rooms (1 to 3
-- beds, five floors of ten), five years of stays up to a week from today and booking lines
-- up to four months ahead, each guest and booker a row of their own. A desk could hold it:
-- every bed has one ten-day slot after another, and a slot holds at most one stay or one
-- booking line of that bed, so no room is ever over capacity at noon, except in the few
-- forced stays added at the end.
-- Run as administrator on a database that has the schema loaded, after
-- SET @buildings = ...; values are made from the slot numbers alone, so every run gives
-- the same resort for the same day.
SET @d0 = CURDATE() - INTERVAL 5 YEAR;
SET @stays_until = DATEDIFF(CURDATE() + INTERVAL 7 DAY, @d0);
SET @bookings_until = DATEDIFF(CURDATE() + INTERVAL 4 MONTH, @d0);

INSERT INTO korpstat (ckorp, netag)
SELECT LPAD(seq, 2, '0'), 5 FROM seq_1_to_999 WHERE seq <= @buildings;

INSERT INTO korpus (ckorp, ckomn, netag, x, y, nmest)
SELECT LPAD(b.seq, 2, '0'), CONCAT(f.seq, LPAD(n.seq, 2, '0')), f.seq, n.seq * 24, (5 - f.seq) * 168,
       1 + (b.seq * 7 + f.seq * 3 + n.seq) % 3
FROM seq_1_to_999 b JOIN seq_1_to_5 f JOIN seq_1_to_10 n
WHERE b.seq <= @buildings;

-- The slots of every bed: a stay or a booking of 4 to 8 nights from 14:00 of the slot's
-- first or second day to 12:00 of its last night's morning, always within the slot. Up to
-- a week from today seven in ten slots hold a stay and two a booking line kept from the
-- past; later, two in three hold a booking line.
SET SESSION max_heap_table_size = 1024 * 1024 * 1024;
CREATE TEMPORARY TABLE slots ENGINE = MEMORY
SELECT k.ckorp, k.ckomn, s.seq AS slot, CRC32(CONCAT_WS('/', k.ckorp, k.ckomn, bed.seq, s.seq)) AS h
FROM korpus k JOIN seq_1_to_3 bed ON bed.seq <= k.nmest JOIN seq_0_to_199 s
WHERE s.seq * 10 <= @bookings_until;

INSERT INTO zasel (nid, ttz, ttv, ckorp, ckomn)
SELECT 0, TIMESTAMP(@d0 + INTERVAL (slot * 10 + h % 2) DAY, '14:00:00'),
       TIMESTAMP(@d0 + INTERVAL (slot * 10 + h % 2 + 4 + h % 5) DAY, '12:00:00'), ckorp, ckomn
FROM slots
WHERE slot * 10 <= @stays_until AND h % 10 < 7;

INSERT INTO bronir (nid, ddub, ddn, ddk, ttn, ttk, ckorp, ckomn, nmest)
SELECT 0, @d0 + INTERVAL (slot * 10) DAY - INTERVAL 30 DAY,
       @d0 + INTERVAL (slot * 10 + h % 2) DAY, @d0 + INTERVAL (slot * 10 + h % 2 + 3 + h % 5) DAY,
       TIMESTAMP(@d0 + INTERVAL (slot * 10 + h % 2) DAY, '14:00:00'),
       TIMESTAMP(@d0 + INTERVAL (slot * 10 + h % 2 + 4 + h % 5) DAY, '12:00:00'), ckorp, ckomn, 1
FROM slots
WHERE IF(slot * 10 <= @stays_until, h % 10 IN (7, 8), h % 3 < 2);

-- A few stays stored in spite of a full room, as the desk may force them.
INSERT INTO zasel (nid, ttz, ttv, ckorp, ckomn)
SELECT 0, TIMESTAMP(CURDATE() + INTERVAL 1 DAY, '14:00:00'), TIMESTAMP(CURDATE() + INTERVAL 4 DAY, '12:00:00'),
       ckorp, ckomn
FROM korpus WHERE ckorp = '01' AND ckomn LIKE '1%';

DROP TEMPORARY TABLE slots;

UPDATE zasel SET nid = rowid;
INSERT INTO ludi (nid, cfam, cimya, cotch, ddr)
SELECT rowid, CONCAT('ГОСТЬ', rowid), 'ИВАН', 'ПЕТРОВИЧ', '1970-01-01' + INTERVAL (rowid % 18000) DAY FROM zasel;

UPDATE bronir SET nid = rowid;
INSERT INTO ktobron (nid, cfam, cimya, cotch)
SELECT rowid, CONCAT('БРОНЬ', rowid), 'АННА', 'СЕРГЕЕВНА' FROM bronir;

ANALYZE TABLE korpstat, korpus, zasel, ludi, bronir, ktobron;
