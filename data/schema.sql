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

-- The journal of changes: who stored what, from which workstation and when, one row per
-- changed row of the bookings, stays, guests, vouchers, arrivals, bookers, rooms,
-- buildings, dictionaries and constants, each told in Russian. The triggers below write it
-- (through journal_write and the wording of procedures.sql) in the transaction of the
-- change itself, so that no change is stored without its row and no desk can write,
-- change or delete one; it is kept for good. `account` is the session's
-- database account (USER()), `clerk` its login; `ckomn` and `guest` serve the journal
-- window's filters (the room after the change, before it for a delete; the guest or
-- booker). Only the administrator reads the table; every account reads its own rows
-- through the view my_journal.
CREATE TABLE journal (
  id BIGINT NOT NULL AUTO_INCREMENT PRIMARY KEY,
  at DATETIME(6) NOT NULL,
  account VARCHAR(384) NOT NULL,
  clerk VARCHAR(384) NOT NULL,
  workstation VARCHAR(200) NULL,
  tbl VARCHAR(10) NOT NULL,
  op CHAR(1) NOT NULL,
  row_key BIGINT NULL,
  ckorp VARCHAR(5) NULL,
  ckomn VARCHAR(5) NULL,
  guest VARCHAR(160) NULL,
  `text` VARCHAR(2000) NOT NULL,
  KEY journal_at (at),
  KEY journal_clerk (clerk, at)
) DEFAULT CHARSET = utf8mb4 COLLATE = utf8mb4_unicode_520_ci;

-- The rows of the connected account (by its login), for every account; the view reads the
-- table with its definer's rights.
CREATE SQL SECURITY DEFINER VIEW my_journal AS
  SELECT id, at, clerk, workstation, tbl, op, row_key, ckorp, ckomn, guest, `text` FROM journal
  WHERE clerk = SUBSTRING_INDEX(USER(), '@', 1);

DELIMITER $$
-- Booking lines: a booking, its change, its cancellation in part or in whole.
CREATE TRIGGER bronir_journal_insert AFTER INSERT ON bronir FOR EACH ROW
  CALL journal_write('bronir', 'I', NEW.rowid, NEW.ckorp, NEW.ckomn,
                     (SELECT journal_name(cfam, cimya, cotch) FROM ktobron WHERE nid = NEW.nid), 'Бронь',
                     journal_booking(NEW.nmest, NEW.ckorp, NEW.ckomn, NEW.ttn, NEW.ttk, NEW.ddso, NEW.ddo)) $$
CREATE TRIGGER bronir_journal_update AFTER UPDATE ON bronir FOR EACH ROW
  IF NEW.nmest < OLD.nmest AND (NEW.nid, NEW.ckorp, NEW.ckomn) <=> (OLD.nid, OLD.ckorp, OLD.ckomn)
     AND (NEW.ttn, NEW.ttk) <=> (OLD.ttn, OLD.ttk) AND (NEW.ddso, NEW.ddo) <=> (OLD.ddso, OLD.ddo) THEN
    CALL journal_write('bronir', 'U', NEW.rowid, NEW.ckorp, NEW.ckomn,
                       (SELECT journal_name(cfam, cimya, cotch) FROM ktobron WHERE nid = NEW.nid), 'Бронь снята частично',
                       CONCAT('снято ', journal_beds(OLD.nmest - NEW.nmest), ', осталось ',
                              journal_booking(NEW.nmest, NEW.ckorp, NEW.ckomn, NEW.ttn, NEW.ttk, NEW.ddso, NEW.ddo)));
  ELSE
    CALL journal_write('bronir', 'U', NEW.rowid, NEW.ckorp, NEW.ckomn,
                       (SELECT journal_name(cfam, cimya, cotch) FROM ktobron WHERE nid = NEW.nid), 'Бронь изменена',
                       journal_was(journal_booking(NEW.nmest, NEW.ckorp, NEW.ckomn, NEW.ttn, NEW.ttk, NEW.ddso, NEW.ddo),
                                   journal_booking(OLD.nmest, OLD.ckorp, OLD.ckomn, OLD.ttn, OLD.ttk, OLD.ddso, OLD.ddo)));
  END IF $$
CREATE TRIGGER bronir_journal_delete AFTER DELETE ON bronir FOR EACH ROW
  CALL journal_write('bronir', 'D', OLD.rowid, OLD.ckorp, OLD.ckomn,
                     (SELECT journal_name(cfam, cimya, cotch) FROM ktobron WHERE nid = OLD.nid), 'Бронь снята',
                     journal_booking(OLD.nmest, OLD.ckorp, OLD.ckomn, OLD.ttn, OLD.ttk, OLD.ddso, OLD.ddo)) $$

-- Stays: a check-in, its change (a move ends one stay and begins another), its delete.
CREATE TRIGGER zasel_journal_insert AFTER INSERT ON zasel FOR EACH ROW
  CALL journal_write('zasel', 'I', NEW.rowid, NEW.ckorp, NEW.ckomn,
                     (SELECT journal_name(cfam, cimya, cotch) FROM ludi WHERE nid = NEW.nid), 'Заселение',
                     CONCAT_WS(', ', journal_room(NEW.ckorp, NEW.ckomn), journal_moments(NEW.ttz, NEW.ttv))) $$
CREATE TRIGGER zasel_journal_update AFTER UPDATE ON zasel FOR EACH ROW
  CALL journal_write('zasel', 'U', NEW.rowid, NEW.ckorp, NEW.ckomn,
                     (SELECT journal_name(cfam, cimya, cotch) FROM ludi WHERE nid = NEW.nid), 'Проживание изменено',
                     journal_was(CONCAT_WS(', ', journal_room(NEW.ckorp, NEW.ckomn), journal_moments(NEW.ttz, NEW.ttv)),
                                 CONCAT_WS(', ', journal_room(OLD.ckorp, OLD.ckomn), journal_moments(OLD.ttz, OLD.ttv)))) $$
CREATE TRIGGER zasel_journal_delete AFTER DELETE ON zasel FOR EACH ROW
  CALL journal_write('zasel', 'D', OLD.rowid, OLD.ckorp, OLD.ckomn,
                     (SELECT journal_name(cfam, cimya, cotch) FROM ludi WHERE nid = OLD.nid), 'Проживание удалено',
                     CONCAT_WS(', ', journal_room(OLD.ckorp, OLD.ckomn), journal_moments(OLD.ttz, OLD.ttv))) $$

-- Guests: their record, with what of it changed.
CREATE TRIGGER ludi_journal_insert AFTER INSERT ON ludi FOR EACH ROW
  CALL journal_write('ludi', 'I', NEW.nid, NULL, NULL, journal_name(NEW.cfam, NEW.cimya, NEW.cotch), 'Гость добавлен',
                     CONCAT_WS(', ', journal_name(NEW.cfam, NEW.cimya, NEW.cotch),
                               CONCAT(DATE_FORMAT(NEW.ddr, '%d.%m.%Y'), ' г. р.'))) $$
CREATE TRIGGER ludi_journal_update AFTER UPDATE ON ludi FOR EACH ROW
  CALL journal_write('ludi', 'U', NEW.nid, NULL, NULL, journal_name(NEW.cfam, NEW.cimya, NEW.cotch), 'Гость изменён',
                     CONCAT(journal_name(NEW.cfam, NEW.cimya, NEW.cotch), ' (', NULLIF(CONCAT_WS(', ',
                       IF((NEW.cfam, NEW.cimya, NEW.cotch) <=> (OLD.cfam, OLD.cimya, OLD.cotch), NULL,
                          CONCAT('было: ', journal_name(OLD.cfam, OLD.cimya, OLD.cotch))),
                       IF(NEW.ddr <=> OLD.ddr, NULL, 'дата рождения'),
                       IF(NEW.lris <=> OLD.lris, NULL, 'ребёнок или сопровождающий'),
                       IF((NEW.seria, NEW.nomer, NEW.kem, NEW.kogda) <=> (OLD.seria, OLD.nomer, OLD.kem, OLD.kogda),
                          NULL, 'паспорт'),
                       IF((NEW.addrstr, NEW.mrstr, NEW.dom, NEW.korp, NEW.kv) <=>
                          (OLD.addrstr, OLD.mrstr, OLD.dom, OLD.korp, OLD.kv), NULL, 'адрес'),
                       IF(NEW.diagnose <=> OLD.diagnose, NULL, 'диагноз'),
                       IF(NEW.lpu <=> OLD.lpu, NULL, 'лечебное учреждение'),
                       IF(NEW.soc <=> OLD.soc, NULL, 'социальный статус'),
                       IF(NEW.nomer_ib <=> OLD.nomer_ib, NULL, 'история болезни'),
                       IF(NEW.prim <=> OLD.prim, NULL, 'примечание')), ''), ')')) $$
CREATE TRIGGER ludi_journal_delete AFTER DELETE ON ludi FOR EACH ROW
  CALL journal_write('ludi', 'D', OLD.nid, NULL, NULL, journal_name(OLD.cfam, OLD.cimya, OLD.cotch), 'Гость удалён',
                     CONCAT_WS(', ', journal_name(OLD.cfam, OLD.cimya, OLD.cotch),
                               CONCAT(DATE_FORMAT(OLD.ddr, '%d.%m.%Y'), ' г. р.'))) $$

-- Bookers.
CREATE TRIGGER ktobron_journal_insert AFTER INSERT ON ktobron FOR EACH ROW
  CALL journal_write('ktobron', 'I', NEW.nid, NULL, NULL, journal_name(NEW.cfam, NEW.cimya, NEW.cotch),
                     'Бронирующий добавлен', journal_name(NEW.cfam, NEW.cimya, NEW.cotch)) $$
CREATE TRIGGER ktobron_journal_update AFTER UPDATE ON ktobron FOR EACH ROW
  CALL journal_write('ktobron', 'U', NEW.nid, NULL, NULL, journal_name(NEW.cfam, NEW.cimya, NEW.cotch),
                     'Бронирующий изменён',
                     journal_was(CONCAT_WS(', ', journal_name(NEW.cfam, NEW.cimya, NEW.cotch),
                                           CONCAT(DATE_FORMAT(NEW.ddr, '%d.%m.%Y'), ' г. р.')),
                                 CONCAT_WS(', ', journal_name(OLD.cfam, OLD.cimya, OLD.cotch),
                                           CONCAT(DATE_FORMAT(OLD.ddr, '%d.%m.%Y'), ' г. р.')))) $$
CREATE TRIGGER ktobron_journal_delete AFTER DELETE ON ktobron FOR EACH ROW
  CALL journal_write('ktobron', 'D', OLD.nid, NULL, NULL, journal_name(OLD.cfam, OLD.cimya, OLD.cotch),
                     'Бронирующий удалён', journal_name(OLD.cfam, OLD.cimya, OLD.cotch)) $$

-- Vouchers, a guest's holding of one, and actual arrivals and departures.
CREATE TRIGGER putevki_journal_insert AFTER INSERT ON putevki FOR EACH ROW
  CALL journal_write('putevki', 'I', NEW.nid, NULL, NULL, NULL, 'Путёвка добавлена',
                     journal_voucher(NEW.cnomer, NEW.ntip, NEW.ttp, NEW.tto, NEW.price, NEW.lotrtalon)) $$
CREATE TRIGGER putevki_journal_update AFTER UPDATE ON putevki FOR EACH ROW
  CALL journal_write('putevki', 'U', NEW.nid, NULL, NULL,
                     (SELECT journal_name(l.cfam, l.cimya, l.cotch) FROM ludiput lp JOIN ludi l ON l.nid = lp.nidchel
                      WHERE lp.nidput = NEW.nid ORDER BY lp.id LIMIT 1), 'Путёвка изменена',
                     journal_was(journal_voucher(NEW.cnomer, NEW.ntip, NEW.ttp, NEW.tto, NEW.price, NEW.lotrtalon),
                                 journal_voucher(OLD.cnomer, OLD.ntip, OLD.ttp, OLD.tto, OLD.price, OLD.lotrtalon))) $$
CREATE TRIGGER putevki_journal_delete AFTER DELETE ON putevki FOR EACH ROW
  CALL journal_write('putevki', 'D', OLD.nid, NULL, NULL, NULL, 'Путёвка удалена',
                     journal_voucher(OLD.cnomer, OLD.ntip, OLD.ttp, OLD.tto, OLD.price, OLD.lotrtalon)) $$
CREATE TRIGGER ludiput_journal_insert AFTER INSERT ON ludiput FOR EACH ROW
  CALL journal_write('ludiput', 'I', NEW.nidput, NULL, NULL,
                     (SELECT journal_name(cfam, cimya, cotch) FROM ludi WHERE nid = NEW.nidchel), 'Путёвка выдана',
                     (SELECT journal_voucher(cnomer, ntip, ttp, tto, price, lotrtalon) FROM putevki WHERE nid = NEW.nidput)) $$
CREATE TRIGGER ludiput_journal_delete AFTER DELETE ON ludiput FOR EACH ROW
  CALL journal_write('ludiput', 'D', OLD.nidput, NULL, NULL,
                     (SELECT journal_name(cfam, cimya, cotch) FROM ludi WHERE nid = OLD.nidchel), 'Путёвка снята с гостя',
                     COALESCE((SELECT journal_voucher(cnomer, ntip, ttp, tto, price, lotrtalon) FROM putevki
                               WHERE nid = OLD.nidput), CONCAT('путёвка ', OLD.nidput))) $$
CREATE TRIGGER priot_journal_insert AFTER INSERT ON priot FOR EACH ROW
  CALL journal_write('priot', 'I', NEW.rowid, NULL, NULL,
                     (SELECT journal_name(cfam, cimya, cotch) FROM ludi WHERE nid = NEW.nid), 'Приезд и отъезд',
                     journal_moments(NEW.ttpf, NEW.ttof)) $$
CREATE TRIGGER priot_journal_update AFTER UPDATE ON priot FOR EACH ROW
  CALL journal_write('priot', 'U', NEW.rowid, NULL, NULL,
                     (SELECT journal_name(cfam, cimya, cotch) FROM ludi WHERE nid = NEW.nid), 'Приезд и отъезд изменены',
                     journal_was(journal_moments(NEW.ttpf, NEW.ttof), journal_moments(OLD.ttpf, OLD.ttof))) $$
CREATE TRIGGER priot_journal_delete AFTER DELETE ON priot FOR EACH ROW
  CALL journal_write('priot', 'D', OLD.rowid, NULL, NULL,
                     (SELECT journal_name(cfam, cimya, cotch) FROM ludi WHERE nid = OLD.nid), 'Приезд и отъезд удалены',
                     COALESCE(journal_moments(OLD.ttpf, OLD.ttof), '')) $$

-- Rooms and buildings.
CREATE TRIGGER korpus_journal_insert AFTER INSERT ON korpus FOR EACH ROW
  CALL journal_write('korpus', 'I', NULL, NEW.ckorp, NEW.ckomn, NULL, 'Комната добавлена',
                     CONCAT_WS(', ', journal_room(NEW.ckorp, NEW.ckomn), journal_beds(NEW.nmest))) $$
CREATE TRIGGER korpus_journal_update AFTER UPDATE ON korpus FOR EACH ROW
  IF (NEW.ckorp, NEW.ckomn, NEW.nmest, NEW.nkateg) <=> (OLD.ckorp, OLD.ckomn, OLD.nmest, OLD.nkateg) THEN
    CALL journal_write('korpus', 'U', NULL, NEW.ckorp, NEW.ckomn, NULL, 'Комната перемещена на плане',
                       IF((NEW.netag, NEW.x, NEW.y) <=> (OLD.netag, OLD.x, OLD.y), NULL,
                          CONCAT(journal_room(NEW.ckorp, NEW.ckomn), ', этаж ', NEW.netag)));
  ELSE
    CALL journal_write('korpus', 'U', NULL, NEW.ckorp, NEW.ckomn, NULL, 'Комната изменена',
                       journal_was(CONCAT_WS(', ', journal_room(NEW.ckorp, NEW.ckomn), journal_beds(NEW.nmest),
                                             (SELECT ckateg FROM kateg WHERE nkod = NEW.nkateg)),
                                   CONCAT_WS(', ', journal_room(OLD.ckorp, OLD.ckomn), journal_beds(OLD.nmest),
                                             (SELECT ckateg FROM kateg WHERE nkod = OLD.nkateg))));
  END IF $$
CREATE TRIGGER korpus_journal_delete AFTER DELETE ON korpus FOR EACH ROW
  CALL journal_write('korpus', 'D', NULL, OLD.ckorp, OLD.ckomn, NULL, 'Комната удалена',
                     CONCAT_WS(', ', journal_room(OLD.ckorp, OLD.ckomn), journal_beds(OLD.nmest))) $$
CREATE TRIGGER korpstat_journal_insert AFTER INSERT ON korpstat FOR EACH ROW
  CALL journal_write('korpstat', 'I', NULL, NEW.ckorp, NULL, NULL, 'Корпус добавлен',
                     CONCAT(TRIM(NEW.ckorp), ', этажей: ', NEW.netag)) $$
CREATE TRIGGER korpstat_journal_update AFTER UPDATE ON korpstat FOR EACH ROW
  CALL journal_write('korpstat', 'U', NULL, NEW.ckorp, NULL, NULL, 'Корпус изменён',
                     journal_was(CONCAT(TRIM(NEW.ckorp), ', этажей: ', NEW.netag),
                                 CONCAT(TRIM(OLD.ckorp), ', этажей: ', OLD.netag))) $$
CREATE TRIGGER korpstat_journal_delete AFTER DELETE ON korpstat FOR EACH ROW
  CALL journal_write('korpstat', 'D', NULL, OLD.ckorp, NULL, NULL, 'Корпус удалён', TRIM(OLD.ckorp)) $$

-- The dictionaries and the constants.
CREATE TRIGGER kateg_journal_insert AFTER INSERT ON kateg FOR EACH ROW
  CALL journal_write('kateg', 'I', NEW.nkod, NULL, NULL, NULL, 'Категория комнат добавлена', NEW.ckateg) $$
CREATE TRIGGER kateg_journal_update AFTER UPDATE ON kateg FOR EACH ROW
  CALL journal_write('kateg', 'U', NEW.nkod, NULL, NULL, NULL, 'Категория комнат изменена',
                     journal_was(NEW.ckateg, OLD.ckateg)) $$
CREATE TRIGGER kateg_journal_delete AFTER DELETE ON kateg FOR EACH ROW
  CALL journal_write('kateg', 'D', OLD.nkod, NULL, NULL, NULL, 'Категория комнат удалена', OLD.ckateg) $$
CREATE TRIGGER tip_journal_insert AFTER INSERT ON tip FOR EACH ROW
  CALL journal_write('tip', 'I', NEW.nkod, NULL, NULL, NULL, 'Тип путёвки добавлен', NEW.ctip) $$
CREATE TRIGGER tip_journal_update AFTER UPDATE ON tip FOR EACH ROW
  CALL journal_write('tip', 'U', NEW.nkod, NULL, NULL, NULL, 'Тип путёвки изменён', journal_was(NEW.ctip, OLD.ctip)) $$
CREATE TRIGGER tip_journal_delete AFTER DELETE ON tip FOR EACH ROW
  CALL journal_write('tip', 'D', OLD.nkod, NULL, NULL, NULL, 'Тип путёвки удалён', OLD.ctip) $$
CREATE TRIGGER diagnoses_journal_insert AFTER INSERT ON diagnoses FOR EACH ROW
  CALL journal_write('diagnoses', 'I', NEW.code, NULL, NULL, NULL, 'Диагноз добавлен', NEW.name) $$
CREATE TRIGGER diagnoses_journal_update AFTER UPDATE ON diagnoses FOR EACH ROW
  CALL journal_write('diagnoses', 'U', NEW.code, NULL, NULL, NULL, 'Диагноз изменён', journal_was(NEW.name, OLD.name)) $$
CREATE TRIGGER diagnoses_journal_delete AFTER DELETE ON diagnoses FOR EACH ROW
  CALL journal_write('diagnoses', 'D', OLD.code, NULL, NULL, NULL, 'Диагноз удалён', OLD.name) $$
CREATE TRIGGER lpu_journal_insert AFTER INSERT ON lpu FOR EACH ROW
  CALL journal_write('lpu', 'I', NEW.code, NULL, NULL, NULL, 'Лечебное учреждение добавлено', NEW.name) $$
CREATE TRIGGER lpu_journal_update AFTER UPDATE ON lpu FOR EACH ROW
  CALL journal_write('lpu', 'U', NEW.code, NULL, NULL, NULL, 'Лечебное учреждение изменено',
                     journal_was(NEW.name, OLD.name)) $$
CREATE TRIGGER lpu_journal_delete AFTER DELETE ON lpu FOR EACH ROW
  CALL journal_write('lpu', 'D', OLD.code, NULL, NULL, NULL, 'Лечебное учреждение удалено', OLD.name) $$
CREATE TRIGGER soc_journal_insert AFTER INSERT ON soc FOR EACH ROW
  CALL journal_write('soc', 'I', NEW.code, NULL, NULL, NULL, 'Социальный статус добавлен', NEW.name) $$
CREATE TRIGGER soc_journal_update AFTER UPDATE ON soc FOR EACH ROW
  CALL journal_write('soc', 'U', NEW.code, NULL, NULL, NULL, 'Социальный статус изменён', journal_was(NEW.name, OLD.name)) $$
CREATE TRIGGER soc_journal_delete AFTER DELETE ON soc FOR EACH ROW
  CALL journal_write('soc', 'D', OLD.code, NULL, NULL, NULL, 'Социальный статус удалён', OLD.name) $$
CREATE TRIGGER const_journal_update AFTER UPDATE ON `const` FOR EACH ROW
  CALL journal_write('const', 'U', NEW.id, NULL, NULL, NULL, 'Константы изменены',
                     journal_was(CONCAT('заезд ', NEW.calchourz, ', выезд ', NEW.calchourv),
                                 CONCAT('заезд ', OLD.calchourz, ', выезд ', OLD.calchourv))) $$
DELIMITER ;

