-- Stored procedures of the accommodation desk. Running this script again replaces them.
--
-- Counting rule shared with the program: a room's day d counts a stay when
-- ttz <= d 12:00:00 <= ttv, and a booking line when ttn <= d 12:00:00 <= ttk. So the first
-- day a start moment t counts is DATE(t + 43199 s), the last day an end moment t still
-- counts is DATE(t - 12 h).
--
-- Capacity. A booking line of n beds over-fills its room when on some counted day
-- occupied + booked + n exceeds the room's beds; a stay when occupied + booked + 1 does.
-- The procedures that judge capacity run in one READ COMMITTED transaction and lock first
-- the guest or booker, then the stay or line being changed, then the rooms in ascending
-- order of (ckorp, ckomn): two workstations taking the last bed at once are served one
-- after the other, and the fixed order leaves no lock cycle. A guest is locked for update
-- (a guest is in one room at a time, judged over all the guest's stays); a booker, when
-- a line is added or changed, only for share, against its deletion, so that desks booking
-- lines of one booker (a tour operator's, say) in different rooms do not wait for each
-- other. On a Galera cluster the
-- locks hold on one server only: the judgement also writes the room's claim row, and of
-- two judgements of one room on two servers the cluster refuses the later commit with a
-- deadlock error, which is answered as any deadlock is (the attempt is made again and
-- sees the other's change). A lock is waited for at most
-- 2 seconds. Should the server still report a deadlock or a lock wait timeout, the whole
-- attempt is rolled back and made again, up to five times, so that a call blocked by a
-- long transaction answers within about ten seconds. Any other error, or the fifth of
-- those, rolls back; the stay procedures answer it as rolled back (otkat 1) and give the
-- error's number and text (nerror, cerror) for the client's error handler; the others pass
-- the error on to the caller, whose answers could not tell it from a refusal (or from
-- "deleted"). A fifth deadlock goes to the caller as the error from the stay procedures
-- too: on a cluster, a transaction rolled back for another server's commit leaves the
-- rest of its call failing at once, so only the caller's sending the call again (which
-- the program does for a deadlock) judges again.
--
-- Values no desk means are refused with each procedure's answer for a refusal, or with an
-- error where the procedure has none: dates with a zero year, month or day, a departure
-- before the arrival, a negative price, a voucher type that does not exist. Moments of
-- stays and bookings outside the years 2000 to 2099 (a year typed as 1025 for 2025) are
-- refused with a text that says so: as an error for a booking line, as otkat 1 with that
-- text in cerror for a stay.
--
-- The routines keep the sql_mode and the text collation they are created with: strict,
-- without zero dates, and the tables' collation for every text parameter and variable,
-- whatever the server's or the database's defaults.
SET NAMES utf8mb4 COLLATE utf8mb4_unicode_520_ci;
SET sql_mode = 'STRICT_ALL_TABLES,NO_ZERO_DATE,NO_ZERO_IN_DATE,ERROR_FOR_DIVISION_BY_ZERO,NO_ENGINE_SUBSTITUTION';
ALTER DATABASE CHARACTER SET utf8mb4 COLLATE utf8mb4_unicode_520_ci;

DELIMITER $$

-- ---------------------------------------------------------------------------------------
-- Helpers
-- ---------------------------------------------------------------------------------------

-- The checks of dates and moments take them as text (YYYY-MM-DD, YYYY-MM-DD HH:MM:SS): a
-- strict routine would fail on passing a zero date on as a date, before any check.

-- True for a real calendar date or moment: no zero year, month or day, not empty.
DROP FUNCTION IF EXISTS real_moment $$
CREATE FUNCTION real_moment(p VARCHAR(19)) RETURNS TINYINT
DETERMINISTIC NO SQL
RETURN COALESCE(LEFT(p, 4) <> '0000' AND SUBSTRING(p, 6, 2) <> '00' AND SUBSTRING(p, 9, 2) <> '00', 0) $$

-- True for a moment a stay or booking may have: a real one of the years 2000 to 2099 (the
-- check of real_moment without its year, which these years pass; written out, since every
-- change checks its moments and a routine called costs more than the check).
DROP FUNCTION IF EXISTS desk_moment $$
CREATE FUNCTION desk_moment(p VARCHAR(19)) RETURNS TINYINT
DETERMINISTIC NO SQL
RETURN COALESCE(LEFT(p, 4) BETWEEN '2000' AND '2099' AND SUBSTRING(p, 6, 2) <> '00' AND SUBSTRING(p, 9, 2) <> '00', 0) $$

-- True for an empty date or a real one.
DROP FUNCTION IF EXISTS real_date $$
CREATE FUNCTION real_date(p VARCHAR(10)) RETURNS TINYINT
DETERMINISTIC NO SQL
RETURN p IS NULL OR real_moment(p) $$

-- The refusal of a call that has no answer to give for one.
DROP PROCEDURE IF EXISTS refuse $$
CREATE PROCEDURE refuse(IN p_text VARCHAR(128))
NO SQL
SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = p_text $$

-- A real date or moment outside the desk's years (a year typed as 1025 for 2025) is
-- refused with a text that says so, rather than with an answer the clerk would read as a
-- full room or leave unexplained. Empty and zero values are left to the caller's checks.
DROP PROCEDURE IF EXISTS refuse_outside_years $$
CREATE PROCEDURE refuse_outside_years(IN p1 VARCHAR(19), IN p2 VARCHAR(19), IN p_text VARCHAR(128))
NO SQL
BEGIN
  -- Moments of the desk's years, as nearly every call has them, need no more looking at.
  IF NOT (desk_moment(p1) AND desk_moment(p2))
     AND ((real_moment(p1) AND NOT desk_moment(p1)) OR (real_moment(p2) AND NOT desk_moment(p2))) THEN
    CALL refuse(p_text);
  END IF;
END $$

-- True when a voucher's values can be stored: dates and moments of the desk's years like
-- those of stays and bookings, departure not before arrival, the arrival moment within a
-- day of the arrival date and the departure moment from the departure date to the end of
-- the day after it (as the site's hours make them, whatever their sign), a price not below
-- zero, a type that exists.
DROP FUNCTION IF EXISTS voucher_valid $$
CREATE FUNCTION voucher_valid(p_ddp VARCHAR(10), p_ddo VARCHAR(10), p_ttp VARCHAR(19), p_tto VARCHAR(19),
                              p_ntip INT, p_price DECIMAL(10, 2)) RETURNS TINYINT
READS SQL DATA
RETURN desk_moment(p_ddp) AND desk_moment(p_ddo) AND p_ddo >= p_ddp AND desk_moment(p_ttp) AND desk_moment(p_tto)
       AND p_tto >= p_ttp
       AND DATE(p_ttp) BETWEEN DATE(p_ddp) - INTERVAL 1 DAY AND DATE(p_ddp) + INTERVAL 1 DAY
       AND DATE(p_tto) BETWEEN DATE(p_ddo) AND DATE(p_ddo) + INTERVAL 1 DAY
       AND COALESCE(p_price >= 0, 1) AND EXISTS (SELECT 1 FROM tip WHERE nkod = p_ntip) $$

-- The moments of a booked period from its first and last dates: the first date at the
-- check-in hour, and the day after the last date at the check-out hour; an hour with a
-- leading "-" counts back from that midnight ("-02:00:00": 22:00 of the last date). One
-- read of the site's hours for both.
DROP PROCEDURE IF EXISTS booking_moments $$
CREATE PROCEDURE booking_moments(IN p_first DATE, IN p_last DATE, OUT p_start DATETIME, OUT p_end DATETIME)
READS SQL DATA
SELECT TIMESTAMP(p_first) + INTERVAL TIME_TO_SEC(calchourz) SECOND,
       TIMESTAMP(p_last + INTERVAL 1 DAY) + INTERVAL TIME_TO_SEC(calchourv) SECOND
INTO p_start, p_end FROM `const` ORDER BY id LIMIT 1 $$

-- Start of a booked period.
DROP FUNCTION IF EXISTS booking_start $$
CREATE FUNCTION booking_start(p_day DATE) RETURNS DATETIME
READS SQL DATA
BEGIN
  DECLARE v_start DATETIME;
  DECLARE v_end DATETIME;
  CALL booking_moments(p_day, p_day, v_start, v_end);
  RETURN v_start;
END $$

-- End of a booked period.
DROP FUNCTION IF EXISTS booking_end $$
CREATE FUNCTION booking_end(p_day DATE) RETURNS DATETIME
READS SQL DATA
BEGIN
  DECLARE v_start DATETIME;
  DECLARE v_end DATETIME;
  CALL booking_moments(p_day, p_day, v_start, v_end);
  RETURN v_end;
END $$

-- Locks one room placed on the plans and gives its beds, NULL for a room that is not
-- placed. The room's claim row is written too, so that on a cluster of servers the same
-- room judged at once on another server makes one of the two commits fail.
DROP PROCEDURE IF EXISTS lock_room $$
CREATE PROCEDURE lock_room(IN p_ckorp VARCHAR(5), IN p_ckomn VARCHAR(5), OUT p_beds INT)
MODIFIES SQL DATA
BEGIN
  SELECT SUM(nmest) INTO p_beds FROM korpus WHERE ckorp = p_ckorp AND ckomn = p_ckomn FOR UPDATE;
  IF p_beds IS NOT NULL THEN
    INSERT INTO room_claim (ckorp, ckomn) VALUES (p_ckorp, p_ckomn) ON DUPLICATE KEY UPDATE nclaims = nclaims + 1;
  END IF;
END $$

-- Locks the rooms (ckorp, ckomn) of a change in ascending order and gives their beds,
-- NULL for a room that is not placed. The second room may be the first one again: it is
-- locked once.
DROP PROCEDURE IF EXISTS lock_rooms $$
CREATE PROCEDURE lock_rooms(IN p_ckorp1 VARCHAR(5), IN p_ckomn1 VARCHAR(5),
                            IN p_ckorp2 VARCHAR(5), IN p_ckomn2 VARCHAR(5),
                            OUT p_beds1 INT, OUT p_beds2 INT)
MODIFIES SQL DATA
BEGIN
  IF (p_ckorp1, p_ckomn1) = (p_ckorp2, p_ckomn2) THEN
    CALL lock_room(p_ckorp1, p_ckomn1, p_beds1);
    SET p_beds2 = p_beds1;
  ELSEIF (p_ckorp1, p_ckomn1) < (p_ckorp2, p_ckomn2) THEN
    CALL lock_room(p_ckorp1, p_ckomn1, p_beds1);
    CALL lock_room(p_ckorp2, p_ckomn2, p_beds2);
  ELSE
    CALL lock_room(p_ckorp2, p_ckomn2, p_beds2);
    CALL lock_room(p_ckorp1, p_ckomn1, p_beds1);
  END IF;
END $$

-- True when n more beds over [p_from, p_to] would over-fill the room of p_beds beds (as
-- the caller's lock of the room gave them) on a counted day.
-- The stay p_skip_stay and the line p_skip_line (0: none) are left out of the counts, so
-- that a change is not judged against itself. A sweep over the rows overlapping the
-- period: each adds its beds on the first day it counts there and takes them off the day
-- after its last; the running sum on the days where a count changes is the count of those
-- days, and between them it stays. So the work grows with the rows, whatever the length of
-- the period. A row that counts no day adds and takes off on the same day. Most rooms hold
-- fewer rows over the period than beds: when all of them together leave room for n more,
-- no day can be over-full, and the sweep (whose working tables cost more than the rest of
-- a booking) is not needed.
DROP FUNCTION IF EXISTS room_overfull $$
CREATE FUNCTION room_overfull(p_ckorp VARCHAR(5), p_ckomn VARCHAR(5), p_from DATETIME, p_to DATETIME,
                              p_n INT, p_beds INT, p_skip_stay INT, p_skip_line INT) RETURNS TINYINT
READS SQL DATA
BEGIN
  DECLARE v_d0 DATE DEFAULT DATE(p_from + INTERVAL 43199 SECOND);
  DECLARE v_d1 DATE DEFAULT DATE(p_to - INTERVAL 12 HOUR);
  DECLARE v_peak INT;
  IF v_d1 < v_d0 THEN
    RETURN 0; -- no noon inside the period: no day counts
  END IF;
  -- SELECT ... INTO, not SET = (SELECT ...), which would lock the rows it reads.
  SELECT (SELECT COUNT(*) FROM zasel
          WHERE ckorp = p_ckorp AND ckomn = p_ckomn AND rowid <> p_skip_stay
            AND ttz <= TIMESTAMP(v_d1, '12:00:00') AND ttv >= TIMESTAMP(v_d0, '12:00:00'))
       + (SELECT COALESCE(SUM(nmest), 0) FROM bronir
          WHERE ckorp = p_ckorp AND ckomn = p_ckomn AND rowid <> p_skip_line
            AND ttk >= TIMESTAMP(v_d0, '12:00:00') AND ttn <= TIMESTAMP(v_d1, '12:00:00'))
  INTO v_peak;
  IF v_peak + p_n <= p_beds THEN
    RETURN 0;
  END IF;
  SELECT COALESCE(MAX(taken), 0) INTO v_peak
  FROM (SELECT SUM(SUM(n)) OVER (ORDER BY d) AS taken
        FROM (WITH span AS (
                SELECT GREATEST(DATE(ttz + INTERVAL 43199 SECOND), v_d0) AS d0,
                       LEAST(DATE(ttv - INTERVAL 12 HOUR), v_d1) AS d1, 1 AS n
                FROM zasel
                WHERE ckorp = p_ckorp AND ckomn = p_ckomn AND rowid <> p_skip_stay
                  AND ttz <= TIMESTAMP(v_d1, '12:00:00') AND ttv >= TIMESTAMP(v_d0, '12:00:00')
                UNION ALL
                SELECT GREATEST(DATE(ttn + INTERVAL 43199 SECOND), v_d0), LEAST(DATE(ttk - INTERVAL 12 HOUR), v_d1),
                       nmest
                FROM bronir
                WHERE ckorp = p_ckorp AND ckomn = p_ckomn AND rowid <> p_skip_line
                  AND ttk >= TIMESTAMP(v_d0, '12:00:00') AND ttn <= TIMESTAMP(v_d1, '12:00:00'))
              SELECT d0 AS d, n FROM span
              UNION ALL
              SELECT d1 + INTERVAL 1 DAY, -n FROM span) change_days
        GROUP BY d) sweep;
  RETURN v_peak + p_n > p_beds;
END $$

-- True when the guest has a stay other than p_skip_stay that overlaps [p_ttz, p_ttv]:
-- a guest is in one room at a time.
DROP FUNCTION IF EXISTS guest_elsewhere $$
CREATE FUNCTION guest_elsewhere(p_nid INT, p_ttz DATETIME, p_ttv DATETIME, p_skip_stay INT) RETURNS TINYINT
READS SQL DATA
BEGIN
  RETURN EXISTS (SELECT 1 FROM zasel
                 WHERE nid = p_nid AND rowid <> p_skip_stay AND ttz < p_ttv AND ttv > p_ttz);
END $$

-- ---------------------------------------------------------------------------------------
-- Chessboard, room state, stays with vouchers
-- ---------------------------------------------------------------------------------------

-- The stays and booking lines that count a day of a period in a room of the plans, into
-- the temporary table chess_spans, for the chessboard procedures below: the room (r, the
-- rooms numbered in the order of (ckorp, ckomn) in chess_rooms, once however often the
-- plans place a room), the first and the last day counted as days from p_d0 (i0, i1,
-- clipped to the period), zan 1 for a stay, bron the beds of a line. Rows that count no
-- day (in and out between two noons) are left out. Both ends of the period bound the
-- scan: a row shorter than 2^n days (its length class nspan = n) that overlaps the period
-- starts at most 2^n days before it, so each class is read as one range of start moments.
-- MEMORY tables take their size limit when created; their rows grow with the rows read,
-- so the session's limit is raised for that moment only.
DROP PROCEDURE IF EXISTS chessboard_fill_spans $$
CREATE PROCEDURE chessboard_fill_spans(IN p_d0 DATE, IN p_d1 DATE)
MODIFIES SQL DATA
BEGIN
  DECLARE v_from DATETIME DEFAULT TIMESTAMP(p_d0, '12:00:00');
  DECLARE v_to DATETIME DEFAULT TIMESTAMP(p_d1, '12:00:00');
  DECLARE v_earliest DATETIME DEFAULT TIMESTAMP('0001-01-01');
  DECLARE v_heap BIGINT DEFAULT @@SESSION.max_heap_table_size;
  DECLARE v_class INT DEFAULT 0;
  DECLARE v_since DATETIME;
  DECLARE v_isolation VARCHAR(20) DEFAULT @@SESSION.tx_isolation;
  DECLARE EXIT HANDLER FOR SQLEXCEPTION
  BEGIN
    SET SESSION max_heap_table_size = v_heap;
    SET SESSION tx_isolation = v_isolation;
    RESIGNAL;
  END;
  -- A period reaching outside the desk's years or longer than three years (the longest the
  -- program asks for) is refused, never cut short.
  IF NOT desk_moment(p_d0) OR NOT desk_moment(p_d1) THEN
    CALL refuse('Период шахматки вне 2000-2099 годов: шахматка не построена');
  ELSEIF p_d1 >= p_d0 + INTERVAL 3 YEAR THEN
    CALL refuse('Период шахматки длиннее трёх лет: шахматка не построена');
  END IF;

  DROP TEMPORARY TABLE IF EXISTS chess_rooms, chess_spans;
  SET SESSION max_heap_table_size = GREATEST(v_heap, 1024 * 1024 * 1024);
  CREATE TEMPORARY TABLE chess_rooms (
    r INT NOT NULL PRIMARY KEY, ckorp VARCHAR(5) NOT NULL, ckomn VARCHAR(5) NOT NULL, KEY (ckorp, ckomn)
  ) ENGINE = MEMORY DEFAULT CHARSET = utf8mb4 COLLATE = utf8mb4_unicode_520_ci;
  CREATE TEMPORARY TABLE chess_spans (
    r INT NOT NULL, i0 INT NOT NULL, i1 INT NOT NULL, zan INT NOT NULL, bron INT NOT NULL
  ) ENGINE = MEMORY;
  SET SESSION max_heap_table_size = v_heap;

  INSERT INTO chess_rooms (r, ckorp, ckomn)
  SELECT ROW_NUMBER() OVER (ORDER BY ckorp, ckomn), ckorp, ckomn FROM korpus GROUP BY ckorp, ckomn;

  -- The rows are copied as committed, without locking them: a board being opened neither
  -- waits for a change under way nor holds one up.
  SET SESSION tx_isolation = 'READ-COMMITTED';
  -- Class 22 holds whatever the DATETIME range allows.
  WHILE v_class <= 22 AND v_from <= v_to DO
    SET v_since = IF(v_class = 22 OR DATEDIFF(v_from, v_earliest) <= (1 << v_class), v_earliest,
                     v_from - INTERVAL (1 << v_class) DAY);
    INSERT INTO chess_spans (r, i0, i1, zan, bron)
    SELECT rm.r, DATEDIFF(GREATEST(DATE(z.ttz + INTERVAL 43199 SECOND), p_d0), p_d0),
           DATEDIFF(LEAST(DATE(z.ttv - INTERVAL 12 HOUR), p_d1), p_d0), 1, 0
    FROM zasel z FORCE INDEX (zasel_span)
    STRAIGHT_JOIN chess_rooms rm ON rm.ckorp = z.ckorp AND rm.ckomn = z.ckomn
    WHERE z.nspan = v_class AND z.ttz >= v_since AND z.ttz <= v_to AND z.ttv >= v_from
      AND DATE(z.ttz + INTERVAL 43199 SECOND) <= DATE(z.ttv - INTERVAL 12 HOUR);
    INSERT INTO chess_spans (r, i0, i1, zan, bron)
    SELECT rm.r, DATEDIFF(GREATEST(DATE(b.ttn + INTERVAL 43199 SECOND), p_d0), p_d0),
           DATEDIFF(LEAST(DATE(b.ttk - INTERVAL 12 HOUR), p_d1), p_d0), 0, b.nmest
    FROM bronir b FORCE INDEX (bronir_span)
    STRAIGHT_JOIN chess_rooms rm ON rm.ckorp = b.ckorp AND rm.ckomn = b.ckomn
    WHERE b.nspan = v_class AND b.ttn >= v_since AND b.ttn <= v_to AND b.ttk >= v_from
      AND DATE(b.ttn + INTERVAL 43199 SECOND) <= DATE(b.ttk - INTERVAL 12 HOUR);
    SET v_class = v_class + 1;
  END WHILE;
  SET SESSION tx_isolation = v_isolation;
END $$

-- What the chessboard window opens with: one row per stay and per booking line that counts
-- a day of the period in a room (ckorp, ckomn as the plans hold them; i0, i1 the first and
-- last day counted, as days from the first date; zan occupied and bron booked beds). The
-- window adds the running sums itself and gets the cells the chessboard procedure gives,
-- from a far smaller answer.
DROP PROCEDURE IF EXISTS chessboard_spans $$
CREATE PROCEDURE chessboard_spans(IN p_d0 DATE, IN p_d1 DATE)
MODIFIES SQL DATA
BEGIN
  CALL chessboard_fill_spans(p_d0, p_d1);
  SELECT rm.ckorp, rm.ckomn, s.i0, s.i1, s.zan, s.bron
  FROM chess_spans s STRAIGHT_JOIN chess_rooms rm ON rm.r = s.r;
  DROP TEMPORARY TABLE chess_rooms, chess_spans;
END $$

-- The same rows for a few rooms, each over days of its own, for a chessboard that reads
-- again the rooms others have changed: p_rooms is a JSON array of [building, room, first
-- day, last day]; i0 and i1 count from the room's first day and are clipped to its days.
-- Each room is read through its own index range, so the work grows with the rooms asked
-- for, not with the resort.
DROP PROCEDURE IF EXISTS chessboard_room_spans $$
CREATE PROCEDURE chessboard_room_spans(IN p_rooms LONGTEXT)
READS SQL DATA
BEGIN
  SELECT rm.ckorp, rm.ckomn, DATEDIFF(GREATEST(DATE(z.ttz + INTERVAL 43199 SECOND), rm.d0), rm.d0) AS i0,
         DATEDIFF(LEAST(DATE(z.ttv - INTERVAL 12 HOUR), rm.d1), rm.d0) AS i1, 1 AS zan, 0 AS bron
  FROM JSON_TABLE(p_rooms, '$[*]' COLUMNS (ckorp VARCHAR(5) PATH '$[0]', ckomn VARCHAR(5) PATH '$[1]',
                                           d0 DATE PATH '$[2]', d1 DATE PATH '$[3]')) rm
  STRAIGHT_JOIN zasel z FORCE INDEX (zasel_room)
    ON z.ckorp = rm.ckorp COLLATE utf8mb4_unicode_520_ci AND z.ckomn = rm.ckomn COLLATE utf8mb4_unicode_520_ci
   AND z.ttv >= TIMESTAMP(rm.d0, '12:00:00') AND z.ttz <= TIMESTAMP(rm.d1, '12:00:00')
  WHERE DATE(z.ttz + INTERVAL 43199 SECOND) <= DATE(z.ttv - INTERVAL 12 HOUR)
  UNION ALL
  SELECT rm.ckorp, rm.ckomn, DATEDIFF(GREATEST(DATE(b.ttn + INTERVAL 43199 SECOND), rm.d0), rm.d0),
         DATEDIFF(LEAST(DATE(b.ttk - INTERVAL 12 HOUR), rm.d1), rm.d0), 0, b.nmest
  FROM JSON_TABLE(p_rooms, '$[*]' COLUMNS (ckorp VARCHAR(5) PATH '$[0]', ckomn VARCHAR(5) PATH '$[1]',
                                           d0 DATE PATH '$[2]', d1 DATE PATH '$[3]')) rm
  STRAIGHT_JOIN bronir b FORCE INDEX (bronir_room)
    ON b.ckorp = rm.ckorp COLLATE utf8mb4_unicode_520_ci AND b.ckomn = rm.ckomn COLLATE utf8mb4_unicode_520_ci
   AND b.ttk >= TIMESTAMP(rm.d0, '12:00:00') AND b.ttn <= TIMESTAMP(rm.d1, '12:00:00')
  WHERE DATE(b.ttn + INTERVAL 43199 SECOND) <= DATE(b.ttk - INTERVAL 12 HOUR);
END $$

-- The change feed keeps a week: a desk away longer builds its views afresh (the highest
-- id deleted is kept for it to see). Any workstation calls this at start-up; a bounded
-- batch, so that a start never waits long.
DROP PROCEDURE IF EXISTS purge_change_feed $$
CREATE PROCEDURE purge_change_feed()
MODIFIES SQL DATA
BEGIN
  DECLARE v_upto BIGINT;
  SELECT MAX(id) INTO v_upto FROM change_feed WHERE at < NOW(6) - INTERVAL 7 DAY;
  IF v_upto IS NOT NULL THEN
    START TRANSACTION;
    UPDATE change_feed_purged SET upto = GREATEST(upto, v_upto) WHERE id = 1;
    DELETE FROM change_feed WHERE id <= v_upto ORDER BY id LIMIT 100000;
    COMMIT;
  END IF;
END $$

-- Occupied and booked beds of every room on every day of a period, zeros included, ordered
-- by building, room and day; exact for any period, its working tables growing with the
-- stays and lines read, not with the days. Each span adds to its room's change of the
-- first day it counts and takes back after its last (chess_events, one row per room and
-- day of change, every room changing on the first day); a running sum over each room's
-- changes gives the runs of days with the same counts (chess_segments), and the answer
-- spreads every run over its days in the order of the runs' key.
DROP PROCEDURE IF EXISTS chessboard $$
CREATE PROCEDURE chessboard(IN p_d0 DATE, IN p_d1 DATE)
MODIFIES SQL DATA
BEGIN
  DECLARE v_days INT DEFAULT DATEDIFF(p_d1, p_d0);
  DECLARE v_heap BIGINT DEFAULT @@SESSION.max_heap_table_size;
  DECLARE EXIT HANDLER FOR SQLEXCEPTION
  BEGIN
    SET SESSION max_heap_table_size = v_heap;
    RESIGNAL;
  END;

  CALL chessboard_fill_spans(p_d0, p_d1);
  DROP TEMPORARY TABLE IF EXISTS chess_events, chess_segments;
  SET SESSION max_heap_table_size = GREATEST(v_heap, 1024 * 1024 * 1024);
  CREATE TEMPORARY TABLE chess_events (
    r INT NOT NULL, i INT NOT NULL, dz INT NOT NULL, db INT NOT NULL, PRIMARY KEY (r, i)
  ) ENGINE = MEMORY;
  CREATE TEMPORARY TABLE chess_segments (
    r INT NOT NULL, i0 INT NOT NULL, i1 INT NOT NULL, zan INT NOT NULL, bron INT NOT NULL,
    PRIMARY KEY USING BTREE (r, i0)
  ) ENGINE = MEMORY;
  SET SESSION max_heap_table_size = v_heap;

  INSERT INTO chess_events (r, i, dz, db) SELECT r, 0, 0, 0 FROM chess_rooms WHERE v_days >= 0;
  INSERT INTO chess_events (r, i, dz, db)
  SELECT s.r, IF(e.seq = 0, s.i0, s.i1 + 1), IF(e.seq = 0, s.zan, -s.zan), IF(e.seq = 0, s.bron, -s.bron)
  FROM chess_spans s STRAIGHT_JOIN seq_0_to_1 e ON e.seq = 0 OR s.i1 < v_days
  ON DUPLICATE KEY UPDATE dz = chess_events.dz + VALUES(dz), db = chess_events.db + VALUES(db);
  INSERT INTO chess_segments (r, i0, i1, zan, bron)
  SELECT r, i, COALESCE(LEAD(i) OVER w, v_days + 1) - 1, SUM(dz) OVER w, SUM(db) OVER w
  FROM chess_events WINDOW w AS (PARTITION BY r ORDER BY i);

  -- The runs are read in their key's order and each spread over its days in turn, so the
  -- rows leave in the order of building, room and day without a sort of the whole answer.
  SELECT rm.ckorp, rm.ckomn, p_d0 + INTERVAL d.seq DAY AS curdate, CAST(s.zan AS SIGNED) AS zanmest,
         CAST(s.bron AS SIGNED) AS bronmest
  FROM chess_segments s FORCE INDEX (PRIMARY)
  STRAIGHT_JOIN chess_rooms rm ON rm.r = s.r
  STRAIGHT_JOIN seq_0_to_3999999 d ON d.seq BETWEEN s.i0 AND s.i1
  ORDER BY s.r, s.i0;
  DROP TEMPORARY TABLE chess_rooms, chess_spans, chess_events, chess_segments;
END $$

-- The state of every room at a moment, four result sets ordered by building and room:
-- waiting: stays beginning later on the moment's day (guests expected today);
-- occupied: stays covering the moment, drawn at most the room's beds, and all of them;
-- booked: lines covering the moment by kind, BR (no invoice), BRSO (invoiced, not paid),
--   BRSOO (paid), only the kinds a room has;
-- free: beds less occupied, waiting and booked, never below 0. Beds counted twice here
-- (booked beds that occupied or waiting guests already take) are what the floor plan
-- draws as taken bookings.
DROP PROCEDURE IF EXISTS state $$
CREATE PROCEDURE state(IN p_moment DATETIME)
MODIFIES SQL DATA
BEGIN
  DROP TEMPORARY TABLE IF EXISTS state_rooms;
  CREATE TEMPORARY TABLE state_rooms (
    ckorp VARCHAR(5) NOT NULL, ckomn VARCHAR(5) NOT NULL, nmest INT NOT NULL,
    nwait INT NOT NULL DEFAULT 0, nzan INT NOT NULL DEFAULT 0, nbr INT NOT NULL DEFAULT 0,
    KEY (ckorp, ckomn)
  ) ENGINE = MEMORY DEFAULT CHARSET = utf8mb4 COLLATE = utf8mb4_unicode_520_ci;
  DROP TEMPORARY TABLE IF EXISTS state_booked;
  CREATE TEMPORARY TABLE state_booked (
    ckorp VARCHAR(5) NOT NULL, ckomn VARCHAR(5) NOT NULL, priznak VARCHAR(5) NOT NULL, nbr INT NOT NULL,
    KEY (ckorp, ckomn)
  ) ENGINE = MEMORY DEFAULT CHARSET = utf8mb4 COLLATE = utf8mb4_unicode_520_ci;

  INSERT INTO state_rooms (ckorp, ckomn, nmest)
  SELECT ckorp, ckomn, nmest FROM korpus;

  UPDATE state_rooms r
  JOIN (SELECT ckorp, ckomn, COUNT(*) AS n FROM zasel
        WHERE ttz > p_moment AND ttz < DATE(p_moment) + INTERVAL 1 DAY
        GROUP BY ckorp, ckomn) w ON w.ckorp = r.ckorp AND w.ckomn = r.ckomn
  SET r.nwait = w.n;

  UPDATE state_rooms r
  JOIN (SELECT ckorp, ckomn, COUNT(*) AS n FROM zasel
        WHERE ttv >= p_moment AND ttz <= p_moment
        GROUP BY ckorp, ckomn) z ON z.ckorp = r.ckorp AND z.ckomn = r.ckomn
  SET r.nzan = z.n;

  INSERT INTO state_booked (ckorp, ckomn, priznak, nbr)
  SELECT ckorp, ckomn,
         CASE WHEN ddo IS NOT NULL THEN 'BRSOO' WHEN ddso IS NOT NULL THEN 'BRSO' ELSE 'BR' END AS priznak,
         SUM(nmest)
  FROM bronir
  WHERE ttk >= p_moment AND ttn <= p_moment
  GROUP BY ckorp, ckomn, priznak;

  UPDATE state_rooms r
  JOIN (SELECT ckorp, ckomn, SUM(nbr) AS n FROM state_booked GROUP BY ckorp, ckomn) b
    ON b.ckorp = r.ckorp AND b.ckomn = r.ckomn
  SET r.nbr = b.n;

  SELECT ckorp, ckomn, nwait FROM state_rooms ORDER BY ckorp, ckomn;
  SELECT ckorp, ckomn, LEAST(nzan, nmest) AS nzan, CAST(nzan AS CHAR) AS nzanreal
  FROM state_rooms ORDER BY ckorp, ckomn;
  SELECT DISTINCT b.ckorp, b.ckomn, b.priznak, b.nbr
  FROM state_booked b
  JOIN state_rooms r ON r.ckorp = b.ckorp AND r.ckomn = b.ckomn
  ORDER BY b.ckorp, b.ckomn, FIELD(b.priznak, 'BR', 'BRSO', 'BRSOO');
  SELECT ckorp, ckomn, GREATEST(0, nmest - LEAST(nzan, nmest) - nwait - nbr) AS nsvob
  FROM state_rooms ORDER BY ckorp, ckomn;

  DROP TEMPORARY TABLE state_rooms;
  DROP TEMPORARY TABLE state_booked;
END $$

-- One row per stay overlapping [p_from, p_to] and per voucher of that guest overlapping
-- that stay; a stay without such a voucher gives one row with empty voucher columns.
-- Besides the codes soc, diagnose, lpu the rows carry their names csoc, cdiagnose, clpu,
-- and the stay's room ckomn and id znid.
DROP PROCEDURE IF EXISTS mainquery $$
CREATE PROCEDURE mainquery(IN p_from DATETIME, IN p_to DATETIME)
READS SQL DATA
BEGIN
  SELECT z.nid AS lnid, p.nid AS pnid, l.cfam, l.cimya, l.cotch, l.ddr, l.seria, l.nomer, l.kem, l.kogda,
         l.addrstr, l.mrstr, l.soc, l.diagnose, l.lpu, p.cnomer, t.ctip, p.price, p.ttp, p.tto,
         z.ttz, z.ttv, z.ckorp, z.ckomn, z.rowid AS znid,
         s.name AS csoc, d.name AS cdiagnose, m.name AS clpu
  FROM zasel z
  LEFT JOIN ludi l ON l.nid = z.nid
  LEFT JOIN (ludiput lp JOIN putevki p ON p.nid = lp.nidput)
    ON lp.nidchel = z.nid AND p.ttp <= z.ttv AND p.tto >= z.ttz
  LEFT JOIN tip t ON t.nkod = p.ntip
  LEFT JOIN soc s ON s.code = l.soc
  LEFT JOIN diagnoses d ON d.code = l.diagnose
  LEFT JOIN lpu m ON m.code = l.lpu
  WHERE z.ttv >= p_from AND z.ttz <= p_to
  ORDER BY z.ckorp, z.ckomn, z.ttz, z.rowid, p.ttp, p.nid;
END $$

-- ---------------------------------------------------------------------------------------
-- ---------------------------------------------------------------------------------------
-- Bookers and booking lines
-- ---------------------------------------------------------------------------------------

DROP PROCEDURE IF EXISTS ktobron $$
CREATE PROCEDURE ktobron(IN p_cfam VARCHAR(50), IN p_cimya VARCHAR(50), IN p_cotch VARCHAR(50), IN p_ddr DATE)
MODIFIES SQL DATA
BEGIN
  IF NOT real_date(p_ddr) THEN
    CALL refuse('Неверная дата рождения: бронирующий не записан');
  END IF;
  INSERT INTO ktobron (cfam, cimya, cotch, ddr) VALUES (p_cfam, p_cimya, p_cotch, p_ddr);
  SELECT LAST_INSERT_ID() AS lid;
END $$

-- Deletes a booker without lines (countnid 0); a booker with lines stays, countnid = their number.
DROP PROCEDURE IF EXISTS delete_ktobron $$
CREATE PROCEDURE delete_ktobron(IN p_nid INT)
MODIFIES SQL DATA
BEGIN
  DECLARE v_locked INT;
  DECLARE v_lines INT DEFAULT 0;
  DECLARE v_try INT DEFAULT 0;
  DECLARE v_again TINYINT;
  DECLARE v_wait INT DEFAULT @@SESSION.innodb_lock_wait_timeout;
  DECLARE EXIT HANDLER FOR SQLEXCEPTION BEGIN SET SESSION innodb_lock_wait_timeout = v_wait; RESIGNAL; END;
  SET SESSION innodb_lock_wait_timeout = LEAST(v_wait, 2);
  REPEAT
    SET v_try = v_try + 1, v_again = 0;
    attempt: BEGIN
      DECLARE EXIT HANDLER FOR 1213, 1205 BEGIN ROLLBACK; IF v_try >= 5 THEN RESIGNAL; END IF; SET v_again = 1; END;
      DECLARE EXIT HANDLER FOR SQLEXCEPTION BEGIN ROLLBACK; RESIGNAL; END;
      SET TRANSACTION ISOLATION LEVEL READ COMMITTED;
      START TRANSACTION;
      SELECT nid INTO v_locked FROM ktobron WHERE nid = p_nid FOR UPDATE;
      SELECT COUNT(*) INTO v_lines FROM bronir WHERE nid = p_nid;
      IF v_lines = 0 THEN
        DELETE FROM ktobron WHERE nid = p_nid;
      END IF;
      COMMIT;
    END attempt;
  UNTIL v_again = 0 OR v_try >= 5 END REPEAT;
  SET SESSION innodb_lock_wait_timeout = v_wait;
  SELECT v_lines AS countnid;
END $$

-- True when the dates of a booking line can be stored: first and last date within the
-- desk's years, the last not before the first, invoice and payment dates empty or real.
DROP FUNCTION IF EXISTS line_dates_valid $$
CREATE FUNCTION line_dates_valid(p_ddn VARCHAR(10), p_ddk VARCHAR(10), p_ddso VARCHAR(10), p_ddo VARCHAR(10))
RETURNS TINYINT
DETERMINISTIC NO SQL
RETURN desk_moment(p_ddn) AND desk_moment(p_ddk) AND p_ddk >= p_ddn AND real_date(p_ddso) AND real_date(p_ddo) $$

-- The answer of the booking procedures: neperesek "1" stored with the line's id in lid and
-- the booking date and moments it was stored with (ddub, ttn, ttk), so that the desk need
-- not read the line back; "0" nothing stored, with the cause in nerror and cerror: 1644
-- and a line for the clerk for a refusal by the rules (no such booker, line or room, dates
-- or beds no desk means, a room that would be over-full), another number and the server's
-- text for an error.
DROP PROCEDURE IF EXISTS answer_booking $$
CREATE PROCEDURE answer_booking(IN p_stored TINYINT, IN p_lid INT, IN p_nerror INT, IN p_cerror VARCHAR(512),
                                IN p_ddub DATE, IN p_ttn DATETIME, IN p_ttk DATETIME)
NO SQL
SELECT IF(p_stored, '1', '0') AS neperesek, IF(p_stored, p_lid, NULL) AS lid,
       IF(p_stored, NULL, p_nerror) AS nerror, IF(p_stored, NULL, p_cerror) AS cerror,
       IF(p_stored, p_ddub, NULL) AS ddub, IF(p_stored, p_ttn, NULL) AS ttn, IF(p_stored, p_ttk, NULL) AS ttk $$

-- The refusals of a booking line or a stay that name its room.
DROP PROCEDURE IF EXISTS refuse_no_room $$
CREATE PROCEDURE refuse_no_room(IN p_ckorp VARCHAR(5), IN p_ckomn VARCHAR(5))
NO SQL
CALL refuse(CONCAT('Нет комнаты ', COALESCE(p_ckomn, ''), ' в корпусе ', COALESCE(p_ckorp, ''), '.')) $$

DROP PROCEDURE IF EXISTS refuse_room_full $$
CREATE PROCEDURE refuse_room_full(IN p_ckorp VARCHAR(5), IN p_ckomn VARCHAR(5))
NO SQL
CALL refuse(CONCAT('Комната ', p_ckomn, ' в корпусе ', p_ckorp, ' занята на эти дни: бронь не записана.')) $$

-- Checks a booking line before it is judged: its dates and beds, its room, over-fill.
DROP PROCEDURE IF EXISTS check_booking_line $$
CREATE PROCEDURE check_booking_line(IN p_ddn VARCHAR(10), IN p_ddk VARCHAR(10), IN p_ddso VARCHAR(10),
                                    IN p_ddo VARCHAR(10), IN p_nmest INT, IN p_ddub_ok TINYINT)
NO SQL
BEGIN
  -- Dates that pass are of the desk's years: the cause of a refusal is looked for only then.
  IF NOT line_dates_valid(p_ddn, p_ddk, p_ddso, p_ddo) OR NOT p_ddub_ok OR NOT COALESCE(p_nmest > 0, 0) THEN
    CALL refuse_outside_years(p_ddn, p_ddk, 'Дата брони вне 2000-2099 годов: бронь не записана.');
    CALL refuse('Неверные даты или число мест: бронь не записана.');
  END IF;
END $$

-- The change-log rows of a stored change, written in the change's own transaction with the
-- server's clock: p_log is a JSON array of [workstation, event] pairs in their order, as the
-- desk's open chessboards show the change. NULL writes none: a desk of an earlier version
-- calls the procedures without it and writes its rows itself.
DROP PROCEDURE IF EXISTS log_cells $$
CREATE PROCEDURE log_cells(IN p_log LONGTEXT)
MODIFIES SQL DATA
IF p_log IS NOT NULL THEN
  INSERT INTO mylog (dt, `user`, event)
  SELECT NOW(), r.workstation, r.event
  FROM JSON_TABLE(p_log, '$[*]' COLUMNS (n FOR ORDINALITY, workstation VARCHAR(200) PATH '$[0]',
                                         event VARCHAR(255) PATH '$[1]')) r
  ORDER BY r.n;
END IF $$

-- A new booking line of p_nmest beds from p_ddn to p_ddk, booked today, with the moments
-- of the site's hours; answered as answer_booking says. The change-log rows p_log (see
-- log_cells) are written with it. The procedures that take change-log rows take dates and
-- moments as text, as their checks do: the earlier parameter lists pass theirs on, and a
-- zero date passed on as a date would fail the call before its refusal.
DROP PROCEDURE IF EXISTS bronirtr_logged $$
CREATE PROCEDURE bronirtr_logged(IN p_nid INT, IN p_ddn VARCHAR(10), IN p_ddk VARCHAR(10), IN p_nmest INT,
                                 IN p_ckorp VARCHAR(5), IN p_ckomn VARCHAR(5), IN p_ddso VARCHAR(10),
                                 IN p_ddo VARCHAR(10), IN p_log LONGTEXT)
MODIFIES SQL DATA
BEGIN
  DECLARE v_ttn DATETIME;
  DECLARE v_ttk DATETIME;
  DECLARE v_ddub DATE;
  DECLARE v_beds INT;
  DECLARE v_booker INT;
  DECLARE v_stored TINYINT DEFAULT 0;
  DECLARE v_lid INT;
  DECLARE v_try INT DEFAULT 0;
  DECLARE v_again TINYINT;
  DECLARE v_nerror INT;
  DECLARE v_state CHAR(5);
  DECLARE v_condition INT;
  DECLARE v_conditions INT;
  DECLARE v_cerror VARCHAR(512);
  DECLARE v_wait INT DEFAULT @@SESSION.innodb_lock_wait_timeout;
  DECLARE EXIT HANDLER FOR SQLEXCEPTION BEGIN SET SESSION innodb_lock_wait_timeout = v_wait; RESIGNAL; END;
  SET SESSION innodb_lock_wait_timeout = LEAST(v_wait, 2);
  REPEAT
    SET v_try = v_try + 1, v_again = 0, v_stored = 0, v_lid = NULL, v_booker = NULL, v_nerror = NULL,
        v_cerror = NULL;
    attempt: BEGIN
      -- The cause is the first condition that is an error: a warning of the same statement
      -- (a cluster's, say) may stand before it, and a procedure's refusal is followed by notes
      -- of the lines it passed through (4094). A deadlock left after the last try and an
      -- interrupted statement go to the caller, whose gateway sends the call again; nothing
      -- of it is stored. On a cluster, a transaction that another server's commit overtook
      -- is interrupted (1317), and its deadlock comes with that interruption as its cause.
      DECLARE EXIT HANDLER FOR 1213, 1205 BEGIN
        GET DIAGNOSTICS v_conditions = NUMBER;
        SET v_condition = 0;
        REPEAT
          SET v_condition = v_condition + 1;
          GET DIAGNOSTICS CONDITION v_condition v_nerror = MYSQL_ERRNO, v_state = RETURNED_SQLSTATE, v_cerror = MESSAGE_TEXT;
        UNTIL (v_nerror <> 4094 AND LEFT(v_state, 2) NOT IN ('01', '02')) OR v_condition >= v_conditions END REPEAT;
        ROLLBACK; SET v_again = v_try < 5, v_stored = 0;
        IF NOT v_again AND v_nerror IN (1213, 1317) THEN
          RESIGNAL;
        END IF;
      END;
      DECLARE EXIT HANDLER FOR SQLEXCEPTION BEGIN
        GET DIAGNOSTICS v_conditions = NUMBER;
        SET v_condition = 0;
        REPEAT
          SET v_condition = v_condition + 1;
          GET DIAGNOSTICS CONDITION v_condition v_nerror = MYSQL_ERRNO, v_state = RETURNED_SQLSTATE, v_cerror = MESSAGE_TEXT;
        UNTIL (v_nerror <> 4094 AND LEFT(v_state, 2) NOT IN ('01', '02')) OR v_condition >= v_conditions END REPEAT;
        ROLLBACK; SET v_stored = 0;
        IF v_nerror = 1317 THEN
          RESIGNAL;
        END IF;
      END;
      CALL check_booking_line(p_ddn, p_ddk, p_ddso, p_ddo, p_nmest, 1);
      SET TRANSACTION ISOLATION LEVEL READ COMMITTED;
      START TRANSACTION;
      SELECT nid INTO v_booker FROM ktobron WHERE nid = p_nid LOCK IN SHARE MODE;
      IF v_booker IS NULL THEN
        CALL refuse('Бронировавший не найден: его удалили на другом рабочем месте.');
      END IF;
      CALL lock_room(p_ckorp, p_ckomn, v_beds);
      IF v_beds IS NULL THEN
        CALL refuse_no_room(p_ckorp, p_ckomn);
      END IF;
      CALL booking_moments(p_ddn, p_ddk, v_ttn, v_ttk);
      IF v_ttk < v_ttn THEN
        CALL refuse('Неверные даты или число мест: бронь не записана.');
      ELSEIF room_overfull(p_ckorp, p_ckomn, v_ttn, v_ttk, p_nmest, v_beds, 0, 0) THEN
        CALL refuse_room_full(p_ckorp, p_ckomn);
      END IF;
      SET v_ddub = CURDATE();
      INSERT INTO bronir (nid, ddub, ddn, ddk, ttn, ttk, ckorp, ckomn, nmest, ddso, ddo)
      VALUES (p_nid, v_ddub, p_ddn, p_ddk, v_ttn, v_ttk, p_ckorp, p_ckomn, p_nmest, p_ddso, p_ddo);
      SET v_lid = LAST_INSERT_ID(), v_stored = 1;
      CALL log_cells(p_log);
      COMMIT;
    END attempt;
  UNTIL v_again = 0 END REPEAT;
  SET SESSION innodb_lock_wait_timeout = v_wait;
  CALL answer_booking(v_stored, v_lid, v_nerror, v_cerror, v_ddub, v_ttn, v_ttk);
END $$

-- The same, as desks of an earlier version call it.
DROP PROCEDURE IF EXISTS bronirtr $$
CREATE PROCEDURE bronirtr(IN p_nid INT, IN p_ddn DATE, IN p_ddk DATE, IN p_nmest INT,
                          IN p_ckorp VARCHAR(5), IN p_ckomn VARCHAR(5), IN p_ddso DATE, IN p_ddo DATE)
MODIFIES SQL DATA
CALL bronirtr_logged(p_nid, p_ddn, p_ddk, p_nmest, p_ckorp, p_ckomn, p_ddso, p_ddo, NULL) $$

-- A changed booking line, judged without its own beds; it keeps its id. With its change-log rows.
DROP PROCEDURE IF EXISTS edit_bronirtr_logged $$
CREATE PROCEDURE edit_bronirtr_logged(IN p_rowid INT, IN p_ddub VARCHAR(10), IN p_ddn VARCHAR(10),
                                      IN p_ddk VARCHAR(10), IN p_nmest INT, IN p_ckorp VARCHAR(5),
                                      IN p_ckomn VARCHAR(5), IN p_ddso VARCHAR(10), IN p_ddo VARCHAR(10),
                                      IN p_log LONGTEXT)
MODIFIES SQL DATA
BEGIN
  DECLARE v_locked INT;
  DECLARE v_ttn DATETIME;
  DECLARE v_ttk DATETIME;
  DECLARE v_nid INT;
  DECLARE v_old_ckorp VARCHAR(5);
  DECLARE v_old_ckomn VARCHAR(5);
  DECLARE v_old_ddub DATE;
  DECLARE v_old_beds INT;
  DECLARE v_beds INT;
  DECLARE v_stored TINYINT DEFAULT 0;
  DECLARE v_try INT DEFAULT 0;
  DECLARE v_again TINYINT;
  DECLARE v_nerror INT;
  DECLARE v_state CHAR(5);
  DECLARE v_condition INT;
  DECLARE v_conditions INT;
  DECLARE v_cerror VARCHAR(512);
  DECLARE v_wait INT DEFAULT @@SESSION.innodb_lock_wait_timeout;
  DECLARE EXIT HANDLER FOR SQLEXCEPTION BEGIN SET SESSION innodb_lock_wait_timeout = v_wait; RESIGNAL; END;
  SET SESSION innodb_lock_wait_timeout = LEAST(v_wait, 2);
  REPEAT
    SET v_try = v_try + 1, v_again = 0, v_stored = 0, v_nid = NULL, v_nerror = NULL, v_cerror = NULL;
    attempt: BEGIN
      DECLARE EXIT HANDLER FOR 1213, 1205 BEGIN
        GET DIAGNOSTICS v_conditions = NUMBER;
        SET v_condition = 0;
        REPEAT
          SET v_condition = v_condition + 1;
          GET DIAGNOSTICS CONDITION v_condition v_nerror = MYSQL_ERRNO, v_state = RETURNED_SQLSTATE, v_cerror = MESSAGE_TEXT;
        UNTIL (v_nerror <> 4094 AND LEFT(v_state, 2) NOT IN ('01', '02')) OR v_condition >= v_conditions END REPEAT;
        ROLLBACK; SET v_again = v_try < 5, v_stored = 0;
        IF NOT v_again AND v_nerror IN (1213, 1317) THEN
          RESIGNAL;
        END IF;
      END;
      DECLARE EXIT HANDLER FOR SQLEXCEPTION BEGIN
        GET DIAGNOSTICS v_conditions = NUMBER;
        SET v_condition = 0;
        REPEAT
          SET v_condition = v_condition + 1;
          GET DIAGNOSTICS CONDITION v_condition v_nerror = MYSQL_ERRNO, v_state = RETURNED_SQLSTATE, v_cerror = MESSAGE_TEXT;
        UNTIL (v_nerror <> 4094 AND LEFT(v_state, 2) NOT IN ('01', '02')) OR v_condition >= v_conditions END REPEAT;
        ROLLBACK; SET v_stored = 0;
        IF v_nerror = 1317 THEN
          RESIGNAL;
        END IF;
      END;
      CALL check_booking_line(p_ddn, p_ddk, p_ddso, p_ddo, p_nmest, real_date(p_ddub));
      SET TRANSACTION ISOLATION LEVEL READ COMMITTED;
      START TRANSACTION;
      SELECT nid INTO v_locked FROM bronir WHERE rowid = p_rowid;
      SELECT nid INTO v_locked FROM ktobron WHERE nid = v_locked LOCK IN SHARE MODE;
      SELECT nid, ckorp, ckomn, ddub INTO v_nid, v_old_ckorp, v_old_ckomn, v_old_ddub
      FROM bronir WHERE rowid = p_rowid FOR UPDATE;
      IF v_nid IS NULL THEN
        CALL refuse('Строка брони не найдена: её удалили на другом рабочем месте.');
      END IF;
      CALL lock_rooms(v_old_ckorp, v_old_ckomn, p_ckorp, p_ckomn, v_old_beds, v_beds);
      IF v_beds IS NULL THEN
        CALL refuse_no_room(p_ckorp, p_ckomn);
      END IF;
      CALL booking_moments(p_ddn, p_ddk, v_ttn, v_ttk);
      IF v_ttk < v_ttn THEN
        CALL refuse('Неверные даты или число мест: бронь не записана.');
      ELSEIF room_overfull(p_ckorp, p_ckomn, v_ttn, v_ttk, p_nmest, v_beds, 0, p_rowid) THEN
        CALL refuse_room_full(p_ckorp, p_ckomn);
      END IF;
      UPDATE bronir
      SET ddub = COALESCE(p_ddub, ddub), ddn = p_ddn, ddk = p_ddk, ttn = v_ttn, ttk = v_ttk,
          ckorp = p_ckorp, ckomn = p_ckomn, nmest = p_nmest, ddso = p_ddso, ddo = p_ddo
      WHERE rowid = p_rowid;
      SET v_stored = 1;
      CALL log_cells(p_log);
      COMMIT;
    END attempt;
  UNTIL v_again = 0 END REPEAT;
  SET SESSION innodb_lock_wait_timeout = v_wait;
  CALL answer_booking(v_stored, p_rowid, v_nerror, v_cerror, COALESCE(p_ddub, v_old_ddub), v_ttn, v_ttk);
END $$

-- The same, as desks of an earlier version call it.
DROP PROCEDURE IF EXISTS edit_bronirtr $$
CREATE PROCEDURE edit_bronirtr(IN p_rowid INT, IN p_ddub DATE, IN p_ddn DATE, IN p_ddk DATE, IN p_nmest INT,
                               IN p_ckorp VARCHAR(5), IN p_ckomn VARCHAR(5), IN p_ddso DATE, IN p_ddo DATE)
MODIFIES SQL DATA
CALL edit_bronirtr_logged(p_rowid, p_ddub, p_ddn, p_ddk, p_nmest, p_ckorp, p_ckomn, p_ddso, p_ddo, NULL) $$

-- Releases p_count beds of a line; a line left with none goes, and so does a booker left
-- without lines. A count of 0 or less changes nothing. A line that does not exist is
-- refused with an error (1644): the call has no answer to say it did nothing. With the
-- change-log rows p_log (see log_cells) of the beds released.
DROP PROCEDURE IF EXISTS _bronirtr_logged $$
CREATE PROCEDURE _bronirtr_logged(IN p_rowid INT, IN p_count INT, IN p_log LONGTEXT)
MODIFIES SQL DATA
BEGIN
  DECLARE v_locked INT;
  DECLARE v_nid INT;
  DECLARE v_left INT;
  DECLARE v_try INT DEFAULT 0;
  DECLARE v_again TINYINT;
  DECLARE v_wait INT DEFAULT @@SESSION.innodb_lock_wait_timeout;
  DECLARE EXIT HANDLER FOR SQLEXCEPTION BEGIN SET SESSION innodb_lock_wait_timeout = v_wait; RESIGNAL; END;
  SET SESSION innodb_lock_wait_timeout = LEAST(v_wait, 2);
  REPEAT
    SET v_try = v_try + 1, v_again = 0, v_nid = NULL, v_left = NULL;
    attempt: BEGIN
      DECLARE EXIT HANDLER FOR 1213, 1205 BEGIN ROLLBACK; IF v_try >= 5 THEN RESIGNAL; END IF; SET v_again = 1; END;
      DECLARE EXIT HANDLER FOR SQLEXCEPTION BEGIN ROLLBACK; RESIGNAL; END;
      SET TRANSACTION ISOLATION LEVEL READ COMMITTED;
      START TRANSACTION;
      SELECT nid INTO v_locked FROM bronir WHERE rowid = p_rowid;
      -- For update: the booker goes with its last line.
      SELECT nid INTO v_locked FROM ktobron WHERE nid = v_locked FOR UPDATE;
      SELECT nid, nmest - GREATEST(COALESCE(p_count, 0), 0) INTO v_nid, v_left FROM bronir WHERE rowid = p_rowid FOR UPDATE;
      IF v_nid IS NULL THEN
        CALL refuse('Строка брони не найдена: её удалили на другом рабочем месте.');
      ELSEIF v_left > 0 THEN
        UPDATE bronir SET nmest = v_left WHERE rowid = p_rowid;
      ELSE
        DELETE FROM bronir WHERE rowid = p_rowid;
        IF NOT EXISTS (SELECT 1 FROM bronir WHERE nid = v_nid) THEN
          DELETE FROM ktobron WHERE nid = v_nid;
        END IF;
      END IF;
      IF p_count > 0 THEN
        CALL log_cells(p_log);
      END IF;
      COMMIT;
    END attempt;
  UNTIL v_again = 0 OR v_try >= 5 END REPEAT;
  SET SESSION innodb_lock_wait_timeout = v_wait;
END $$

-- The same, as desks of an earlier version call it.
DROP PROCEDURE IF EXISTS _bronirtr $$
CREATE PROCEDURE _bronirtr(IN p_rowid INT, IN p_count INT)
MODIFIES SQL DATA
CALL _bronirtr_logged(p_rowid, p_count, NULL) $$

-- ---------------------------------------------------------------------------------------
-- Guests, vouchers, actual arrivals
-- ---------------------------------------------------------------------------------------

DROP PROCEDURE IF EXISTS ludi $$
CREATE PROCEDURE ludi(IN p_cfam VARCHAR(50), IN p_cimya VARCHAR(50), IN p_cotch VARCHAR(50), IN p_ddr DATE,
                      IN p_lris INT, IN p_seria VARCHAR(4), IN p_nomer VARCHAR(6), IN p_kem VARCHAR(50),
                      IN p_kogda DATE, IN p_diagnose INT, IN p_lpu INT, IN p_addrstr VARCHAR(255),
                      IN p_mrstr VARCHAR(255), IN p_dom VARCHAR(6), IN p_korp VARCHAR(4), IN p_kv VARCHAR(6),
                      IN p_soc INT, IN p_nomer_ib INT, IN p_prim TEXT)
MODIFIES SQL DATA
BEGIN
  IF NOT real_date(p_ddr) OR NOT real_date(p_kogda) THEN
    CALL refuse('Неверная дата рождения или выдачи паспорта: гость не записан');
  END IF;
  INSERT INTO ludi (cfam, cimya, cotch, ddr, lris, seria, nomer, kem, kogda, diagnose, lpu, addrstr, mrstr,
                    dom, korp, kv, soc, nomer_ib, prim)
  VALUES (p_cfam, p_cimya, p_cotch, p_ddr, COALESCE(p_lris, 0), p_seria, p_nomer, p_kem, p_kogda, p_diagnose,
          p_lpu, p_addrstr, p_mrstr, p_dom, p_korp, p_kv, p_soc, p_nomer_ib, p_prim);
  SELECT LAST_INSERT_ID() AS lid;
END $$

-- Deletes a guest without stays, vouchers and arrival rows (countnid 0); otherwise the
-- guest stays and countnid is the number of those rows.
DROP PROCEDURE IF EXISTS delete_ludi $$
CREATE PROCEDURE delete_ludi(IN p_nid INT)
MODIFIES SQL DATA
BEGIN
  DECLARE v_locked INT;
  DECLARE v_rows INT DEFAULT 0;
  DECLARE v_try INT DEFAULT 0;
  DECLARE v_again TINYINT;
  DECLARE v_wait INT DEFAULT @@SESSION.innodb_lock_wait_timeout;
  DECLARE EXIT HANDLER FOR SQLEXCEPTION BEGIN SET SESSION innodb_lock_wait_timeout = v_wait; RESIGNAL; END;
  SET SESSION innodb_lock_wait_timeout = LEAST(v_wait, 2);
  REPEAT
    SET v_try = v_try + 1, v_again = 0;
    attempt: BEGIN
      DECLARE EXIT HANDLER FOR 1213, 1205 BEGIN ROLLBACK; IF v_try >= 5 THEN RESIGNAL; END IF; SET v_again = 1; END;
      DECLARE EXIT HANDLER FOR SQLEXCEPTION BEGIN ROLLBACK; RESIGNAL; END;
      SET TRANSACTION ISOLATION LEVEL READ COMMITTED;
      START TRANSACTION;
      SELECT nid INTO v_locked FROM ludi WHERE nid = p_nid FOR UPDATE;
      SELECT (SELECT COUNT(*) FROM zasel WHERE nid = p_nid) + (SELECT COUNT(*) FROM ludiput WHERE nidchel = p_nid)
             + (SELECT COUNT(*) FROM priot WHERE nid = p_nid)
      INTO v_rows;
      IF v_rows = 0 THEN
        DELETE FROM ludi WHERE nid = p_nid;
      END IF;
      COMMIT;
    END attempt;
  UNTIL v_again = 0 OR v_try >= 5 END REPEAT;
  SET SESSION innodb_lock_wait_timeout = v_wait;
  SELECT v_rows AS countnid;
END $$

-- What the desk does next after a voucher [p_ddp, p_tto] was given to a guest: when the
-- guest has a stay reaching the voucher's arrival day (ending at or after p_ddp 00:00:00
-- and beginning before p_tto), the latest such stay is to be extended to the later of its
-- check-out and the voucher's departure; otherwise a new stay is to be entered. Nothing
-- stored: newzasel 0 with nerror 1644 and the clerk's line p_refusal in cerror.
DROP PROCEDURE IF EXISTS answer_stay_instruction $$
CREATE PROCEDURE answer_stay_instruction(IN p_nid INT, IN p_ddp DATE, IN p_tto DATETIME, IN p_stored TINYINT,
                                         IN p_end_column VARCHAR(5), IN p_refusal VARCHAR(128))
READS SQL DATA
BEGIN
  DECLARE v_rowid INT;
  DECLARE v_ttz DATETIME;
  DECLARE v_ttv DATETIME;
  IF p_stored THEN
    SELECT rowid, ttz, ttv INTO v_rowid, v_ttz, v_ttv
    FROM zasel
    WHERE nid = p_nid AND ttv >= TIMESTAMP(p_ddp) AND ttz < p_tto
    ORDER BY ttz DESC, rowid DESC LIMIT 1;
  END IF;
  IF NOT p_stored THEN
    SELECT 0 AS newzasel, 1644 AS nerror, p_refusal AS cerror;
  ELSEIF v_rowid IS NULL THEN
    SELECT p_stored AS newzasel;
  ELSEIF p_end_column = 'p_tto' THEN
    SELECT v_rowid AS m_rowid, v_ttz AS m_ttz, GREATEST(v_ttv, p_tto) AS p_tto;
  ELSE
    SELECT v_rowid AS m_rowid, v_ttz AS m_ttz, GREATEST(v_ttv, p_tto) AS m_tto;
  END IF;
END $$

-- A new voucher of a guest, linked to the guest, with an arrival row at the voucher's
-- moments, all together or nothing; then the stay instruction (newzasel 0: nothing stored,
-- also for a voucher whose values cannot be stored).
DROP PROCEDURE IF EXISTS newputzaseltr $$
CREATE PROCEDURE newputzaseltr(IN p_nid INT, IN p_cnomer VARCHAR(50), IN p_ddp DATE, IN p_ddo DATE,
                               IN p_ttp DATETIME, IN p_tto DATETIME, IN p_ntip INT, IN p_lotrtalon INT,
                               IN p_price DECIMAL(10, 2))
MODIFIES SQL DATA
BEGIN
  DECLARE v_guest INT;
  DECLARE v_cerror VARCHAR(128);
  DECLARE v_stored TINYINT DEFAULT 0;
  DECLARE v_try INT DEFAULT 0;
  DECLARE v_again TINYINT;
  DECLARE v_wait INT DEFAULT @@SESSION.innodb_lock_wait_timeout;
  DECLARE EXIT HANDLER FOR SQLEXCEPTION BEGIN SET SESSION innodb_lock_wait_timeout = v_wait; RESIGNAL; END;
  SET SESSION innodb_lock_wait_timeout = LEAST(v_wait, 2);
  REPEAT
    SET v_try = v_try + 1, v_again = 0, v_stored = 0, v_guest = NULL, v_cerror = NULL;
    attempt: BEGIN
      DECLARE EXIT HANDLER FOR 1213, 1205 BEGIN ROLLBACK; IF v_try >= 5 THEN RESIGNAL; END IF; SET v_again = 1; END;
      DECLARE EXIT HANDLER FOR SQLEXCEPTION BEGIN ROLLBACK; RESIGNAL; END;
      IF NOT voucher_valid(p_ddp, p_ddo, p_ttp, p_tto, p_ntip, p_price) THEN
        SET v_cerror = 'Неверные даты, время, тип или цена путевки: путевка не записана.';
        LEAVE attempt;
      END IF;
      SET TRANSACTION ISOLATION LEVEL READ COMMITTED;
      START TRANSACTION;
      SELECT nid INTO v_guest FROM ludi WHERE nid = p_nid FOR UPDATE;
      IF v_guest IS NULL THEN
        SET v_cerror = 'Отдыхающий не найден: его удалили на другом рабочем месте.';
      ELSE
        INSERT INTO putevki (cnomer, ddp, ddo, ttp, tto, ntip, lotrtalon, price)
        VALUES (p_cnomer, p_ddp, p_ddo, p_ttp, p_tto, p_ntip, COALESCE(p_lotrtalon, 0), p_price);
        INSERT INTO ludiput (nidchel, nidput) VALUES (p_nid, LAST_INSERT_ID());
        INSERT INTO priot (nid, ttpf, ttof) VALUES (p_nid, p_ttp, p_tto);
        SET v_stored = 1;
      END IF;
      COMMIT;
    END attempt;
  UNTIL v_again = 0 OR v_try >= 5 END REPEAT;
  SET SESSION innodb_lock_wait_timeout = v_wait;
  CALL answer_stay_instruction(p_nid, IF(v_stored, p_ddp, NULL), IF(v_stored, p_tto, NULL), v_stored, 'p_tto',
                               v_cerror);
END $$

-- Gives a guest an existing voucher (a guest holds a voucher once) with an arrival row at
-- the voucher's moments; then the stay instruction (newzasel 0: no such guest or voucher).
DROP PROCEDURE IF EXISTS existputzaseltr $$
CREATE PROCEDURE existputzaseltr(IN p_nid INT, IN p_nidput INT)
MODIFIES SQL DATA
BEGIN
  DECLARE v_guest INT;
  DECLARE v_ddp DATE;
  DECLARE v_ttp DATETIME;
  DECLARE v_tto DATETIME;
  DECLARE v_found TINYINT DEFAULT 0;
  DECLARE v_try INT DEFAULT 0;
  DECLARE v_again TINYINT;
  DECLARE v_wait INT DEFAULT @@SESSION.innodb_lock_wait_timeout;
  DECLARE EXIT HANDLER FOR SQLEXCEPTION BEGIN SET SESSION innodb_lock_wait_timeout = v_wait; RESIGNAL; END;
  SET SESSION innodb_lock_wait_timeout = LEAST(v_wait, 2);
  REPEAT
    SET v_try = v_try + 1, v_again = 0, v_found = 0, v_guest = NULL, v_ddp = NULL, v_ttp = NULL, v_tto = NULL;
    attempt: BEGIN
      DECLARE EXIT HANDLER FOR 1213, 1205 BEGIN ROLLBACK; IF v_try >= 5 THEN RESIGNAL; END IF; SET v_again = 1; END;
      DECLARE EXIT HANDLER FOR SQLEXCEPTION BEGIN ROLLBACK; RESIGNAL; END;
      SET TRANSACTION ISOLATION LEVEL READ COMMITTED;
      START TRANSACTION;
      SELECT nid INTO v_guest FROM ludi WHERE nid = p_nid FOR UPDATE;
      SELECT ddp, ttp, tto INTO v_ddp, v_ttp, v_tto FROM putevki WHERE nid = p_nidput FOR UPDATE;
      IF v_guest IS NOT NULL AND v_ttp IS NOT NULL THEN
        IF NOT EXISTS (SELECT 1 FROM ludiput WHERE nidchel = p_nid AND nidput = p_nidput) THEN
          INSERT INTO ludiput (nidchel, nidput) VALUES (p_nid, p_nidput);
          INSERT INTO priot (nid, ttpf, ttof) VALUES (p_nid, v_ttp, v_tto);
        END IF;
        SET v_found = 1;
      END IF;
      COMMIT;
    END attempt;
  UNTIL v_again = 0 OR v_try >= 5 END REPEAT;
  SET SESSION innodb_lock_wait_timeout = v_wait;
  CALL answer_stay_instruction(p_nid, v_ddp, v_tto, v_found, 'm_tto',
                               'Путевка не сохранена: отдыхающий или путевка уже удалены.');
END $$

-- Changes a voucher. The call has no answer: a voucher that does not exist or values that
-- cannot be stored are an error, and nothing changes.
DROP PROCEDURE IF EXISTS editputtr $$
CREATE PROCEDURE editputtr(IN p_nidput INT, IN p_cnomer VARCHAR(50), IN p_ddp DATE, IN p_ddo DATE,
                           IN p_ttp DATETIME, IN p_tto DATETIME, IN p_ntip INT, IN p_lotrtalon INT,
                           IN p_price DECIMAL(10, 2))
MODIFIES SQL DATA
BEGIN
  DECLARE v_locked INT;
  DECLARE v_try INT DEFAULT 0;
  DECLARE v_again TINYINT;
  DECLARE v_wait INT DEFAULT @@SESSION.innodb_lock_wait_timeout;
  DECLARE EXIT HANDLER FOR SQLEXCEPTION BEGIN SET SESSION innodb_lock_wait_timeout = v_wait; RESIGNAL; END;
  IF NOT voucher_valid(p_ddp, p_ddo, p_ttp, p_tto, p_ntip, p_price) THEN
    CALL refuse('Неверные даты, время, тип или цена путевки: путевка не изменена.');
  END IF;
  SET SESSION innodb_lock_wait_timeout = LEAST(v_wait, 2);
  REPEAT
    SET v_try = v_try + 1, v_again = 0, v_locked = NULL;
    attempt: BEGIN
      DECLARE EXIT HANDLER FOR 1213, 1205 BEGIN ROLLBACK; IF v_try >= 5 THEN RESIGNAL; END IF; SET v_again = 1; END;
      DECLARE EXIT HANDLER FOR SQLEXCEPTION BEGIN ROLLBACK; RESIGNAL; END;
      SET TRANSACTION ISOLATION LEVEL READ COMMITTED;
      START TRANSACTION;
      SELECT nid INTO v_locked FROM putevki WHERE nid = p_nidput FOR UPDATE;
      IF v_locked IS NULL THEN
        CALL refuse('Путевка не найдена: ее удалили на другом рабочем месте.');
      END IF;
      UPDATE putevki
      SET cnomer = p_cnomer, ddp = p_ddp, ddo = p_ddo, ttp = p_ttp, tto = p_tto, ntip = p_ntip,
          lotrtalon = COALESCE(p_lotrtalon, 0), price = p_price
      WHERE nid = p_nidput;
      COMMIT;
    END attempt;
  UNTIL v_again = 0 OR v_try >= 5 END REPEAT;
  SET SESSION innodb_lock_wait_timeout = v_wait;
END $$

-- Takes a voucher from a guest (m_zcount 0; 1 when the guest did not hold it); a voucher
-- that no guest holds any more is removed.
DROP PROCEDURE IF EXISTS deleteputtr $$
CREATE PROCEDURE deleteputtr(IN p_nidput INT, IN p_nid INT)
MODIFIES SQL DATA
BEGIN
  DECLARE v_locked INT;
  DECLARE v_removed INT DEFAULT 0;
  DECLARE v_try INT DEFAULT 0;
  DECLARE v_again TINYINT;
  DECLARE v_wait INT DEFAULT @@SESSION.innodb_lock_wait_timeout;
  DECLARE EXIT HANDLER FOR SQLEXCEPTION BEGIN SET SESSION innodb_lock_wait_timeout = v_wait; RESIGNAL; END;
  SET SESSION innodb_lock_wait_timeout = LEAST(v_wait, 2);
  REPEAT
    SET v_try = v_try + 1, v_again = 0, v_removed = 0;
    attempt: BEGIN
      DECLARE EXIT HANDLER FOR 1213, 1205 BEGIN ROLLBACK; IF v_try >= 5 THEN RESIGNAL; END IF; SET v_again = 1; END;
      DECLARE EXIT HANDLER FOR SQLEXCEPTION BEGIN ROLLBACK; RESIGNAL; END;
      SET TRANSACTION ISOLATION LEVEL READ COMMITTED;
      START TRANSACTION;
      SELECT nid INTO v_locked FROM putevki WHERE nid = p_nidput FOR UPDATE;
      DELETE FROM ludiput WHERE nidchel = p_nid AND nidput = p_nidput;
      SET v_removed = ROW_COUNT();
      IF NOT EXISTS (SELECT 1 FROM ludiput WHERE nidput = p_nidput) THEN
        DELETE FROM putevki WHERE nid = p_nidput;
      END IF;
      COMMIT;
    END attempt;
  UNTIL v_again = 0 OR v_try >= 5 END REPEAT;
  SET SESSION innodb_lock_wait_timeout = v_wait;
  SELECT IF(v_removed > 0, 0, 1) AS m_zcount;
END $$

-- Corrects an actual arrival and departure; success 1 when stored: the row exists, both
-- moments are real ones of the desk's years and the departure is not before the arrival.
-- Otherwise success 0, and nerror 1644 with cerror the clerk's line.
DROP PROCEDURE IF EXISTS edit_priot $$
CREATE PROCEDURE edit_priot(IN p_rowid INT, IN p_ttpf DATETIME, IN p_ttof DATETIME)
MODIFIES SQL DATA
BEGIN
  DECLARE v_cerror VARCHAR(128);
  IF NOT desk_moment(p_ttpf) OR NOT desk_moment(p_ttof) OR p_ttof < p_ttpf THEN
    SET v_cerror = 'Неверное время приезда/отъезда или год вне 2000-2099: не записано.';
  ELSE
    UPDATE priot SET ttpf = p_ttpf, ttof = p_ttof WHERE rowid = p_rowid;
    IF NOT EXISTS (SELECT 1 FROM priot WHERE rowid = p_rowid) THEN
      SET v_cerror = 'Приезд/отъезд не найден: его удалили на другом рабочем месте.';
    END IF;
  END IF;
  SELECT v_cerror IS NULL AS success, IF(v_cerror IS NULL, NULL, 1644) AS nerror, v_cerror AS cerror;
END $$

-- ---------------------------------------------------------------------------------------
-- Stays
-- ---------------------------------------------------------------------------------------
-- All three answer otkat, neperesek, lid, nerror, cerror. otkat 1, nothing stored: a
-- refusal by the rules (no such guest, stay or room, a zero moment or one outside the
-- desk's years, check-out before check-in, the guest elsewhere at the time), with nerror
-- 1644 and cerror a line for the clerk; or an error, with its number and text.
-- neperesek "0" with force 0: the room would be over-full, nothing stored. neperesek "1":
-- stored.

DROP PROCEDURE IF EXISTS refuse_guest_elsewhere $$
CREATE PROCEDURE refuse_guest_elsewhere()
NO SQL
CALL refuse('Гость в это время уже заселён: заселение не записано.') $$

DROP PROCEDURE IF EXISTS refuse_stay_gone $$
CREATE PROCEDURE refuse_stay_gone()
NO SQL
CALL refuse('Заселение не найдено: его удалили на другом рабочем месте.') $$

-- The refusals a new or changed stay meets before the guest's other stays and the room
-- are judged.
DROP PROCEDURE IF EXISTS check_stay $$
CREATE PROCEDURE check_stay(IN p_guest INT, IN p_beds INT, IN p_ckorp VARCHAR(5), IN p_ckomn VARCHAR(5),
                            IN p_ttz VARCHAR(19), IN p_ttv VARCHAR(19))
NO SQL
BEGIN
  IF p_guest IS NULL THEN
    CALL refuse('Отдыхающий не найден: его удалили на другом рабочем месте.');
  ELSEIF p_beds IS NULL THEN
    CALL refuse_no_room(p_ckorp, p_ckomn);
  ELSEIF NOT desk_moment(p_ttz) OR NOT desk_moment(p_ttv) OR p_ttv < p_ttz THEN
    CALL refuse('Неверное время заселения или выезда: не записано.');
  END IF;
END $$

-- A new stay of guest p_nid; p_force 1 stores it even into a full room. With its change-log
-- rows p_log (see log_cells).
DROP PROCEDURE IF EXISTS zaseltr_logged $$
CREATE PROCEDURE zaseltr_logged(IN p_nid INT, IN p_ttz VARCHAR(19), IN p_ttv VARCHAR(19), IN p_ckorp VARCHAR(5),
                                IN p_ckomn VARCHAR(5), IN p_force INT, IN p_log LONGTEXT)
MODIFIES SQL DATA
BEGIN
  DECLARE v_guest INT;
  DECLARE v_beds INT;
  DECLARE v_otkat TINYINT DEFAULT 0;
  DECLARE v_stored TINYINT DEFAULT 0;
  DECLARE v_lid INT;
  DECLARE v_try INT DEFAULT 0;
  DECLARE v_again TINYINT;
  DECLARE v_nerror INT;
  DECLARE v_state CHAR(5);
  DECLARE v_condition INT;
  DECLARE v_conditions INT;
  DECLARE v_cerror VARCHAR(512);
  DECLARE v_wait INT DEFAULT @@SESSION.innodb_lock_wait_timeout;
  DECLARE EXIT HANDLER FOR SQLEXCEPTION BEGIN SET SESSION innodb_lock_wait_timeout = v_wait; RESIGNAL; END;
  SET SESSION innodb_lock_wait_timeout = LEAST(v_wait, 2);
  REPEAT
    SET v_try = v_try + 1, v_again = 0, v_otkat = 0, v_stored = 0, v_lid = NULL, v_guest = NULL,
        v_nerror = NULL, v_cerror = NULL;
    attempt: BEGIN
      DECLARE EXIT HANDLER FOR 1213, 1205 BEGIN
        GET DIAGNOSTICS v_conditions = NUMBER;
        SET v_condition = 0;
        REPEAT
          SET v_condition = v_condition + 1;
          GET DIAGNOSTICS CONDITION v_condition v_nerror = MYSQL_ERRNO, v_state = RETURNED_SQLSTATE, v_cerror = MESSAGE_TEXT;
        UNTIL (v_nerror <> 4094 AND LEFT(v_state, 2) NOT IN ('01', '02')) OR v_condition >= v_conditions END REPEAT;
        ROLLBACK;
        IF v_try >= 5 AND v_nerror IN (1213, 1317) THEN
          RESIGNAL;
        END IF;
        SET v_again = 1;
      END;
      DECLARE EXIT HANDLER FOR SQLEXCEPTION BEGIN
        GET DIAGNOSTICS v_conditions = NUMBER;
        SET v_condition = 0;
        REPEAT
          SET v_condition = v_condition + 1;
          GET DIAGNOSTICS CONDITION v_condition v_nerror = MYSQL_ERRNO, v_state = RETURNED_SQLSTATE, v_cerror = MESSAGE_TEXT;
        UNTIL (v_nerror <> 4094 AND LEFT(v_state, 2) NOT IN ('01', '02')) OR v_condition >= v_conditions END REPEAT;
        ROLLBACK; SET v_otkat = 1, v_stored = 0, v_lid = NULL;
        IF v_nerror = 1317 THEN
          RESIGNAL;
        END IF;
      END;
      CALL refuse_outside_years(p_ttz, p_ttv, 'Дата заселения или выезда вне 2000-2099 годов: не записано');
      SET TRANSACTION ISOLATION LEVEL READ COMMITTED;
      START TRANSACTION;
      SELECT nid INTO v_guest FROM ludi WHERE nid = p_nid FOR UPDATE;
      CALL lock_room(p_ckorp, p_ckomn, v_beds);
      CALL check_stay(v_guest, v_beds, p_ckorp, p_ckomn, p_ttz, p_ttv);
      IF guest_elsewhere(p_nid, p_ttz, p_ttv, 0) THEN
        CALL refuse_guest_elsewhere();
      ELSEIF p_force = 1 OR NOT room_overfull(p_ckorp, p_ckomn, p_ttz, p_ttv, 1, v_beds, 0, 0) THEN
        INSERT INTO zasel (nid, ttz, ttv, ckorp, ckomn) VALUES (p_nid, p_ttz, p_ttv, p_ckorp, p_ckomn);
        SET v_lid = LAST_INSERT_ID(), v_stored = 1;
        CALL log_cells(p_log);
      END IF;
      COMMIT;
    END attempt;
  UNTIL v_again = 0 OR v_try >= 5 END REPEAT;
  SET SESSION innodb_lock_wait_timeout = v_wait;
  SELECT v_otkat OR v_again AS otkat, IF(v_stored, '1', '0') AS neperesek, v_lid AS lid,
         v_nerror AS nerror, v_cerror AS cerror;
END $$

-- The same, as desks of an earlier version call it.
DROP PROCEDURE IF EXISTS zaseltr $$
CREATE PROCEDURE zaseltr(IN p_nid INT, IN p_ttz DATETIME, IN p_ttv DATETIME, IN p_ckorp VARCHAR(5),
                         IN p_ckomn VARCHAR(5), IN p_force INT)
MODIFIES SQL DATA
CALL zaseltr_logged(p_nid, p_ttz, p_ttv, p_ckorp, p_ckomn, p_force, NULL) $$

-- A changed stay, judged without itself; it keeps its id. With its change-log rows.
DROP PROCEDURE IF EXISTS editzaseltr_logged $$
CREATE PROCEDURE editzaseltr_logged(IN p_rowid INT, IN p_ttz VARCHAR(19), IN p_ttv VARCHAR(19), IN p_ckorp VARCHAR(5),
                                    IN p_ckomn VARCHAR(5), IN p_force INT, IN p_log LONGTEXT)
MODIFIES SQL DATA
BEGIN
  DECLARE v_locked INT;
  DECLARE v_nid INT;
  DECLARE v_old_ckorp VARCHAR(5);
  DECLARE v_old_ckomn VARCHAR(5);
  DECLARE v_old_beds INT;
  DECLARE v_beds INT;
  DECLARE v_otkat TINYINT DEFAULT 0;
  DECLARE v_stored TINYINT DEFAULT 0;
  DECLARE v_try INT DEFAULT 0;
  DECLARE v_again TINYINT;
  DECLARE v_nerror INT;
  DECLARE v_state CHAR(5);
  DECLARE v_condition INT;
  DECLARE v_conditions INT;
  DECLARE v_cerror VARCHAR(512);
  DECLARE v_wait INT DEFAULT @@SESSION.innodb_lock_wait_timeout;
  DECLARE EXIT HANDLER FOR SQLEXCEPTION BEGIN SET SESSION innodb_lock_wait_timeout = v_wait; RESIGNAL; END;
  SET SESSION innodb_lock_wait_timeout = LEAST(v_wait, 2);
  REPEAT
    SET v_try = v_try + 1, v_again = 0, v_otkat = 0, v_stored = 0, v_nid = NULL, v_nerror = NULL, v_cerror = NULL;
    attempt: BEGIN
      DECLARE EXIT HANDLER FOR 1213, 1205 BEGIN
        GET DIAGNOSTICS v_conditions = NUMBER;
        SET v_condition = 0;
        REPEAT
          SET v_condition = v_condition + 1;
          GET DIAGNOSTICS CONDITION v_condition v_nerror = MYSQL_ERRNO, v_state = RETURNED_SQLSTATE, v_cerror = MESSAGE_TEXT;
        UNTIL (v_nerror <> 4094 AND LEFT(v_state, 2) NOT IN ('01', '02')) OR v_condition >= v_conditions END REPEAT;
        ROLLBACK;
        IF v_try >= 5 AND v_nerror IN (1213, 1317) THEN
          RESIGNAL;
        END IF;
        SET v_again = 1;
      END;
      DECLARE EXIT HANDLER FOR SQLEXCEPTION BEGIN
        GET DIAGNOSTICS v_conditions = NUMBER;
        SET v_condition = 0;
        REPEAT
          SET v_condition = v_condition + 1;
          GET DIAGNOSTICS CONDITION v_condition v_nerror = MYSQL_ERRNO, v_state = RETURNED_SQLSTATE, v_cerror = MESSAGE_TEXT;
        UNTIL (v_nerror <> 4094 AND LEFT(v_state, 2) NOT IN ('01', '02')) OR v_condition >= v_conditions END REPEAT;
        ROLLBACK; SET v_otkat = 1, v_stored = 0;
        IF v_nerror = 1317 THEN
          RESIGNAL;
        END IF;
      END;
      CALL refuse_outside_years(p_ttz, p_ttv, 'Дата заселения или выезда вне 2000-2099 годов: не записано');
      SET TRANSACTION ISOLATION LEVEL READ COMMITTED;
      START TRANSACTION;
      SELECT nid INTO v_locked FROM zasel WHERE rowid = p_rowid;
      SELECT nid INTO v_locked FROM ludi WHERE nid = v_locked FOR UPDATE;
      SELECT nid, ckorp, ckomn INTO v_nid, v_old_ckorp, v_old_ckomn FROM zasel WHERE rowid = p_rowid FOR UPDATE;
      IF v_nid IS NOT NULL THEN
        CALL lock_rooms(v_old_ckorp, v_old_ckomn, p_ckorp, p_ckomn, v_old_beds, v_beds);
      END IF;
      IF v_nid IS NULL THEN
        CALL refuse_stay_gone();
      END IF;
      CALL check_stay(v_nid, v_beds, p_ckorp, p_ckomn, p_ttz, p_ttv);
      IF guest_elsewhere(v_nid, p_ttz, p_ttv, p_rowid) THEN
        CALL refuse_guest_elsewhere();
      ELSEIF p_force = 1 OR NOT room_overfull(p_ckorp, p_ckomn, p_ttz, p_ttv, 1, v_beds, p_rowid, 0) THEN
        UPDATE zasel SET ttz = p_ttz, ttv = p_ttv, ckorp = p_ckorp, ckomn = p_ckomn WHERE rowid = p_rowid;
        SET v_stored = 1;
        CALL log_cells(p_log);
      END IF;
      COMMIT;
    END attempt;
  UNTIL v_again = 0 OR v_try >= 5 END REPEAT;
  SET SESSION innodb_lock_wait_timeout = v_wait;
  SELECT v_otkat OR v_again AS otkat, IF(v_stored, '1', '0') AS neperesek, IF(v_stored, p_rowid, NULL) AS lid,
         v_nerror AS nerror, v_cerror AS cerror;
END $$

-- The same, as desks of an earlier version call it.
DROP PROCEDURE IF EXISTS editzaseltr $$
CREATE PROCEDURE editzaseltr(IN p_rowid INT, IN p_ttz DATETIME, IN p_ttv DATETIME, IN p_ckorp VARCHAR(5),
                             IN p_ckomn VARCHAR(5), IN p_force INT)
MODIFIES SQL DATA
CALL editzaseltr_logged(p_rowid, p_ttz, p_ttv, p_ckorp, p_ckomn, p_force, NULL) $$

-- Moves a guest: the stay ends at p_moment and a new one in the given room runs from one
-- second later to the old check-out. Only the new room is judged, with the old stay
-- already shortened; both changes are stored together or not at all, with the change-log
-- rows p_log (see log_cells).
DROP PROCEDURE IF EXISTS movezaseltr_logged $$
CREATE PROCEDURE movezaseltr_logged(IN p_rowid INT, IN p_moment VARCHAR(19), IN p_ckorp VARCHAR(5),
                                    IN p_ckomn VARCHAR(5), IN p_force INT, IN p_log LONGTEXT)
MODIFIES SQL DATA
BEGIN
  DECLARE v_locked INT;
  DECLARE v_nid INT;
  DECLARE v_ttz DATETIME;
  DECLARE v_ttv DATETIME;
  DECLARE v_start DATETIME;
  DECLARE v_old_ckorp VARCHAR(5);
  DECLARE v_old_ckomn VARCHAR(5);
  DECLARE v_old_beds INT;
  DECLARE v_beds INT;
  DECLARE v_otkat TINYINT DEFAULT 0;
  DECLARE v_stored TINYINT DEFAULT 0;
  DECLARE v_lid INT;
  DECLARE v_try INT DEFAULT 0;
  DECLARE v_again TINYINT;
  DECLARE v_nerror INT;
  DECLARE v_state CHAR(5);
  DECLARE v_condition INT;
  DECLARE v_conditions INT;
  DECLARE v_cerror VARCHAR(512);
  DECLARE v_wait INT DEFAULT @@SESSION.innodb_lock_wait_timeout;
  DECLARE EXIT HANDLER FOR SQLEXCEPTION BEGIN SET SESSION innodb_lock_wait_timeout = v_wait; RESIGNAL; END;
  SET SESSION innodb_lock_wait_timeout = LEAST(v_wait, 2);
  REPEAT
    SET v_try = v_try + 1, v_again = 0, v_otkat = 0, v_stored = 0, v_lid = NULL, v_nid = NULL,
        v_nerror = NULL, v_cerror = NULL;
    attempt: BEGIN
      DECLARE EXIT HANDLER FOR 1213, 1205 BEGIN
        GET DIAGNOSTICS v_conditions = NUMBER;
        SET v_condition = 0;
        REPEAT
          SET v_condition = v_condition + 1;
          GET DIAGNOSTICS CONDITION v_condition v_nerror = MYSQL_ERRNO, v_state = RETURNED_SQLSTATE, v_cerror = MESSAGE_TEXT;
        UNTIL (v_nerror <> 4094 AND LEFT(v_state, 2) NOT IN ('01', '02')) OR v_condition >= v_conditions END REPEAT;
        ROLLBACK;
        IF v_try >= 5 AND v_nerror IN (1213, 1317) THEN
          RESIGNAL;
        END IF;
        SET v_again = 1;
      END;
      DECLARE EXIT HANDLER FOR SQLEXCEPTION BEGIN
        GET DIAGNOSTICS v_conditions = NUMBER;
        SET v_condition = 0;
        REPEAT
          SET v_condition = v_condition + 1;
          GET DIAGNOSTICS CONDITION v_condition v_nerror = MYSQL_ERRNO, v_state = RETURNED_SQLSTATE, v_cerror = MESSAGE_TEXT;
        UNTIL (v_nerror <> 4094 AND LEFT(v_state, 2) NOT IN ('01', '02')) OR v_condition >= v_conditions END REPEAT;
        ROLLBACK; SET v_otkat = 1, v_stored = 0, v_lid = NULL;
        IF v_nerror = 1317 THEN
          RESIGNAL;
        END IF;
      END;
      CALL refuse_outside_years(p_moment, p_moment, 'Дата заселения или выезда вне 2000-2099 годов: не записано');
      SET TRANSACTION ISOLATION LEVEL READ COMMITTED;
      START TRANSACTION;
      SELECT nid INTO v_locked FROM zasel WHERE rowid = p_rowid;
      SELECT nid INTO v_locked FROM ludi WHERE nid = v_locked FOR UPDATE;
      SELECT nid, ttz, ttv, ckorp, ckomn INTO v_nid, v_ttz, v_ttv, v_old_ckorp, v_old_ckomn
      FROM zasel WHERE rowid = p_rowid FOR UPDATE;
      IF v_nid IS NOT NULL THEN
        CALL lock_rooms(v_old_ckorp, v_old_ckomn, p_ckorp, p_ckomn, v_old_beds, v_beds);
      END IF;
      IF v_nid IS NULL THEN
        CALL refuse_stay_gone();
      ELSEIF v_beds IS NULL THEN
        CALL refuse_no_room(p_ckorp, p_ckomn);
      ELSEIF NOT desk_moment(p_moment) OR NOT desk_moment(v_ttv) OR p_moment < v_ttz
             OR v_ttv < p_moment + INTERVAL 1 SECOND THEN
        CALL refuse('Момент переселения вне заселения: гость не переселён.');
      END IF;
      SET v_start = p_moment + INTERVAL 1 SECOND;
      UPDATE zasel SET ttv = p_moment WHERE rowid = p_rowid;
      IF guest_elsewhere(v_nid, v_start, v_ttv, p_rowid) THEN
        CALL refuse_guest_elsewhere();
      ELSEIF p_force = 1 OR NOT room_overfull(p_ckorp, p_ckomn, v_start, v_ttv, 1, v_beds, 0, 0) THEN
        INSERT INTO zasel (nid, ttz, ttv, ckorp, ckomn) VALUES (v_nid, v_start, v_ttv, p_ckorp, p_ckomn);
        SET v_lid = LAST_INSERT_ID(), v_stored = 1;
        -- The journal tells the new stay as the move it is.
        UPDATE journal
        SET `text` = CONCAT('Переселение: из ', journal_room(v_old_ckorp, v_old_ckomn), ' в ',
                            journal_room(p_ckorp, p_ckomn), ', ', journal_moments(v_start, v_ttv))
        WHERE tbl = 'zasel' AND op = 'I' AND row_key = v_lid;
        CALL log_cells(p_log);
      END IF;
      IF v_stored THEN
        COMMIT;
      ELSE
        ROLLBACK;
      END IF;
    END attempt;
  UNTIL v_again = 0 OR v_try >= 5 END REPEAT;
  SET SESSION innodb_lock_wait_timeout = v_wait;
  SELECT v_otkat OR v_again AS otkat, IF(v_stored, '1', '0') AS neperesek, v_lid AS lid,
         v_nerror AS nerror, v_cerror AS cerror;
END $$

-- The same, as desks of an earlier version call it.
DROP PROCEDURE IF EXISTS movezaseltr $$
CREATE PROCEDURE movezaseltr(IN p_rowid INT, IN p_moment DATETIME, IN p_ckorp VARCHAR(5),
                             IN p_ckomn VARCHAR(5), IN p_force INT)
MODIFIES SQL DATA
CALL movezaseltr_logged(p_rowid, p_moment, p_ckorp, p_ckomn, p_force, NULL) $$


-- ---------------------------------------------------------------------------------------
-- The journal of changes: what its triggers (schema.sql) write, in Russian
-- ---------------------------------------------------------------------------------------

-- One row of the journal: `what` happened, `detail` says to what; nothing when `detail` is
-- NULL (an update that changed nothing the journal tells). The login is USER() up to its
-- last "@" (a host name holds none).
DROP PROCEDURE IF EXISTS journal_write $$
CREATE PROCEDURE journal_write(IN p_tbl VARCHAR(10), IN p_op CHAR(1), IN p_key BIGINT, IN p_ckorp VARCHAR(5),
                               IN p_ckomn VARCHAR(5), IN p_guest VARCHAR(160), IN p_what VARCHAR(100),
                               IN p_detail VARCHAR(1800))
MODIFIES SQL DATA
  IF p_detail IS NOT NULL THEN
    INSERT INTO journal (at, account, clerk, workstation, tbl, op, row_key, ckorp, ckomn, guest, `text`)
    VALUES (NOW(6), USER(), LEFT(USER(), CHAR_LENGTH(USER()) - CHAR_LENGTH(SUBSTRING_INDEX(USER(), '@', -1)) - 1),
            @desk_workstation, p_tbl, p_op, p_key, p_ckorp, p_ckomn, NULLIF(p_guest, ''),
            LEFT(CONCAT(p_what, ': ', p_detail), 2000));
  END IF $$

-- "1 место", "2 места", "5 мест".
DROP FUNCTION IF EXISTS journal_beds $$
CREATE FUNCTION journal_beds(p_n INT) RETURNS VARCHAR(20) DETERMINISTIC NO SQL
  RETURN CONCAT(p_n, ' ', CASE WHEN p_n MOD 100 BETWEEN 11 AND 14 OR p_n MOD 10 = 0 OR p_n MOD 10 >= 5 THEN 'мест'
                               WHEN p_n MOD 10 = 1 THEN 'место' ELSE 'места' END) $$

-- "01.05–03.05.2030" within a year, "30.12.2030–02.01.2031" across one.
DROP FUNCTION IF EXISTS journal_days $$
CREATE FUNCTION journal_days(p_from DATETIME, p_to DATETIME) RETURNS VARCHAR(30) DETERMINISTIC NO SQL
  RETURN IF(p_from IS NULL AND p_to IS NULL, NULL,
            CONCAT(COALESCE(DATE_FORMAT(p_from, IF(YEAR(p_from) <=> YEAR(p_to), '%d.%m', '%d.%m.%Y')), '…'), '–',
                   COALESCE(DATE_FORMAT(p_to, '%d.%m.%Y'), '…'))) $$

-- "01.05.2030 14:00–03.05.2030 12:00".
DROP FUNCTION IF EXISTS journal_moments $$
CREATE FUNCTION journal_moments(p_from DATETIME, p_to DATETIME) RETURNS VARCHAR(40) DETERMINISTIC NO SQL
  RETURN IF(p_from IS NULL AND p_to IS NULL, NULL,
            CONCAT(COALESCE(DATE_FORMAT(p_from, '%d.%m.%Y %H:%i'), '…'), '–',
                   COALESCE(DATE_FORMAT(p_to, '%d.%m.%Y %H:%i'), '…'))) $$

-- "корп. 1, комн. 102".
DROP FUNCTION IF EXISTS journal_room $$
CREATE FUNCTION journal_room(p_ckorp VARCHAR(5), p_ckomn VARCHAR(5)) RETURNS VARCHAR(40) DETERMINISTIC NO SQL
  RETURN CONCAT('корп. ', TRIM(p_ckorp), ', комн. ', TRIM(p_ckomn)) $$

-- "ИВАНОВ ИВАН ИВАНОВИЧ".
DROP FUNCTION IF EXISTS journal_name $$
CREATE FUNCTION journal_name(p_cfam VARCHAR(50), p_cimya VARCHAR(50), p_cotch VARCHAR(50)) RETURNS VARCHAR(160)
DETERMINISTIC NO SQL
  RETURN TRIM(CONCAT_WS(' ', NULLIF(TRIM(p_cfam), ''), NULLIF(TRIM(p_cimya), ''), NULLIF(TRIM(p_cotch), ''))) $$

-- What a row is after an update and what it was; NULL when the two read the same.
DROP FUNCTION IF EXISTS journal_was $$
CREATE FUNCTION journal_was(p_new VARCHAR(800), p_old VARCHAR(800)) RETURNS VARCHAR(1800) DETERMINISTIC NO SQL
  RETURN IF(p_new <=> p_old, NULL, CONCAT(COALESCE(p_new, ''), ' (было: ', COALESCE(p_old, ''), ')')) $$

-- A booking line: "2 места, корп. 1, комн. 102, 01.05–03.05.2030", with its invoice and
-- payment dates when it has them.
DROP FUNCTION IF EXISTS journal_booking $$
CREATE FUNCTION journal_booking(p_nmest INT, p_ckorp VARCHAR(5), p_ckomn VARCHAR(5), p_ttn DATETIME,
                                p_ttk DATETIME, p_ddso DATE, p_ddo DATE) RETURNS VARCHAR(200) DETERMINISTIC NO SQL
  RETURN CONCAT_WS(', ', journal_beds(p_nmest), journal_room(p_ckorp, p_ckomn), journal_days(p_ttn, p_ttk),
                   CONCAT('счёт ', DATE_FORMAT(p_ddso, '%d.%m.%Y')), CONCAT('оплата ', DATE_FORMAT(p_ddo, '%d.%m.%Y'))) $$

-- A voucher: "№ 123, САНАТОРНО-КУРОРТНАЯ, 01.05–21.05.2030, 15000.00".
DROP FUNCTION IF EXISTS journal_voucher $$
CREATE FUNCTION journal_voucher(p_cnomer VARCHAR(50), p_ntip INT, p_ttp DATETIME, p_tto DATETIME,
                                p_price DECIMAL(10, 2), p_lotrtalon TINYINT) RETURNS VARCHAR(300) READS SQL DATA
  RETURN CONCAT_WS(', ', CONCAT('№ ', NULLIF(TRIM(p_cnomer), '')), (SELECT ctip FROM tip WHERE nkod = p_ntip),
                   journal_moments(p_ttp, p_tto), CAST(p_price AS CHAR), IF(p_lotrtalon, 'с талоном', NULL)) $$

DELIMITER ;

-- Closes this server's cached copies of the table that carries the trigger p_trigger, so
-- that the next statement reads its definition and triggers anew: after a server of a
-- Galera cluster is killed or rejoins, a copy whose trigger failed to load ("Trigger ...
-- has an error in its body") can stay in its table cache for every session. NULL, when
-- the server named no trigger ("Unknown trigger ..."), stands for every table of the
-- database that carries triggers; a name that is not one of its triggers is refused. The
-- names come from the server's own catalogue, quoted as identifiers. LOCAL: the other
-- servers' copies are sound and stay. Run with its definer's right (the desk account may
-- not flush), waiting at most a second for the statements using the table.
DELIMITER $$
DROP PROCEDURE IF EXISTS reload_trigger_table $$
CREATE PROCEDURE reload_trigger_table(IN p_trigger VARCHAR(64))
SQL SECURITY DEFINER
BEGIN
  DECLARE v_tables TEXT;
  SELECT GROUP_CONCAT(DISTINCT CONCAT('`', REPLACE(EVENT_OBJECT_TABLE, '`', '``'), '`')) INTO v_tables
    FROM information_schema.TRIGGERS
   WHERE TRIGGER_SCHEMA = DATABASE() AND (p_trigger IS NULL OR TRIGGER_NAME = p_trigger);
  IF v_tables IS NULL THEN
    CALL refuse('Нет такого триггера');
  END IF;
  EXECUTE IMMEDIATE CONCAT('SET STATEMENT lock_wait_timeout = 1 FOR FLUSH LOCAL TABLES ', v_tables);
END $$
DELIMITER ;
