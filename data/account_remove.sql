-- Removes a desk account from this database: every right data/account.sql gave it here is
-- taken back, and the account itself is dropped when no other database grants it anything.
-- Run by the administrator with the desk database as the default database and the session
-- variables @desk_user and @desk_host set. Running it again changes nothing.
SET @desk_account = CONCAT(QUOTE(@desk_user), '@', QUOTE(@desk_host));

DELIMITER $$
BEGIN NOT ATOMIC
  FOR r IN (SELECT Table_name FROM mysql.tables_priv
            WHERE Db = DATABASE() AND User = @desk_user AND Host = @desk_host) DO
    EXECUTE IMMEDIATE CONCAT('REVOKE ALL PRIVILEGES ON `', REPLACE(r.Table_name, '`', '``'), '` FROM ', @desk_account);
  END FOR;
  IF EXISTS (SELECT 1 FROM mysql.db WHERE Db = DATABASE() AND User = @desk_user AND Host = @desk_host) THEN
    EXECUTE IMMEDIATE CONCAT('REVOKE ALL PRIVILEGES ON * FROM ', @desk_account);
  END IF;
  IF EXISTS (SELECT 1 FROM mysql.user WHERE User = @desk_user AND Host = @desk_host)
     AND NOT EXISTS (SELECT 1 FROM mysql.db WHERE User = @desk_user AND Host = @desk_host)
     AND NOT EXISTS (SELECT 1 FROM mysql.tables_priv WHERE User = @desk_user AND Host = @desk_host)
     AND NOT EXISTS (SELECT 1 FROM mysql.procs_priv WHERE User = @desk_user AND Host = @desk_host) THEN
    EXECUTE IMMEDIATE CONCAT('DROP USER ', @desk_account);
  END IF;
END $$
DELIMITER ;
