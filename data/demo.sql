-- Demo data of a working desk: three buildings of two floors with sixty rooms, the
-- dictionaries, and guests, vouchers, stays and bookings from a little before today to
-- three months ahead, dated from the day the script runs. Loaded into a fresh database
-- after schema.sql and procedures.sql; moments follow the site's check-in and check-out
-- hours through booking_start and booking_end.
--
-- No room is ever over-full: every bed of a room has its own calendar of back-to-back
-- periods (a stay, a one-bed booking or a free spell), each starting on the day the one
-- before it ends, so at any noon a bed counts at most once.
SET NAMES utf8mb4 COLLATE utf8mb4_unicode_520_ci;

-- Dictionaries.
INSERT INTO kateg (nkod, ckateg) VALUES (2, 'ПОЛУЛЮКС'), (3, 'ЛЮКС'), (4, 'ЭКОНОМ');

INSERT INTO tip (nkod, ctip) VALUES
  (1, 'САНАТОРНО-КУРОРТНАЯ'), (2, 'ОЗДОРОВИТЕЛЬНАЯ'), (3, 'КУРСОВКА'), (4, 'МАТЬ И ДИТЯ'),
  (5, 'ЛЕЧЕБНАЯ ФСС'), (14, 'КОММЕРЧЕСКАЯ');

INSERT INTO diagnoses (code, name) VALUES
  (1, 'ГИПЕРТОНИЧЕСКАЯ БОЛЕЗНЬ'), (2, 'ОСТЕОХОНДРОЗ ПОЗВОНОЧНИКА'), (3, 'ХРОНИЧЕСКИЙ ГАСТРИТ'),
  (4, 'БРОНХИАЛЬНАЯ АСТМА'), (5, 'САХАРНЫЙ ДИАБЕТ 2 ТИПА'), (6, 'ИШЕМИЧЕСКАЯ БОЛЕЗНЬ СЕРДЦА'),
  (7, 'АРТРОЗ КОЛЕННЫХ СУСТАВОВ'), (8, 'ХРОНИЧЕСКИЙ БРОНХИТ');

INSERT INTO lpu (code, name) VALUES
  (1, 'ГОРОДСКАЯ ПОЛИКЛИНИКА № 3'), (2, 'ЦЕНТРАЛЬНАЯ РАЙОННАЯ БОЛЬНИЦА'), (3, 'ОБЛАСТНАЯ КЛИНИЧЕСКАЯ БОЛЬНИЦА'),
  (4, 'ДЕТСКАЯ ПОЛИКЛИНИКА № 1'), (5, 'МЕДСАНЧАСТЬ ЗАВОДА «ЭЛЕКТРОН»');

INSERT INTO soc (code, name) VALUES
  (1, 'РАБОТАЮЩИЙ'), (2, 'ПЕНСИОНЕР'), (3, 'ИНВАЛИД'), (4, 'УЧАЩИЙСЯ'), (5, 'ВЕТЕРАН ТРУДА'), (6, 'РЕБЕНОК');

-- Buildings "1" to "3", each of two floors; on every floor rooms 1 to 5 along the first
-- room row and 6 to 10 along the third, every second column, numbered floor * 100 + n.
-- A floor k of F = 2 floors has its band at 1 + 168 * (F - k).
INSERT INTO korpstat (ckorp, netag) VALUES ('1', 2), ('2', 2), ('3', 2);

INSERT INTO korpus (ckorp, ckomn, netag, x, y, nmest, nkateg)
SELECT b.seq, CONCAT(f.seq, LPAD(n.seq, 2, '0')), f.seq,
       1 + 24 * 2 * ((n.seq - 1) MOD 5),
       1 + 168 * (2 - f.seq) + 24 + 48 * IF(n.seq <= 5, 0, 2),
       1 + (n.seq + b.seq + f.seq) MOD 3,
       1 + (n.seq * 3 + b.seq) MOD 4
FROM seq_1_to_3 b JOIN seq_1_to_2 f JOIN seq_1_to_10 n;

-- Calendars of the beds: twenty periods each of 3 to 14 days with 0 to 3 free days after,
-- the first starting up to 16 days before today. Near today most periods are stays,
-- further ahead more of them are bookings.
CREATE TEMPORARY TABLE demo_period ENGINE = MEMORY AS
SELECT p.ckorp, p.ckomn, p.ri, p.bed, p.j, p.len,
       CURDATE() - INTERVAL 16 DAY + INTERVAL (p.lead + SUM(p.len + p.gap) OVER bed_calendar - p.len - p.gap) DAY
         AS ddn
FROM (SELECT r.ckorp, r.ckomn, r.ri, bed.seq AS bed, j.seq AS j,
             3 + (r.ri * 7 + bed.seq * 5 + j.seq * 3) MOD 12 AS len,
             (r.ri + bed.seq + j.seq) MOD 4 AS gap,
             (r.ri * 3 + bed.seq * 2) MOD 5 AS lead
      FROM (SELECT ckorp, ckomn, nmest, ROW_NUMBER() OVER (ORDER BY ckorp, ckomn) AS ri FROM korpus) r
      JOIN seq_1_to_3 bed ON bed.seq <= r.nmest
      JOIN seq_0_to_19 j) p
WINDOW bed_calendar AS (PARTITION BY p.ri, p.bed ORDER BY p.j);

ALTER TABLE demo_period ADD kind CHAR(1) NOT NULL DEFAULT '-';
UPDATE demo_period
SET kind = CASE
  WHEN ddn > CURDATE() + INTERVAL 91 DAY THEN '-'
  WHEN ddn <= CURDATE() + INTERVAL 30 DAY THEN ELT(1 + (ri + bed * 2 + j) MOD 5, 'Z', 'Z', 'Z', 'B', '-')
  ELSE ELT(1 + (ri + bed * 2 + j) MOD 5, 'Z', 'Z', 'B', 'B', '-')
END;

-- Stays, numbered in order of arrival: one guest each.
CREATE TEMPORARY TABLE demo_stay ENGINE = MEMORY AS
SELECT ROW_NUMBER() OVER (ORDER BY ddn, ri, bed) AS sid, ckorp, ckomn, ddn, ddn + INTERVAL (len - 1) DAY AS ddk
FROM demo_period WHERE kind = 'Z';

-- Guests. Names are put together from lists, women's forms for even numbers.
INSERT INTO ludi (nid, cfam, cimya, cotch, ddr, lris, seria, nomer, kem, kogda, diagnose, lpu,
                  addrstr, mrstr, dom, korp, kv, soc, nomer_ib, prim)
SELECT g.sid,
       CONCAT(ELT(1 + (g.sid * 7) MOD 20, 'ИВАНОВ', 'СМИРНОВ', 'КУЗНЕЦОВ', 'ПОПОВ', 'ВАСИЛЬЕВ', 'ПЕТРОВ',
                  'СОКОЛОВ', 'МИХАЙЛОВ', 'НОВИКОВ', 'ФЁДОРОВ', 'МОРОЗОВ', 'ВОЛКОВ', 'АЛЕКСЕЕВ', 'ЛЕБЕДЕВ',
                  'СЕМЁНОВ', 'ЕГОРОВ', 'ПАВЛОВ', 'КОЗЛОВ', 'СТЕПАНОВ', 'НИКОЛАЕВ'),
              IF(g.female, 'А', '')),
       IF(g.female,
          ELT(1 + (g.sid * 3) MOD 12, 'АННА', 'МАРИЯ', 'ЕЛЕНА', 'ОЛЬГА', 'НАТАЛЬЯ', 'ТАТЬЯНА', 'ИРИНА',
              'СВЕТЛАНА', 'ГАЛИНА', 'ЛЮДМИЛА', 'ВАЛЕНТИНА', 'ЕКАТЕРИНА'),
          ELT(1 + (g.sid * 3) MOD 12, 'АЛЕКСАНДР', 'СЕРГЕЙ', 'ВЛАДИМИР', 'АЛЕКСЕЙ', 'НИКОЛАЙ', 'ДМИТРИЙ',
              'АНДРЕЙ', 'МИХАИЛ', 'ЮРИЙ', 'ВИКТОР', 'ИГОРЬ', 'ПАВЕЛ')),
       CONCAT(ELT(1 + (g.sid * 11) MOD 12, 'ИВАНОВ', 'ПЕТРОВ', 'СЕРГЕЕВ', 'АЛЕКСАНДРОВ', 'НИКОЛАЕВ', 'ВИКТОРОВ',
                  'ЮРЬЕВ', 'ВЛАДИМИРОВ', 'МИХАЙЛОВ', 'АНДРЕЕВ', 'ДМИТРИЕВ', 'ПАВЛОВ'),
              IF(g.female, 'НА', 'ИЧ')),
       g.ddr, g.child,
       IF(g.child, NULL, LPAD((g.sid * 37 + 4500) MOD 10000, 4, '0')),
       IF(g.child, NULL, LPAD((g.sid * 7919) MOD 1000000, 6, '0')),
       IF(g.child, NULL, ELT(1 + g.sid MOD 4, 'ОВД ЦЕНТРАЛЬНОГО Р-НА Г. ТУЛЫ', 'УФМС РОССИИ ПО МОСКОВСКОЙ ОБЛ.',
                             'ОУФМС ПО КАЛУЖСКОЙ ОБЛ.', 'ГУ МВД РОССИИ ПО Г. МОСКВЕ')),
       IF(g.child, NULL, LEAST(g.ddr + INTERVAL 20 YEAR + INTERVAL (g.sid MOD 300) DAY, CURDATE() - INTERVAL 1 MONTH)),
       1 + g.sid MOD 8, IF(g.child, 4, 1 + g.sid MOD 5),
       CONCAT(ELT(1 + g.sid MOD 5, 'Г. ТУЛА', 'Г. МОСКВА', 'Г. КАЛУГА', 'Г. РЯЗАНЬ', 'Г. ОРЁЛ'), ', ',
              ELT(1 + (g.sid * 3) MOD 6, 'УЛ. ЛЕНИНА', 'УЛ. СОВЕТСКАЯ', 'ПР. МИРА', 'УЛ. ГАГАРИНА', 'УЛ. САДОВАЯ',
                  'УЛ. ПУШКИНА')),
       ELT(1 + (g.sid * 7) MOD 5, 'Г. ТУЛА', 'Г. МОСКВА', 'Г. КАЛУГА', 'Г. РЯЗАНЬ', 'Г. ОРЁЛ'),
       1 + g.sid MOD 120, IF(g.sid MOD 4 = 0, '2', NULL), 1 + (g.sid * 13) MOD 200,
       IF(g.child, 6, 1 + g.sid MOD 5), 1000 + g.sid,
       IF(g.sid MOD 9 = 0, 'ДИЕТА № 5', NULL)
FROM (SELECT s.sid, s.sid MOD 2 = 0 AS female,
             DATE('1944-03-01') + INTERVAL ((s.sid * 2477) MOD 25500) DAY AS ddr,
             DATE('1944-03-01') + INTERVAL ((s.sid * 2477) MOD 25500) DAY > s.ddn - INTERVAL 14 YEAR AS child
      FROM demo_stay s) g;

INSERT INTO zasel (nid, ttz, ttv, ckorp, ckomn)
SELECT sid, booking_start(ddn), booking_end(ddk), ckorp, ckomn FROM demo_stay;

-- Vouchers for the stay, from arrival to departure; every eighth guest comes without one.
-- The arrival rows are the voucher's moments, as the voucher procedures store them.
INSERT INTO putevki (nid, cnomer, ddp, ddo, ttp, tto, ntip, lotrtalon, price)
SELECT sid, CONCAT(ELT(1 + sid MOD 3, 'АБ', 'ВГ', 'КМ'), ' ', LPAD(sid * 17 MOD 1000000, 6, '0')), ddn, ddk,
       booking_start(ddn), booking_end(ddk), ELT(1 + sid MOD 7, 1, 2, 3, 14, 14, 5, 4), IF(sid MOD 5 = 0, 0, 1),
       (DATEDIFF(ddk, ddn) + 1) * ELT(1 + sid MOD 4, 1850.00, 2400.00, 3100.50, 4200.00)
FROM demo_stay WHERE sid MOD 8 <> 0;

INSERT INTO ludiput (nidchel, nidput) SELECT nid, nid FROM putevki;
INSERT INTO priot (nid, ttpf, ttof) SELECT nid, ttp, tto FROM putevki;

-- Bookers and their one-bed lines: a third without invoice, a third invoiced, a third paid.
CREATE TEMPORARY TABLE demo_line ENGINE = MEMORY AS
SELECT ROW_NUMBER() OVER (ORDER BY ddn, ri, bed) AS lid, ckorp, ckomn, ddn, ddn + INTERVAL (len - 1) DAY AS ddk
FROM demo_period WHERE kind = 'B';

INSERT INTO ktobron (nid, cfam, cimya, cotch, ddr)
SELECT b.seq,
       CONCAT(ELT(1 + (b.seq * 3) MOD 16, 'ОРЛОВ', 'ЗАЙЦЕВ', 'БЕЛОВ', 'КОМАРОВ', 'ТАРАСОВ', 'БЕЛЯЕВ', 'ГУСЕВ',
                  'КИСЕЛЁВ', 'ТИХОНОВ', 'ЖУКОВ', 'ФРОЛОВ', 'ВИНОГРАДОВ', 'БОГДАНОВ', 'ВОРОБЬЁВ', 'ДАНИЛОВ',
                  'МЕДВЕДЕВ'),
              IF(b.seq MOD 3 = 0, 'А', '')),
       IF(b.seq MOD 3 = 0,
          ELT(1 + b.seq MOD 6, 'ВЕРА', 'НИНА', 'ЛАРИСА', 'ОКСАНА', 'ЮЛИЯ', 'МАРИНА'),
          ELT(1 + b.seq MOD 6, 'ОЛЕГ', 'ЕВГЕНИЙ', 'КОНСТАНТИН', 'ВАДИМ', 'РОМАН', 'БОРИС')),
       CONCAT(ELT(1 + (b.seq * 5) MOD 6, 'ИВАНОВ', 'ПЕТРОВ', 'СЕРГЕЕВ', 'ЮРЬЕВ', 'ПАВЛОВ', 'АНДРЕЕВ'),
              IF(b.seq MOD 3 = 0, 'НА', 'ИЧ')),
       DATE('1950-06-15') + INTERVAL ((b.seq * 1931) MOD 18000) DAY
FROM seq_1_to_40 b;

INSERT INTO bronir (nid, ddub, ddn, ddk, ttn, ttk, ckorp, ckomn, nmest, ddso, ddo)
SELECT 1 + l.lid MOD 40, l.ddub, l.ddn, l.ddk, booking_start(l.ddn), booking_end(l.ddk), l.ckorp, l.ckomn, 1,
       IF(l.lid MOD 3 > 0, LEAST(l.ddub + INTERVAL 2 DAY, CURDATE()), NULL),
       IF(l.lid MOD 3 = 2, LEAST(l.ddub + INTERVAL 5 DAY, CURDATE()), NULL)
FROM (SELECT lid, ckorp, ckomn, ddn, ddk, LEAST(ddn - INTERVAL (7 + lid MOD 20) DAY, CURDATE()) AS ddub
      FROM demo_line) l;

DROP TEMPORARY TABLE demo_period;
DROP TEMPORARY TABLE demo_stay;
DROP TEMPORARY TABLE demo_line;
