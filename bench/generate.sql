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

-- Rooms on every second column of the first room row of their floor, as the layout editor
-- places them.
INSERT INTO korpus (ckorp, ckomn, netag, x, y, nmest)
SELECT LPAD(b.seq, 2, '0'), CONCAT(f.seq, LPAD(n.seq, 2, '0')), f.seq, 1 + 48 * (n.seq - 1), 25 + (5 - f.seq) * 168,
       1 + (b.seq * 7 + f.seq * 3 + n.seq) % 3
FROM seq_1_to_999 b JOIN seq_1_to_5 f JOIN seq_1_to_10 n
WHERE b.seq <= @buildings;

-- The slots of every bed, ten days each from a day of its own (d, days from @d0), so that
-- the guests of a resort do not all arrive on the same days: a stay or a booking of 4 to 8
-- nights from 14:00 of the slot's first or second day to 12:00 of its last night's
-- morning, always within the slot. Up to a week from today seven in ten slots hold a stay
-- and two a booking line kept from the past; later, two in three hold a booking line.
SET SESSION max_heap_table_size = 1024 * 1024 * 1024;
CREATE TEMPORARY TABLE slots ENGINE = MEMORY
SELECT k.ckorp, k.ckomn, s.seq * 10 + CRC32(CONCAT_WS('/', k.ckorp, k.ckomn, bed.seq)) % 10 AS d,
       CRC32(CONCAT_WS('/', k.ckorp, k.ckomn, bed.seq, s.seq)) AS h
FROM korpus k JOIN seq_1_to_3 bed ON bed.seq <= k.nmest JOIN seq_0_to_199 s
WHERE s.seq * 10 <= @bookings_until;

INSERT INTO zasel (nid, ttz, ttv, ckorp, ckomn)
SELECT 0, TIMESTAMP(@d0 + INTERVAL (d + h % 2) DAY, '14:00:00'),
       TIMESTAMP(@d0 + INTERVAL (d + h % 2 + 4 + h % 5) DAY, '12:00:00'), ckorp, ckomn
FROM slots
WHERE d <= @stays_until AND h % 10 < 7;

INSERT INTO bronir (nid, ddub, ddn, ddk, ttn, ttk, ckorp, ckomn, nmest)
SELECT 0, @d0 + INTERVAL d DAY - INTERVAL 30 DAY,
       @d0 + INTERVAL (d + h % 2) DAY, @d0 + INTERVAL (d + h % 2 + 3 + h % 5) DAY,
       TIMESTAMP(@d0 + INTERVAL (d + h % 2) DAY, '14:00:00'),
       TIMESTAMP(@d0 + INTERVAL (d + h % 2 + 4 + h % 5) DAY, '12:00:00'), ckorp, ckomn, 1
FROM slots
WHERE d <= @bookings_until AND IF(d <= @stays_until, h % 10 IN (7, 8), h % 3 < 2);

-- A few stays stored in spite of a full room, as the desk may force them: in the rooms of
-- the first floors that are full at noon of the day after tomorrow.
SET @forced = TIMESTAMP(CURDATE() + INTERVAL 2 DAY, '12:00:00');
INSERT INTO zasel (nid, ttz, ttv, ckorp, ckomn)
SELECT 0, TIMESTAMP(CURDATE() + INTERVAL 1 DAY, '14:00:00'), TIMESTAMP(CURDATE() + INTERVAL 4 DAY, '12:00:00'),
       k.ckorp, k.ckomn
FROM korpus k
WHERE k.ckomn LIKE '1__'
  AND k.nmest <= (SELECT COUNT(*) FROM zasel z
                  WHERE z.ckorp = k.ckorp AND z.ckomn = k.ckomn AND z.ttz <= @forced AND z.ttv >= @forced)
               + (SELECT COALESCE(SUM(b.nmest), 0) FROM bronir b
                  WHERE b.ckorp = k.ckorp AND b.ckomn = k.ckomn AND b.ttn <= @forced AND b.ttk >= @forced);

DROP TEMPORARY TABLE slots;

UPDATE zasel SET nid = rowid;
INSERT INTO ludi (nid, cfam, cimya, cotch, ddr)
SELECT rowid, CONCAT('ГОСТЬ', rowid), 'ИВАН', 'ПЕТРОВИЧ', '1970-01-01' + INTERVAL (rowid % 18000) DAY FROM zasel;

UPDATE bronir SET nid = rowid;
INSERT INTO ktobron (nid, cfam, cimya, cotch)
SELECT rowid, CONCAT('БРОНЬ', rowid), 'АННА', 'СЕРГЕЕВНА' FROM bronir;

ANALYZE TABLE korpstat, korpus, zasel, ludi, bronir, ktobron;
