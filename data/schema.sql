-- Tables of the accommodation desk, as the first versions of the program made them; what
-- came since (new tables, checks, the triggers) is data/upgrade.sql, which runs next on a
-- new database as on an older one. Running this script again drops and recreates every
-- table of both.
-- Text is utf8mb4 with a collation that tells apart every character outside the basic
-- plane, so that searches by pattern match exactly what was typed. The database takes the
-- same default, whatever it was created with, so that what is created in it later agrees
-- with the tables.
SET NAMES utf8mb4 COLLATE utf8mb4_unicode_520_ci;
ALTER DATABASE CHARACTER SET utf8mb4 COLLATE utf8mb4_unicode_520_ci;
SET default_storage_engine = InnoDB;

DROP TABLE IF EXISTS korpstat, korpus, kateg, tip, diagnoses, lpu, soc, `const`, mylog,
  ktobron, bronir, ludi, putevki, ludiput, priot, zasel, room_claim, change_feed, change_feed_purged, journal;
DROP VIEW IF EXISTS my_journal;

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

-- Rows the program expects: the constants and room category 1, given to every newly
-- placed room.
INSERT INTO `const` (calchourz, calchourv) VALUES ('14:00:00', '12:00:00');
INSERT INTO kateg (nkod, ckateg) VALUES (1, 'ОБЫЧНАЯ');
