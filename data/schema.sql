-- Tables of the accommodation desk. Running this script again drops and recreates them.
-- Text is utf8mb4 with a collation that tells apart every character outside the basic
-- plane, so that searches by pattern match exactly what was typed. The database takes the
-- same default, whatever it was created with, so that what is created in it later agrees
-- with the tables.
SET NAMES utf8mb4 COLLATE utf8mb4_unicode_520_ci;
ALTER DATABASE CHARACTER SET utf8mb4 COLLATE utf8mb4_unicode_520_ci;
SET default_storage_engine = InnoDB;

DROP TABLE IF EXISTS korpstat, korpus, kateg, tip, diagnoses, lpu, soc, `const`, mylog,
  ktobron, bronir, ludi, putevki, ludiput, priot, zasel, room_claim, change_feed, change_feed_purged;

-- Buildings.
CREATE TABLE korpstat (
  ckorp VARCHAR(5) NOT NULL PRIMARY KEY,
  netag INT NOT NULL DEFAULT 1
) DEFAULT CHARSET = utf8mb4 COLLATE = utf8mb4_unicode_520_ci;

-- Rooms placed on the floor plans; a position of a building holds one room.
CREATE TABLE korpus (
  ckorp VARCHAR(5) NOT NULL,
  ckomn VARCHAR(5) NOT NULL DEFAULT '*',
  netag INT NOT NULL DEFAULT 1,
  x INT NOT NULL,
  y INT NOT NULL,
  nmest INT NOT NULL DEFAULT 1,
  nkateg INT NOT NULL DEFAULT 1,
  PRIMARY KEY (ckorp, x, y),
  KEY korpus_room (ckorp, ckomn)
) DEFAULT CHARSET = utf8mb4 COLLATE = utf8mb4_unicode_520_ci;

-- One row per room whose capacity a procedure has judged, written by every judgement
-- (the count goes up). On one server its row lock serialises two desks judging the same
-- room, as the rooms' own locked rows do; on a Galera cluster, where a read lock is not
-- seen by the other servers, two desks judging the same room on two servers both write
-- this row, so the cluster refuses the later commit (as a deadlock) and the procedure
-- judges again.
CREATE TABLE room_claim (
  ckorp VARCHAR(5) NOT NULL,
  ckomn VARCHAR(5) NOT NULL,
  nclaims BIGINT NOT NULL DEFAULT 1,
  PRIMARY KEY (ckorp, ckomn)
) DEFAULT CHARSET = utf8mb4 COLLATE = utf8mb4_unicode_520_ci;

-- Dictionaries.
CREATE TABLE kateg (
  nkod INT NOT NULL AUTO_INCREMENT PRIMARY KEY,
  ckateg VARCHAR(50) NOT NULL DEFAULT ''
) DEFAULT CHARSET = utf8mb4 COLLATE = utf8mb4_unicode_520_ci;

CREATE TABLE tip (
  nkod INT NOT NULL AUTO_INCREMENT PRIMARY KEY,
  ctip VARCHAR(50) NOT NULL DEFAULT '',
  KEY tip_name (ctip)
) DEFAULT CHARSET = utf8mb4 COLLATE = utf8mb4_unicode_520_ci;

CREATE TABLE diagnoses (
  code INT NOT NULL AUTO_INCREMENT PRIMARY KEY,
  name VARCHAR(100) NOT NULL DEFAULT '',
  KEY diagnoses_name (name)
) DEFAULT CHARSET = utf8mb4 COLLATE = utf8mb4_unicode_520_ci;

CREATE TABLE lpu (
  code INT NOT NULL AUTO_INCREMENT PRIMARY KEY,
  name VARCHAR(100) NOT NULL DEFAULT '',
  KEY lpu_name (name)
) DEFAULT CHARSET = utf8mb4 COLLATE = utf8mb4_unicode_520_ci;

CREATE TABLE soc (
  code INT NOT NULL AUTO_INCREMENT PRIMARY KEY,
  name VARCHAR(100) NOT NULL DEFAULT '',
  KEY soc_name (name)
) DEFAULT CHARSET = utf8mb4 COLLATE = utf8mb4_unicode_520_ci;

-- Site constants: one row. The check-out hour may carry a leading "-" (an offset back
-- from midnight after the last date).
CREATE TABLE `const` (
  id INT NOT NULL AUTO_INCREMENT PRIMARY KEY,
  calchourz VARCHAR(8) NOT NULL DEFAULT '14:00:00',
  calchourv VARCHAR(9) NOT NULL DEFAULT '12:00:00',
  bronbreak INT NULL,
  nopaybreak INT NULL
) DEFAULT CHARSET = utf8mb4 COLLATE = utf8mb4_unicode_520_ci;

-- Change log of the current day, through which the chessboards follow each other.
CREATE TABLE mylog (
  id BIGINT NOT NULL AUTO_INCREMENT PRIMARY KEY,
  dt DATETIME NOT NULL,
  `user` VARCHAR(200) NOT NULL DEFAULT '',
  event VARCHAR(255) NOT NULL DEFAULT '',
  KEY mylog_dt (dt)
) DEFAULT CHARSET = utf8mb4 COLLATE = utf8mb4_unicode_520_ci;

-- Bookers and their booking lines.
CREATE TABLE ktobron (
  nid INT NOT NULL AUTO_INCREMENT PRIMARY KEY,
  cfam VARCHAR(50) NOT NULL DEFAULT '',
  cimya VARCHAR(50) NOT NULL DEFAULT '',
  cotch VARCHAR(50) NOT NULL DEFAULT '',
  ddr DATE NULL,
  KEY ktobron_name (cfam, cimya, cotch)
) DEFAULT CHARSET = utf8mb4 COLLATE = utf8mb4_unicode_520_ci;

CREATE TABLE bronir (
  rowid INT NOT NULL AUTO_INCREMENT PRIMARY KEY,
  nid INT NOT NULL,
  ddub DATE NULL,
  ddn DATE NULL,
  ddk DATE NULL,
  ttn DATETIME NULL,
  ttk DATETIME NULL,
  ckorp VARCHAR(5) NOT NULL DEFAULT '',
  ckomn VARCHAR(5) NOT NULL DEFAULT '',
  nmest INT NOT NULL DEFAULT 0,
  ddso DATE NULL,
  ddo DATE NULL,
  -- Length class: the line is shorter than 2^nspan days (the chessboard reads the lines
  -- overlapping a period class by class, each as one range of start moments).
  nspan TINYINT AS (IF(DATEDIFF(ttk, ttn) > 0, CEIL(LOG2(DATEDIFF(ttk, ttn) + 1)), 0)) VIRTUAL,
  KEY bronir_booker (nid),
  -- A room's lines not ended by a moment.
  KEY bronir_room (ckorp, ckomn, ttk),
  -- Lines overlapping a period, covering what the occupancy counts read of them.
  KEY bronir_end (ttk, ttn, ckorp, ckomn, nmest),
  KEY bronir_span (nspan, ttn, ttk, ckorp, ckomn, nmest)
) DEFAULT CHARSET = utf8mb4 COLLATE = utf8mb4_unicode_520_ci;

-- Guests, their vouchers, actual arrivals and stays.
CREATE TABLE ludi (
  nid INT NOT NULL AUTO_INCREMENT PRIMARY KEY,
  cfam VARCHAR(50) NOT NULL DEFAULT '',
  cimya VARCHAR(50) NOT NULL DEFAULT '',
  cotch VARCHAR(50) NOT NULL DEFAULT '',
  ddr DATE NULL,
  lris TINYINT NOT NULL DEFAULT 0,
  seria VARCHAR(4) NULL,
  nomer VARCHAR(6) NULL,
  kem VARCHAR(50) NULL,
  kogda DATE NULL,
  diagnose INT NULL,
  lpu INT NULL,
  addrstr VARCHAR(255) NULL,
  mrstr VARCHAR(255) NULL,
  dom VARCHAR(6) NULL,
  korp VARCHAR(4) NULL,
  kv VARCHAR(6) NULL,
  soc INT NULL,
  nomer_ib INT NULL,
  prim TEXT NULL,
  KEY ludi_name (cfam, cimya, cotch)
) DEFAULT CHARSET = utf8mb4 COLLATE = utf8mb4_unicode_520_ci;

CREATE TABLE putevki (
  nid INT NOT NULL AUTO_INCREMENT PRIMARY KEY,
  cnomer VARCHAR(50) NULL,
  ddp DATE NULL,
  ddo DATE NULL,
  ttp DATETIME NULL,
  tto DATETIME NULL,
  ntip INT NULL,
  lotrtalon TINYINT NOT NULL DEFAULT 0,
  price DECIMAL(10, 2) NULL,
  KEY putevki_arrival (ttp),
  KEY putevki_departure (tto)
) DEFAULT CHARSET = utf8mb4 COLLATE = utf8mb4_unicode_520_ci;

CREATE TABLE ludiput (
  id INT NOT NULL AUTO_INCREMENT PRIMARY KEY,
  nidchel INT NOT NULL,
  nidput INT NOT NULL,
  UNIQUE KEY ludiput_link (nidchel, nidput),
  KEY ludiput_voucher (nidput)
) DEFAULT CHARSET = utf8mb4 COLLATE = utf8mb4_unicode_520_ci;

CREATE TABLE priot (
  rowid INT NOT NULL AUTO_INCREMENT PRIMARY KEY,
  nid INT NOT NULL,
  ttpf DATETIME NULL,
  ttof DATETIME NULL,
  KEY priot_guest (nid, ttpf)
) DEFAULT CHARSET = utf8mb4 COLLATE = utf8mb4_unicode_520_ci;

CREATE TABLE zasel (
  rowid INT NOT NULL AUTO_INCREMENT PRIMARY KEY,
  nid INT NOT NULL,
  ttz DATETIME NULL,
  ttv DATETIME NULL,
  ckorp VARCHAR(5) NOT NULL DEFAULT '',
  ckomn VARCHAR(5) NOT NULL DEFAULT '',
  -- Length class, as for booking lines.
  nspan TINYINT AS (IF(DATEDIFF(ttv, ttz) > 0, CEIL(LOG2(DATEDIFF(ttv, ttz) + 1)), 0)) VIRTUAL,
  KEY zasel_guest (nid, ttz),
  -- A room's stays at or after a moment: by the end, since most stays of a room lie in the past.
  KEY zasel_room (ckorp, ckomn, ttv),
  KEY zasel_start (ttz),
  -- Stays overlapping a period, covering what the occupancy counts read of them.
  KEY zasel_end (ttv, ttz, ckorp, ckomn),
  KEY zasel_span (nspan, ttz, ttv, ckorp, ckomn)
) DEFAULT CHARSET = utf8mb4 COLLATE = utf8mb4_unicode_520_ci;

-- What changed in the stays, the booking lines, the rooms and the buildings: one row per
-- changed row, written by the triggers below in the transaction of the change itself, so
-- that no change is ever stored without its row and no desk can write one (the desk
-- account may only read it). The chessboards and the room state windows learn from it
-- which rooms and moments to read again. A row keeps the server's moment, the database
-- account of the session (USER()) and the workstation it named at connecting
-- (@desk_workstation; NULL for other clients), and the row before and after the change
-- (old_* NULL for an insert, new_* NULL for a delete): the room, the interval and the
-- beds, and for a stay or booking line its key and its guest or booker.
CREATE TABLE change_feed (
  id BIGINT NOT NULL AUTO_INCREMENT PRIMARY KEY,
  at DATETIME(6) NOT NULL,
  account VARCHAR(384) NOT NULL,
  workstation VARCHAR(200) NULL,
  tbl VARCHAR(10) NOT NULL,
  op CHAR(1) NOT NULL,
  row_key BIGINT NULL,
  nid INT NULL,
  old_ckorp VARCHAR(5) NULL,
  old_ckomn VARCHAR(5) NULL,
  old_from DATETIME NULL,
  old_to DATETIME NULL,
  old_nmest INT NULL,
  new_ckorp VARCHAR(5) NULL,
  new_ckomn VARCHAR(5) NULL,
  new_from DATETIME NULL,
  new_to DATETIME NULL,
  new_nmest INT NULL,
  KEY change_feed_at (at)
) DEFAULT CHARSET = utf8mb4 COLLATE = utf8mb4_unicode_520_ci;

-- The highest id that purge_change_feed has deleted (one row): a reader whose last row
-- read is older knows it has missed rows and builds its view afresh.
CREATE TABLE change_feed_purged (
  id TINYINT NOT NULL PRIMARY KEY,
  upto BIGINT NOT NULL
) DEFAULT CHARSET = utf8mb4 COLLATE = utf8mb4_unicode_520_ci;
INSERT INTO change_feed_purged (id, upto) VALUES (1, 0);

DELIMITER $$
CREATE TRIGGER zasel_feed_insert AFTER INSERT ON zasel FOR EACH ROW
  INSERT INTO change_feed (at, account, workstation, tbl, op, row_key, nid, new_ckorp, new_ckomn, new_from, new_to, new_nmest)
  VALUES (NOW(6), USER(), @desk_workstation, 'zasel', 'I', NEW.rowid, NEW.nid, NEW.ckorp, NEW.ckomn, NEW.ttz, NEW.ttv, 1) $$
CREATE TRIGGER zasel_feed_update AFTER UPDATE ON zasel FOR EACH ROW
  INSERT INTO change_feed (at, account, workstation, tbl, op, row_key, nid, old_ckorp, old_ckomn, old_from, old_to,
                           old_nmest, new_ckorp, new_ckomn, new_from, new_to, new_nmest)
  VALUES (NOW(6), USER(), @desk_workstation, 'zasel', 'U', NEW.rowid, NEW.nid, OLD.ckorp, OLD.ckomn, OLD.ttz, OLD.ttv,
          1, NEW.ckorp, NEW.ckomn, NEW.ttz, NEW.ttv, 1) $$
CREATE TRIGGER zasel_feed_delete AFTER DELETE ON zasel FOR EACH ROW
  INSERT INTO change_feed (at, account, workstation, tbl, op, row_key, nid, old_ckorp, old_ckomn, old_from, old_to, old_nmest)
  VALUES (NOW(6), USER(), @desk_workstation, 'zasel', 'D', OLD.rowid, OLD.nid, OLD.ckorp, OLD.ckomn, OLD.ttz, OLD.ttv, 1) $$
CREATE TRIGGER bronir_feed_insert AFTER INSERT ON bronir FOR EACH ROW
  INSERT INTO change_feed (at, account, workstation, tbl, op, row_key, nid, new_ckorp, new_ckomn, new_from, new_to, new_nmest)
  VALUES (NOW(6), USER(), @desk_workstation, 'bronir', 'I', NEW.rowid, NEW.nid, NEW.ckorp, NEW.ckomn, NEW.ttn, NEW.ttk,
          NEW.nmest) $$
CREATE TRIGGER bronir_feed_update AFTER UPDATE ON bronir FOR EACH ROW
  INSERT INTO change_feed (at, account, workstation, tbl, op, row_key, nid, old_ckorp, old_ckomn, old_from, old_to,
                           old_nmest, new_ckorp, new_ckomn, new_from, new_to, new_nmest)
  VALUES (NOW(6), USER(), @desk_workstation, 'bronir', 'U', NEW.rowid, NEW.nid, OLD.ckorp, OLD.ckomn, OLD.ttn, OLD.ttk,
          OLD.nmest, NEW.ckorp, NEW.ckomn, NEW.ttn, NEW.ttk, NEW.nmest) $$
CREATE TRIGGER bronir_feed_delete AFTER DELETE ON bronir FOR EACH ROW
  INSERT INTO change_feed (at, account, workstation, tbl, op, row_key, nid, old_ckorp, old_ckomn, old_from, old_to, old_nmest)
  VALUES (NOW(6), USER(), @desk_workstation, 'bronir', 'D', OLD.rowid, OLD.nid, OLD.ckorp, OLD.ckomn, OLD.ttn, OLD.ttk,
          OLD.nmest) $$
-- Rooms and buildings: the layout of every chessboard and plan.
CREATE TRIGGER korpus_feed_insert AFTER INSERT ON korpus FOR EACH ROW
  INSERT INTO change_feed (at, account, workstation, tbl, op, new_ckorp, new_ckomn, new_nmest)
  VALUES (NOW(6), USER(), @desk_workstation, 'korpus', 'I', NEW.ckorp, NEW.ckomn, NEW.nmest) $$
CREATE TRIGGER korpus_feed_update AFTER UPDATE ON korpus FOR EACH ROW
  INSERT INTO change_feed (at, account, workstation, tbl, op, old_ckorp, old_ckomn, old_nmest, new_ckorp, new_ckomn,
                           new_nmest)
  VALUES (NOW(6), USER(), @desk_workstation, 'korpus', 'U', OLD.ckorp, OLD.ckomn, OLD.nmest, NEW.ckorp, NEW.ckomn,
          NEW.nmest) $$
CREATE TRIGGER korpus_feed_delete AFTER DELETE ON korpus FOR EACH ROW
  INSERT INTO change_feed (at, account, workstation, tbl, op, old_ckorp, old_ckomn, old_nmest)
  VALUES (NOW(6), USER(), @desk_workstation, 'korpus', 'D', OLD.ckorp, OLD.ckomn, OLD.nmest) $$
CREATE TRIGGER korpstat_feed_insert AFTER INSERT ON korpstat FOR EACH ROW
  INSERT INTO change_feed (at, account, workstation, tbl, op, new_ckorp)
  VALUES (NOW(6), USER(), @desk_workstation, 'korpstat', 'I', NEW.ckorp) $$
CREATE TRIGGER korpstat_feed_update AFTER UPDATE ON korpstat FOR EACH ROW
  INSERT INTO change_feed (at, account, workstation, tbl, op, old_ckorp, new_ckorp)
  VALUES (NOW(6), USER(), @desk_workstation, 'korpstat', 'U', OLD.ckorp, NEW.ckorp) $$
CREATE TRIGGER korpstat_feed_delete AFTER DELETE ON korpstat FOR EACH ROW
  INSERT INTO change_feed (at, account, workstation, tbl, op, old_ckorp)
  VALUES (NOW(6), USER(), @desk_workstation, 'korpstat', 'D', OLD.ckorp) $$
DELIMITER ;

-- Rows the program expects: the constants and room category 1, given to every newly
-- placed room.
INSERT INTO `const` (calchourz, calchourv) VALUES ('14:00:00', '12:00:00');
INSERT INTO kateg (nkod, ckateg) VALUES (1, 'ОБЫЧНАЯ');
