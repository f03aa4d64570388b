-- Brings a database of the desk whose tables data/schema.sql made (now, or by an earlier
-- version of the program) to the tables, checks and triggers the program now uses,
-- keeping every row. It runs after data/schema.sql on a new database, and on an existing
-- one after every update of the program, before data/procedures.sql and data/account.sql;
-- running it again changes nothing. Every step is one that may be taken again (IF NOT EXISTS, OR REPLACE); a new
-- table, column or check of a later version goes here, not into data/schema.sql.
SET NAMES utf8mb4 COLLATE utf8mb4_unicode_520_ci;
SET default_storage_engine = InnoDB;

-- Site constants: only a real hour is stored, since every booking and voucher moment is
-- made from them (the check-out hour may carry a leading "-"). A stored value that is not
-- one stops the upgrade here, naming this check, for the administrator to mend.
ALTER TABLE `const` ADD CONSTRAINT IF NOT EXISTS const_hours
  CHECK (calchourz REGEXP '^([01][0-9]|2[0-3]):[0-5][0-9](:[0-5][0-9])?$'
         AND calchourv REGEXP '^-?([01][0-9]|2[0-3]):[0-5][0-9](:[0-5][0-9])?$');

-- One row per room whose capacity a procedure has judged, written by every judgement
-- (the count goes up). On one server its row lock serialises two desks judging the same
-- room, as the rooms' own locked rows do; on a Galera cluster, where a read lock is not
-- seen by the other servers, two desks judging the same room on two servers both write
-- this row, so the cluster refuses the later commit (as a deadlock) and the procedure
-- judges again.
CREATE TABLE IF NOT EXISTS room_claim (
  ckorp VARCHAR(5) NOT NULL,
  ckomn VARCHAR(5) NOT NULL,
  nclaims BIGINT NOT NULL DEFAULT 1,
  PRIMARY KEY (ckorp, ckomn)
) DEFAULT CHARSET = utf8mb4 COLLATE = utf8mb4_unicode_520_ci;

-- A room's stays and booking lines from a moment on, as the capacity checks and the
-- chessboard's re-read of changed rooms read them: with the other end of the interval and
-- the beds in the index, the rows themselves are not read. An earlier version's index (the
-- room and the end only) is made again once.
SET @room_index = IF((SELECT COUNT(*) FROM information_schema.STATISTICS
                      WHERE TABLE_SCHEMA = DATABASE() AND TABLE_NAME = 'zasel' AND INDEX_NAME = 'zasel_room') = 4,
                     'DO 0',
                     'ALTER TABLE zasel DROP INDEX IF EXISTS zasel_room, ADD INDEX zasel_room (ckorp, ckomn, ttv, ttz)');
EXECUTE IMMEDIATE @room_index;
SET @room_index = IF((SELECT COUNT(*) FROM information_schema.STATISTICS
                      WHERE TABLE_SCHEMA = DATABASE() AND TABLE_NAME = 'bronir' AND INDEX_NAME = 'bronir_room') = 5,
                     'DO 0',
                     'ALTER TABLE bronir DROP INDEX IF EXISTS bronir_room, ADD INDEX bronir_room (ckorp, ckomn, ttk, ttn, nmest)');
EXECUTE IMMEDIATE @room_index;

-- What changed in the stays, the booking lines, the rooms and the buildings: one row per
-- changed row, written by the triggers below in the transaction of the change itself, so
-- that no change is ever stored without its row and no desk can write one (the desk
-- account may only read it). The chessboards and the room state windows learn from it
-- which rooms and moments to read again. A row keeps the server's moment, the database
-- account of the session (USER()) and the workstation it named at connecting
-- (@desk_workstation; NULL for other clients), and the row before and after the change
-- (old_* NULL for an insert, new_* NULL for a delete): the room, the interval and the
-- beds, and for a stay or booking line its key and its guest or booker.
CREATE TABLE IF NOT EXISTS change_feed (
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
CREATE TABLE IF NOT EXISTS change_feed_purged (
  id TINYINT NOT NULL PRIMARY KEY,
  upto BIGINT NOT NULL
) DEFAULT CHARSET = utf8mb4 COLLATE = utf8mb4_unicode_520_ci;
INSERT IGNORE INTO change_feed_purged (id, upto) VALUES (1, 0);

DELIMITER $$
CREATE OR REPLACE TRIGGER zasel_feed_insert AFTER INSERT ON zasel FOR EACH ROW
  INSERT INTO change_feed (at, account, workstation, tbl, op, row_key, nid, new_ckorp, new_ckomn, new_from, new_to, new_nmest)
  VALUES (NOW(6), USER(), @desk_workstation, 'zasel', 'I', NEW.rowid, NEW.nid, NEW.ckorp, NEW.ckomn, NEW.ttz, NEW.ttv, 1) $$
CREATE OR REPLACE TRIGGER zasel_feed_update AFTER UPDATE ON zasel FOR EACH ROW
  INSERT INTO change_feed (at, account, workstation, tbl, op, row_key, nid, old_ckorp, old_ckomn, old_from, old_to,
                           old_nmest, new_ckorp, new_ckomn, new_from, new_to, new_nmest)
  VALUES (NOW(6), USER(), @desk_workstation, 'zasel', 'U', NEW.rowid, NEW.nid, OLD.ckorp, OLD.ckomn, OLD.ttz, OLD.ttv,
          1, NEW.ckorp, NEW.ckomn, NEW.ttz, NEW.ttv, 1) $$
CREATE OR REPLACE TRIGGER zasel_feed_delete AFTER DELETE ON zasel FOR EACH ROW
  INSERT INTO change_feed (at, account, workstation, tbl, op, row_key, nid, old_ckorp, old_ckomn, old_from, old_to, old_nmest)
  VALUES (NOW(6), USER(), @desk_workstation, 'zasel', 'D', OLD.rowid, OLD.nid, OLD.ckorp, OLD.ckomn, OLD.ttz, OLD.ttv, 1) $$
CREATE OR REPLACE TRIGGER bronir_feed_insert AFTER INSERT ON bronir FOR EACH ROW
  INSERT INTO change_feed (at, account, workstation, tbl, op, row_key, nid, new_ckorp, new_ckomn, new_from, new_to, new_nmest)
  VALUES (NOW(6), USER(), @desk_workstation, 'bronir', 'I', NEW.rowid, NEW.nid, NEW.ckorp, NEW.ckomn, NEW.ttn, NEW.ttk,
          NEW.nmest) $$
CREATE OR REPLACE TRIGGER bronir_feed_update AFTER UPDATE ON bronir FOR EACH ROW
  INSERT INTO change_feed (at, account, workstation, tbl, op, row_key, nid, old_ckorp, old_ckomn, old_from, old_to,
                           old_nmest, new_ckorp, new_ckomn, new_from, new_to, new_nmest)
  VALUES (NOW(6), USER(), @desk_workstation, 'bronir', 'U', NEW.rowid, NEW.nid, OLD.ckorp, OLD.ckomn, OLD.ttn, OLD.ttk,
          OLD.nmest, NEW.ckorp, NEW.ckomn, NEW.ttn, NEW.ttk, NEW.nmest) $$
CREATE OR REPLACE TRIGGER bronir_feed_delete AFTER DELETE ON bronir FOR EACH ROW
  INSERT INTO change_feed (at, account, workstation, tbl, op, row_key, nid, old_ckorp, old_ckomn, old_from, old_to, old_nmest)
  VALUES (NOW(6), USER(), @desk_workstation, 'bronir', 'D', OLD.rowid, OLD.nid, OLD.ckorp, OLD.ckomn, OLD.ttn, OLD.ttk,
          OLD.nmest) $$
-- Rooms and buildings: the layout of every chessboard and plan.
CREATE OR REPLACE TRIGGER korpus_feed_insert AFTER INSERT ON korpus FOR EACH ROW
  INSERT INTO change_feed (at, account, workstation, tbl, op, new_ckorp, new_ckomn, new_nmest)
  VALUES (NOW(6), USER(), @desk_workstation, 'korpus', 'I', NEW.ckorp, NEW.ckomn, NEW.nmest) $$
CREATE OR REPLACE TRIGGER korpus_feed_update AFTER UPDATE ON korpus FOR EACH ROW
  INSERT INTO change_feed (at, account, workstation, tbl, op, old_ckorp, old_ckomn, old_nmest, new_ckorp, new_ckomn,
                           new_nmest)
  VALUES (NOW(6), USER(), @desk_workstation, 'korpus', 'U', OLD.ckorp, OLD.ckomn, OLD.nmest, NEW.ckorp, NEW.ckomn,
          NEW.nmest) $$
CREATE OR REPLACE TRIGGER korpus_feed_delete AFTER DELETE ON korpus FOR EACH ROW
  INSERT INTO change_feed (at, account, workstation, tbl, op, old_ckorp, old_ckomn, old_nmest)
  VALUES (NOW(6), USER(), @desk_workstation, 'korpus', 'D', OLD.ckorp, OLD.ckomn, OLD.nmest) $$
CREATE OR REPLACE TRIGGER korpstat_feed_insert AFTER INSERT ON korpstat FOR EACH ROW
  INSERT INTO change_feed (at, account, workstation, tbl, op, new_ckorp)
  VALUES (NOW(6), USER(), @desk_workstation, 'korpstat', 'I', NEW.ckorp) $$
CREATE OR REPLACE TRIGGER korpstat_feed_update AFTER UPDATE ON korpstat FOR EACH ROW
  INSERT INTO change_feed (at, account, workstation, tbl, op, old_ckorp, new_ckorp)
  VALUES (NOW(6), USER(), @desk_workstation, 'korpstat', 'U', OLD.ckorp, NEW.ckorp) $$
CREATE OR REPLACE TRIGGER korpstat_feed_delete AFTER DELETE ON korpstat FOR EACH ROW
  INSERT INTO change_feed (at, account, workstation, tbl, op, old_ckorp)
  VALUES (NOW(6), USER(), @desk_workstation, 'korpstat', 'D', OLD.ckorp) $$
DELIMITER ;

-- The journal of changes: who stored what, from which workstation and when, one row per
-- changed row of the bookings, stays, guests, vouchers, arrivals, bookers, rooms,
-- buildings, dictionaries and constants, each told in Russian. The triggers below write it
-- (through journal_write and the wording of procedures.sql, which comes after) in the
-- transaction of the change itself, so that no change is stored without its row and no
-- desk can write, change or delete one; it is kept for good. `account` is the session's
-- database account (USER()), `clerk` its login; `ckomn` and `guest` serve the journal
-- window's filters (the room after the change, before it for a delete; the guest or
-- booker). Only the administrator reads the table; every account reads its own rows
-- through the view my_journal.
CREATE TABLE IF NOT EXISTS journal (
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
  KEY journal_clerk (clerk, at),
  KEY journal_row (tbl, row_key)
) DEFAULT CHARSET = utf8mb4 COLLATE = utf8mb4_unicode_520_ci;

-- The rows of the connected account (by its login), for every account; the view reads the
-- table with its definer's rights.
CREATE OR REPLACE SQL SECURITY DEFINER VIEW my_journal AS
  SELECT id, at, clerk, workstation, tbl, op, row_key, ckorp, ckomn, guest, `text` FROM journal
  WHERE clerk = LEFT(USER(), CHAR_LENGTH(USER()) - CHAR_LENGTH(SUBSTRING_INDEX(USER(), '@', -1)) - 1);

DELIMITER $$
-- Booking lines: a booking, its change, its cancellation in part or in whole.
CREATE OR REPLACE TRIGGER bronir_journal_insert AFTER INSERT ON bronir FOR EACH ROW
  CALL journal_write('bronir', 'I', NEW.rowid, NEW.ckorp, NEW.ckomn,
                     (SELECT journal_name(cfam, cimya, cotch) FROM ktobron WHERE nid = NEW.nid), 'Бронь',
                     journal_booking(NEW.nmest, NEW.ckorp, NEW.ckomn, NEW.ttn, NEW.ttk, NEW.ddso, NEW.ddo)) $$
CREATE OR REPLACE TRIGGER bronir_journal_update AFTER UPDATE ON bronir FOR EACH ROW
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
CREATE OR REPLACE TRIGGER bronir_journal_delete AFTER DELETE ON bronir FOR EACH ROW
  CALL journal_write('bronir', 'D', OLD.rowid, OLD.ckorp, OLD.ckomn,
                     (SELECT journal_name(cfam, cimya, cotch) FROM ktobron WHERE nid = OLD.nid), 'Бронь снята',
                     journal_booking(OLD.nmest, OLD.ckorp, OLD.ckomn, OLD.ttn, OLD.ttk, OLD.ddso, OLD.ddo)) $$

-- Stays: a check-in, its change (a move ends one stay and begins another), its delete.
CREATE OR REPLACE TRIGGER zasel_journal_insert AFTER INSERT ON zasel FOR EACH ROW
  CALL journal_write('zasel', 'I', NEW.rowid, NEW.ckorp, NEW.ckomn,
                     (SELECT journal_name(cfam, cimya, cotch) FROM ludi WHERE nid = NEW.nid), 'Заселение',
                     CONCAT_WS(', ', journal_room(NEW.ckorp, NEW.ckomn), journal_moments(NEW.ttz, NEW.ttv))) $$
CREATE OR REPLACE TRIGGER zasel_journal_update AFTER UPDATE ON zasel FOR EACH ROW
  CALL journal_write('zasel', 'U', NEW.rowid, NEW.ckorp, NEW.ckomn,
                     (SELECT journal_name(cfam, cimya, cotch) FROM ludi WHERE nid = NEW.nid), 'Проживание изменено',
                     journal_was(CONCAT_WS(', ', journal_room(NEW.ckorp, NEW.ckomn), journal_moments(NEW.ttz, NEW.ttv)),
                                 CONCAT_WS(', ', journal_room(OLD.ckorp, OLD.ckomn), journal_moments(OLD.ttz, OLD.ttv)))) $$
CREATE OR REPLACE TRIGGER zasel_journal_delete AFTER DELETE ON zasel FOR EACH ROW
  CALL journal_write('zasel', 'D', OLD.rowid, OLD.ckorp, OLD.ckomn,
                     (SELECT journal_name(cfam, cimya, cotch) FROM ludi WHERE nid = OLD.nid), 'Проживание удалено',
                     CONCAT_WS(', ', journal_room(OLD.ckorp, OLD.ckomn), journal_moments(OLD.ttz, OLD.ttv))) $$

-- Guests: their record, with what of it changed.
CREATE OR REPLACE TRIGGER ludi_journal_insert AFTER INSERT ON ludi FOR EACH ROW
  CALL journal_write('ludi', 'I', NEW.nid, NULL, NULL, journal_name(NEW.cfam, NEW.cimya, NEW.cotch), 'Гость добавлен',
                     CONCAT_WS(', ', journal_name(NEW.cfam, NEW.cimya, NEW.cotch),
                               CONCAT(DATE_FORMAT(NEW.ddr, '%d.%m.%Y'), ' г. р.'))) $$
CREATE OR REPLACE TRIGGER ludi_journal_update AFTER UPDATE ON ludi FOR EACH ROW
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
CREATE OR REPLACE TRIGGER ludi_journal_delete AFTER DELETE ON ludi FOR EACH ROW
  CALL journal_write('ludi', 'D', OLD.nid, NULL, NULL, journal_name(OLD.cfam, OLD.cimya, OLD.cotch), 'Гость удалён',
                     CONCAT_WS(', ', journal_name(OLD.cfam, OLD.cimya, OLD.cotch),
                               CONCAT(DATE_FORMAT(OLD.ddr, '%d.%m.%Y'), ' г. р.'))) $$

-- Bookers.
CREATE OR REPLACE TRIGGER ktobron_journal_insert AFTER INSERT ON ktobron FOR EACH ROW
  CALL journal_write('ktobron', 'I', NEW.nid, NULL, NULL, journal_name(NEW.cfam, NEW.cimya, NEW.cotch),
                     'Бронирующий добавлен', journal_name(NEW.cfam, NEW.cimya, NEW.cotch)) $$
CREATE OR REPLACE TRIGGER ktobron_journal_update AFTER UPDATE ON ktobron FOR EACH ROW
  CALL journal_write('ktobron', 'U', NEW.nid, NULL, NULL, journal_name(NEW.cfam, NEW.cimya, NEW.cotch),
                     'Бронирующий изменён',
                     journal_was(CONCAT_WS(', ', journal_name(NEW.cfam, NEW.cimya, NEW.cotch),
                                           CONCAT(DATE_FORMAT(NEW.ddr, '%d.%m.%Y'), ' г. р.')),
                                 CONCAT_WS(', ', journal_name(OLD.cfam, OLD.cimya, OLD.cotch),
                                           CONCAT(DATE_FORMAT(OLD.ddr, '%d.%m.%Y'), ' г. р.')))) $$
CREATE OR REPLACE TRIGGER ktobron_journal_delete AFTER DELETE ON ktobron FOR EACH ROW
  CALL journal_write('ktobron', 'D', OLD.nid, NULL, NULL, journal_name(OLD.cfam, OLD.cimya, OLD.cotch),
                     'Бронирующий удалён', journal_name(OLD.cfam, OLD.cimya, OLD.cotch)) $$

-- Vouchers, a guest's holding of one, and actual arrivals and departures.
CREATE OR REPLACE TRIGGER putevki_journal_insert AFTER INSERT ON putevki FOR EACH ROW
  CALL journal_write('putevki', 'I', NEW.nid, NULL, NULL, NULL, 'Путёвка добавлена',
                     journal_voucher(NEW.cnomer, NEW.ntip, NEW.ttp, NEW.tto, NEW.price, NEW.lotrtalon)) $$
CREATE OR REPLACE TRIGGER putevki_journal_update AFTER UPDATE ON putevki FOR EACH ROW
  CALL journal_write('putevki', 'U', NEW.nid, NULL, NULL,
                     (SELECT journal_name(l.cfam, l.cimya, l.cotch) FROM ludiput lp JOIN ludi l ON l.nid = lp.nidchel
                      WHERE lp.nidput = NEW.nid ORDER BY lp.id LIMIT 1), 'Путёвка изменена',
                     journal_was(journal_voucher(NEW.cnomer, NEW.ntip, NEW.ttp, NEW.tto, NEW.price, NEW.lotrtalon),
                                 journal_voucher(OLD.cnomer, OLD.ntip, OLD.ttp, OLD.tto, OLD.price, OLD.lotrtalon))) $$
CREATE OR REPLACE TRIGGER putevki_journal_delete AFTER DELETE ON putevki FOR EACH ROW
  CALL journal_write('putevki', 'D', OLD.nid, NULL, NULL, NULL, 'Путёвка удалена',
                     journal_voucher(OLD.cnomer, OLD.ntip, OLD.ttp, OLD.tto, OLD.price, OLD.lotrtalon)) $$
CREATE OR REPLACE TRIGGER ludiput_journal_insert AFTER INSERT ON ludiput FOR EACH ROW
  CALL journal_write('ludiput', 'I', NEW.nidput, NULL, NULL,
                     (SELECT journal_name(cfam, cimya, cotch) FROM ludi WHERE nid = NEW.nidchel), 'Путёвка выдана',
                     (SELECT journal_voucher(cnomer, ntip, ttp, tto, price, lotrtalon) FROM putevki WHERE nid = NEW.nidput)) $$
CREATE OR REPLACE TRIGGER ludiput_journal_delete AFTER DELETE ON ludiput FOR EACH ROW
  CALL journal_write('ludiput', 'D', OLD.nidput, NULL, NULL,
                     (SELECT journal_name(cfam, cimya, cotch) FROM ludi WHERE nid = OLD.nidchel), 'Путёвка снята с гостя',
                     COALESCE((SELECT journal_voucher(cnomer, ntip, ttp, tto, price, lotrtalon) FROM putevki
                               WHERE nid = OLD.nidput), CONCAT('путёвка ', OLD.nidput))) $$
CREATE OR REPLACE TRIGGER priot_journal_insert AFTER INSERT ON priot FOR EACH ROW
  CALL journal_write('priot', 'I', NEW.rowid, NULL, NULL,
                     (SELECT journal_name(cfam, cimya, cotch) FROM ludi WHERE nid = NEW.nid), 'Приезд и отъезд',
                     journal_moments(NEW.ttpf, NEW.ttof)) $$
CREATE OR REPLACE TRIGGER priot_journal_update AFTER UPDATE ON priot FOR EACH ROW
  CALL journal_write('priot', 'U', NEW.rowid, NULL, NULL,
                     (SELECT journal_name(cfam, cimya, cotch) FROM ludi WHERE nid = NEW.nid), 'Приезд и отъезд изменены',
                     journal_was(journal_moments(NEW.ttpf, NEW.ttof), journal_moments(OLD.ttpf, OLD.ttof))) $$
CREATE OR REPLACE TRIGGER priot_journal_delete AFTER DELETE ON priot FOR EACH ROW
  CALL journal_write('priot', 'D', OLD.rowid, NULL, NULL,
                     (SELECT journal_name(cfam, cimya, cotch) FROM ludi WHERE nid = OLD.nid), 'Приезд и отъезд удалены',
                     COALESCE(journal_moments(OLD.ttpf, OLD.ttof), '')) $$

-- Rooms and buildings.
CREATE OR REPLACE TRIGGER korpus_journal_insert AFTER INSERT ON korpus FOR EACH ROW
  CALL journal_write('korpus', 'I', NULL, NEW.ckorp, NEW.ckomn, NULL, 'Комната добавлена',
                     CONCAT_WS(', ', journal_room(NEW.ckorp, NEW.ckomn), journal_beds(NEW.nmest))) $$
CREATE OR REPLACE TRIGGER korpus_journal_update AFTER UPDATE ON korpus FOR EACH ROW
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
CREATE OR REPLACE TRIGGER korpus_journal_delete AFTER DELETE ON korpus FOR EACH ROW
  CALL journal_write('korpus', 'D', NULL, OLD.ckorp, OLD.ckomn, NULL, 'Комната удалена',
                     CONCAT_WS(', ', journal_room(OLD.ckorp, OLD.ckomn), journal_beds(OLD.nmest))) $$
CREATE OR REPLACE TRIGGER korpstat_journal_insert AFTER INSERT ON korpstat FOR EACH ROW
  CALL journal_write('korpstat', 'I', NULL, NEW.ckorp, NULL, NULL, 'Корпус добавлен',
                     CONCAT(TRIM(NEW.ckorp), ', этажей: ', NEW.netag)) $$
CREATE OR REPLACE TRIGGER korpstat_journal_update AFTER UPDATE ON korpstat FOR EACH ROW
  CALL journal_write('korpstat', 'U', NULL, NEW.ckorp, NULL, NULL, 'Корпус изменён',
                     journal_was(CONCAT(TRIM(NEW.ckorp), ', этажей: ', NEW.netag),
                                 CONCAT(TRIM(OLD.ckorp), ', этажей: ', OLD.netag))) $$
CREATE OR REPLACE TRIGGER korpstat_journal_delete AFTER DELETE ON korpstat FOR EACH ROW
  CALL journal_write('korpstat', 'D', NULL, OLD.ckorp, NULL, NULL, 'Корпус удалён', TRIM(OLD.ckorp)) $$

-- The dictionaries and the constants.
CREATE OR REPLACE TRIGGER kateg_journal_insert AFTER INSERT ON kateg FOR EACH ROW
  CALL journal_write('kateg', 'I', NEW.nkod, NULL, NULL, NULL, 'Категория комнат добавлена', NEW.ckateg) $$
CREATE OR REPLACE TRIGGER kateg_journal_update AFTER UPDATE ON kateg FOR EACH ROW
  CALL journal_write('kateg', 'U', NEW.nkod, NULL, NULL, NULL, 'Категория комнат изменена',
                     journal_was(NEW.ckateg, OLD.ckateg)) $$
CREATE OR REPLACE TRIGGER kateg_journal_delete AFTER DELETE ON kateg FOR EACH ROW
  CALL journal_write('kateg', 'D', OLD.nkod, NULL, NULL, NULL, 'Категория комнат удалена', OLD.ckateg) $$
CREATE OR REPLACE TRIGGER tip_journal_insert AFTER INSERT ON tip FOR EACH ROW
  CALL journal_write('tip', 'I', NEW.nkod, NULL, NULL, NULL, 'Тип путёвки добавлен', NEW.ctip) $$
CREATE OR REPLACE TRIGGER tip_journal_update AFTER UPDATE ON tip FOR EACH ROW
  CALL journal_write('tip', 'U', NEW.nkod, NULL, NULL, NULL, 'Тип путёвки изменён', journal_was(NEW.ctip, OLD.ctip)) $$
CREATE OR REPLACE TRIGGER tip_journal_delete AFTER DELETE ON tip FOR EACH ROW
  CALL journal_write('tip', 'D', OLD.nkod, NULL, NULL, NULL, 'Тип путёвки удалён', OLD.ctip) $$
CREATE OR REPLACE TRIGGER diagnoses_journal_insert AFTER INSERT ON diagnoses FOR EACH ROW
  CALL journal_write('diagnoses', 'I', NEW.code, NULL, NULL, NULL, 'Диагноз добавлен', NEW.name) $$
CREATE OR REPLACE TRIGGER diagnoses_journal_update AFTER UPDATE ON diagnoses FOR EACH ROW
  CALL journal_write('diagnoses', 'U', NEW.code, NULL, NULL, NULL, 'Диагноз изменён', journal_was(NEW.name, OLD.name)) $$
CREATE OR REPLACE TRIGGER diagnoses_journal_delete AFTER DELETE ON diagnoses FOR EACH ROW
  CALL journal_write('diagnoses', 'D', OLD.code, NULL, NULL, NULL, 'Диагноз удалён', OLD.name) $$
CREATE OR REPLACE TRIGGER lpu_journal_insert AFTER INSERT ON lpu FOR EACH ROW
  CALL journal_write('lpu', 'I', NEW.code, NULL, NULL, NULL, 'Лечебное учреждение добавлено', NEW.name) $$
CREATE OR REPLACE TRIGGER lpu_journal_update AFTER UPDATE ON lpu FOR EACH ROW
  CALL journal_write('lpu', 'U', NEW.code, NULL, NULL, NULL, 'Лечебное учреждение изменено',
                     journal_was(NEW.name, OLD.name)) $$
CREATE OR REPLACE TRIGGER lpu_journal_delete AFTER DELETE ON lpu FOR EACH ROW
  CALL journal_write('lpu', 'D', OLD.code, NULL, NULL, NULL, 'Лечебное учреждение удалено', OLD.name) $$
CREATE OR REPLACE TRIGGER soc_journal_insert AFTER INSERT ON soc FOR EACH ROW
  CALL journal_write('soc', 'I', NEW.code, NULL, NULL, NULL, 'Социальный статус добавлен', NEW.name) $$
CREATE OR REPLACE TRIGGER soc_journal_update AFTER UPDATE ON soc FOR EACH ROW
  CALL journal_write('soc', 'U', NEW.code, NULL, NULL, NULL, 'Социальный статус изменён', journal_was(NEW.name, OLD.name)) $$
CREATE OR REPLACE TRIGGER soc_journal_delete AFTER DELETE ON soc FOR EACH ROW
  CALL journal_write('soc', 'D', OLD.code, NULL, NULL, NULL, 'Социальный статус удалён', OLD.name) $$
CREATE OR REPLACE TRIGGER const_journal_update AFTER UPDATE ON `const` FOR EACH ROW
  CALL journal_write('const', 'U', NEW.id, NULL, NULL, NULL, 'Константы изменены',
                     journal_was(CONCAT('заезд ', NEW.calchourz, ', выезд ', NEW.calchourv),
                                 CONCAT('заезд ', OLD.calchourz, ', выезд ', OLD.calchourv))) $$
DELIMITER ;
