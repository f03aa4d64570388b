-- A desk account of this database: only what the program uses, and only in this database.
-- The desk's own account (scripts/run) and each clerk's (scripts/clerk) are made by it.
-- Run by the administrator with the desk database as the default database and the session
-- variables @desk_user, @desk_host and @desk_password set, and @desk_admin: 1 (or unset,
-- as for the desk's own account) for an account that may also change what the
-- administrator's windows keep (buildings, rooms, dictionaries, constants), 0 for a clerk
-- who only reads them. Running it again sets the password and the rights anew (a clerk
-- made administrator, or no longer). The rights go to the account itself, table by table
-- of this database, so that a desk account of another database on the same server
-- reaches none of them.
SET @desk_account = CONCAT(QUOTE(@desk_user), '@', QUOTE(@desk_host));
SET @desk_admin = COALESCE(@desk_admin, 1);

-- The account itself; QUOTE keeps the names and the password literal.
EXECUTE IMMEDIATE CONCAT('CREATE USER IF NOT EXISTS ', @desk_account, ' IDENTIFIED BY ', QUOTE(@desk_password));
EXECUTE IMMEDIATE CONCAT('ALTER USER ', @desk_account, ' IDENTIFIED BY ', QUOTE(@desk_password));

-- Stored procedures do the writing that judges capacity; they run with their definer's rights.
EXECUTE IMMEDIATE CONCAT('GRANT EXECUTE ON * TO ', @desk_account);

-- Plain statements of the windows, table by table.
EXECUTE IMMEDIATE CONCAT('GRANT SELECT ON korpstat TO ', @desk_account);
EXECUTE IMMEDIATE CONCAT('GRANT SELECT ON korpus TO ', @desk_account);
EXECUTE IMMEDIATE CONCAT('GRANT SELECT ON kateg TO ', @desk_account);
EXECUTE IMMEDIATE CONCAT('GRANT SELECT ON tip TO ', @desk_account);
EXECUTE IMMEDIATE CONCAT('GRANT SELECT ON diagnoses TO ', @desk_account);
EXECUTE IMMEDIATE CONCAT('GRANT SELECT ON lpu TO ', @desk_account);
EXECUTE IMMEDIATE CONCAT('GRANT SELECT ON soc TO ', @desk_account);
EXECUTE IMMEDIATE CONCAT('GRANT SELECT ON `const` TO ', @desk_account);
EXECUTE IMMEDIATE CONCAT('GRANT SELECT, INSERT, DELETE ON mylog TO ', @desk_account);
-- The change feed is written by the server's triggers only: the desk reads what changed,
-- not who changed it (that is the journal's, below). An account set up before read every
-- column.
DELIMITER $$
BEGIN NOT ATOMIC
  DECLARE CONTINUE HANDLER FOR 1147 BEGIN END; -- no such grant: nothing to take back
  EXECUTE IMMEDIATE CONCAT('REVOKE SELECT ON change_feed FROM ', @desk_account);
END $$
DELIMITER ;
EXECUTE IMMEDIATE CONCAT('GRANT SELECT (id, at, tbl, op, row_key, nid, old_ckorp, old_ckomn, old_from, old_to, ',
                         'old_nmest, new_ckorp, new_ckomn, new_from, new_to, new_nmest) ON change_feed TO ',
                         @desk_account);
EXECUTE IMMEDIATE CONCAT('GRANT SELECT ON change_feed_purged TO ', @desk_account);
EXECUTE IMMEDIATE CONCAT('GRANT SELECT, UPDATE ON ktobron TO ', @desk_account);
EXECUTE IMMEDIATE CONCAT('GRANT SELECT ON bronir TO ', @desk_account);
EXECUTE IMMEDIATE CONCAT('GRANT SELECT, UPDATE ON ludi TO ', @desk_account);
EXECUTE IMMEDIATE CONCAT('GRANT SELECT ON ludiput TO ', @desk_account);
EXECUTE IMMEDIATE CONCAT('GRANT SELECT ON putevki TO ', @desk_account);
EXECUTE IMMEDIATE CONCAT('GRANT SELECT, DELETE ON priot TO ', @desk_account);
EXECUTE IMMEDIATE CONCAT('GRANT SELECT, DELETE ON zasel TO ', @desk_account);
-- The journal of changes is written by the server's triggers only; each account reads its
-- own rows through the view (every clerk's rows are the administrator's, below).
EXECUTE IMMEDIATE CONCAT('GRANT SELECT ON my_journal TO ', @desk_account);

-- The administrator's windows change these tables for every desk, and the administrator
-- reads every clerk's rows of the journal: granted to an administrator's account, taken
-- from a clerk's, so that the server itself refuses a clerk's change or read whatever
-- client sends it.
DELIMITER $$
BEGIN NOT ATOMIC
  DECLARE CONTINUE HANDLER FOR 1147 BEGIN END; -- a clerk who never read the journal
  FOR r IN (SELECT 'korpstat' AS t, 'INSERT, UPDATE, DELETE' AS p UNION ALL
            SELECT 'korpus', 'INSERT, UPDATE, DELETE' UNION ALL
            SELECT 'diagnoses', 'INSERT, UPDATE, DELETE' UNION ALL
            SELECT 'lpu', 'INSERT, UPDATE, DELETE' UNION ALL
            SELECT 'soc', 'INSERT, UPDATE, DELETE' UNION ALL
            SELECT '`const`', 'UPDATE' UNION ALL
            SELECT 'journal', 'SELECT') DO
    IF @desk_admin THEN
      EXECUTE IMMEDIATE CONCAT('GRANT ', r.p, ' ON ', r.t, ' TO ', @desk_account);
    ELSE
      EXECUTE IMMEDIATE CONCAT('REVOKE ', r.p, ' ON ', r.t, ' FROM ', @desk_account);
    END IF;
  END FOR;
END $$
DELIMITER ;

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
