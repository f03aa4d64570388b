-- The desk's own database account: only what the program uses, and only in this database.
-- Run by the administrator with the desk database as the default database and the session
-- variables @desk_user, @desk_host and @desk_password set. Running it again changes
-- nothing. The rights go to the account itself, table by table of this database, so that a
-- desk account of another database on the same server reaches none of them.
SET @desk_account = CONCAT(QUOTE(@desk_user), '@', QUOTE(@desk_host));

-- The account itself; QUOTE keeps the names and the password literal.
EXECUTE IMMEDIATE CONCAT('CREATE USER IF NOT EXISTS ', @desk_account, ' IDENTIFIED BY ', QUOTE(@desk_password));

-- Stored procedures do the writing that judges capacity; they run with their definer's rights.
EXECUTE IMMEDIATE CONCAT('GRANT EXECUTE ON * TO ', @desk_account);

-- Plain statements of the windows, table by table.
EXECUTE IMMEDIATE CONCAT('GRANT SELECT, INSERT, UPDATE, DELETE ON korpstat TO ', @desk_account);
EXECUTE IMMEDIATE CONCAT('GRANT SELECT, INSERT, UPDATE, DELETE ON korpus TO ', @desk_account);
EXECUTE IMMEDIATE CONCAT('GRANT SELECT ON kateg TO ', @desk_account);
EXECUTE IMMEDIATE CONCAT('GRANT SELECT ON tip TO ', @desk_account);
EXECUTE IMMEDIATE CONCAT('GRANT SELECT, INSERT, UPDATE, DELETE ON diagnoses TO ', @desk_account);
EXECUTE IMMEDIATE CONCAT('GRANT SELECT, INSERT, UPDATE, DELETE ON lpu TO ', @desk_account);
EXECUTE IMMEDIATE CONCAT('GRANT SELECT, INSERT, UPDATE, DELETE ON soc TO ', @desk_account);
EXECUTE IMMEDIATE CONCAT('GRANT SELECT, UPDATE ON `const` TO ', @desk_account);
EXECUTE IMMEDIATE CONCAT('GRANT SELECT, INSERT, DELETE ON mylog TO ', @desk_account);
-- The change feed is written by the server's triggers only: the desk reads it.
EXECUTE IMMEDIATE CONCAT('GRANT SELECT ON change_feed TO ', @desk_account);
EXECUTE IMMEDIATE CONCAT('GRANT SELECT ON change_feed_purged TO ', @desk_account);
EXECUTE IMMEDIATE CONCAT('GRANT SELECT, UPDATE ON ktobron TO ', @desk_account);
EXECUTE IMMEDIATE CONCAT('GRANT SELECT ON bronir TO ', @desk_account);
EXECUTE IMMEDIATE CONCAT('GRANT SELECT, UPDATE ON ludi TO ', @desk_account);
EXECUTE IMMEDIATE CONCAT('GRANT SELECT ON ludiput TO ', @desk_account);
EXECUTE IMMEDIATE CONCAT('GRANT SELECT ON putevki TO ', @desk_account);
EXECUTE IMMEDIATE CONCAT('GRANT SELECT, DELETE ON priot TO ', @desk_account);
EXECUTE IMMEDIATE CONCAT('GRANT SELECT, DELETE ON zasel TO ', @desk_account);

-- Accounts set up before held the role stevara_desk, shared by the desk databases of the
-- whole server: this account gives it up, and the role goes with the last desk account
-- holding it (its creator holds it with the admin option).
DELIMITER $$
BEGIN NOT ATOMIC
  IF EXISTS (SELECT 1 FROM mysql.roles_mapping WHERE Role = 'stevara_desk' AND User = @desk_user AND Host = @desk_host) THEN
    EXECUTE IMMEDIATE CONCAT('SET DEFAULT ROLE NONE FOR ', @desk_account);
    EXECUTE IMMEDIATE CONCAT('REVOKE stevara_desk FROM ', @desk_account);
  END IF;
  IF EXISTS (SELECT 1 FROM mysql.user WHERE User = 'stevara_desk' AND is_role = 'Y')
     AND NOT EXISTS (SELECT 1 FROM mysql.roles_mapping WHERE Role = 'stevara_desk' AND Admin_option = 'N') THEN
    DROP ROLE stevara_desk;
  END IF;
END $$
DELIMITER ;
