-- Stored procedures of the accommodation desk. Running this script again replaces them.
--
-- Counting rule shared with the program: a room's day d counts a stay when
-- ttz <= d 12:00:00 <= ttv, and a booking line when ttn <= d 12:00:00 <= ttk.
-- So the first day a moment t starts counting is DATE(t + 43199 s) and the last day a
-- moment t still counts is DATE(t - 12 h).
SET NAMES utf8mb4 COLLATE utf8mb4_unicode_520_ci;

DELIMITER $$

-- Occupied and booked beds of every room on every day of a period, zeros included.
-- Only the stays and lines overlapping the period are read; each is spread over the days
-- it counts by the built-in sequence table, grouped, and joined onto rooms by days.
DROP PROCEDURE IF EXISTS chessboard $$
CREATE PROCEDURE chessboard(IN p_d0 DATE, IN p_d1 DATE)
READS SQL DATA
BEGIN
  DECLARE v_from DATETIME DEFAULT TIMESTAMP(p_d0, '12:00:00');
  DECLARE v_to DATETIME DEFAULT TIMESTAMP(p_d1, '12:00:00');
  DECLARE v_days INT DEFAULT DATEDIFF(p_d1, p_d0);

  SELECT k.ckorp, k.ckomn, days.curdate,
         CAST(COALESCE(z.n, 0) AS SIGNED) AS zanmest, CAST(COALESCE(b.n, 0) AS SIGNED) AS bronmest
  FROM korpus k
  JOIN (SELECT p_d0 + INTERVAL s.seq DAY AS curdate
        FROM seq_0_to_99999 s WHERE s.seq <= v_days) days
  LEFT JOIN (SELECT span.ckorp, span.ckomn, span.d0 + INTERVAL s.seq DAY AS curdate, COUNT(*) AS n
             FROM (SELECT ckorp, ckomn,
                          GREATEST(DATE(ttz + INTERVAL 43199 SECOND), p_d0) AS d0,
                          LEAST(DATE(ttv - INTERVAL 12 HOUR), p_d1) AS d1
                   FROM zasel
                   WHERE ttv >= v_from AND ttz <= v_to) span
             JOIN seq_0_to_99999 s ON s.seq <= DATEDIFF(span.d1, span.d0)
             GROUP BY span.ckorp, span.ckomn, curdate) z
    ON z.ckorp = k.ckorp AND z.ckomn = k.ckomn AND z.curdate = days.curdate
  LEFT JOIN (SELECT span.ckorp, span.ckomn, span.d0 + INTERVAL s.seq DAY AS curdate, SUM(span.nmest) AS n
             FROM (SELECT ckorp, ckomn, nmest,
                          GREATEST(DATE(ttn + INTERVAL 43199 SECOND), p_d0) AS d0,
                          LEAST(DATE(ttk - INTERVAL 12 HOUR), p_d1) AS d1
                   FROM bronir
                   WHERE ttk >= v_from AND ttn <= v_to) span
             JOIN seq_0_to_99999 s ON s.seq <= DATEDIFF(span.d1, span.d0)
             GROUP BY span.ckorp, span.ckomn, curdate) b
    ON b.ckorp = k.ckorp AND b.ckomn = k.ckomn AND b.curdate = days.curdate
  ORDER BY k.ckorp, k.ckomn, days.curdate;
END $$

DELIMITER ;
