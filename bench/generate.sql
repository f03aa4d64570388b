-- A large resort for the chessboard benchmark: 20 buildings of 50 rooms (1 to 3 beds),
-- five years of stays up to a week from today and bookings up to four months ahead,
-- each guest and booker a row of their own: about a million rows in all.
-- Run as administrator on a database that has the schema loaded. Values are made from the
-- slot numbers alone, so every run gives the same resort for the same day.
SET @d0 = CURDATE() - INTERVAL 5 YEAR;

INSERT INTO korpstat (ckorp, netag)
SELECT LPAD(seq, 2, '0'), 5 FROM seq_1_to_20;

-- Rooms on every second column of the first room row of their floor, as the layout editor
-- places them.
INSERT INTO korpus (ckorp, ckomn, netag, x, y, nmest)
SELECT LPAD(b.seq, 2, '0'), CONCAT(f.seq, LPAD(n.seq, 2, '0')), f.seq, 1 + 48 * (n.seq - 1), 25 + (5 - f.seq) * 168,
       1 + (b.seq * 7 + f.seq * 3 + n.seq) % 3
FROM seq_1_to_20 b JOIN seq_1_to_5 f JOIN seq_1_to_10 n;

-- Stays: every bed has a ten-day slot after slot; four in five slots hold a guest for
-- 4 to 8 nights.
INSERT INTO zasel (nid, ttz, ttv, ckorp, ckomn)
SELECT 0, TIMESTAMP(@d0 + INTERVAL (slot * 10 + h % 2) DAY, '14:00:00'),
       TIMESTAMP(@d0 + INTERVAL (slot * 10 + h % 2 + 4 + h % 5) DAY, '12:00:00'), ckorp, ckomn
FROM (SELECT k.ckorp, k.ckomn, s.seq AS slot, CRC32(CONCAT_WS('/', k.ckorp, k.ckomn, bed.seq, s.seq)) AS h
      FROM korpus k JOIN seq_1_to_3 bed ON bed.seq <= k.nmest JOIN seq_0_to_200 s) x
WHERE h % 5 < 4 AND slot * 10 <= DATEDIFF(CURDATE() + INTERVAL 7 DAY, @d0);

UPDATE zasel SET nid = rowid;
INSERT INTO ludi (nid, cfam, cimya, cotch, ddr)
SELECT rowid, CONCAT('ГОСТЬ', rowid), 'ИВАН', 'ПЕТРОВИЧ', '1970-01-01' + INTERVAL (rowid % 18000) DAY FROM zasel;

-- Bookings: a fourteen-day slot per bed, two in three holding a booking of one bed for
-- 3 to 9 nights, up to four months ahead.
INSERT INTO bronir (nid, ddub, ddn, ddk, ttn, ttk, ckorp, ckomn, nmest)
SELECT 0, @d0 + INTERVAL (slot * 14) DAY - INTERVAL 30 DAY,
       @d0 + INTERVAL (slot * 14 + 2 + h % 3) DAY, @d0 + INTERVAL (slot * 14 + 4 + h % 3 + h % 7) DAY,
       TIMESTAMP(@d0 + INTERVAL (slot * 14 + 2 + h % 3) DAY, '14:00:00'),
       TIMESTAMP(@d0 + INTERVAL (slot * 14 + 5 + h % 3 + h % 7) DAY, '12:00:00'), ckorp, ckomn, 1
FROM (SELECT k.ckorp, k.ckomn, s.seq AS slot, CRC32(CONCAT_WS('|', k.ckorp, k.ckomn, bed.seq, s.seq)) AS h
      FROM korpus k JOIN seq_1_to_3 bed ON bed.seq <= k.nmest JOIN seq_0_to_200 s) x
WHERE h % 3 < 2 AND slot * 14 <= DATEDIFF(CURDATE() + INTERVAL 4 MONTH, @d0);

UPDATE bronir SET nid = rowid;
INSERT INTO ktobron (nid, cfam, cimya, cotch)
SELECT rowid, CONCAT('БРОНЬ', rowid), 'АННА', 'СЕРГЕЕВНА' FROM bronir;

ANALYZE TABLE korpstat, korpus, zasel, ludi, bronir, ktobron;
