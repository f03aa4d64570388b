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
