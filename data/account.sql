-- The desk's own database account: only what the program uses. Run by the administrator
-- with the desk database as the default database and the session variables @desk_user,
-- @desk_host and @desk_password set. Running it again changes nothing.
CREATE ROLE IF NOT EXISTS stevara_desk;

-- Stored procedures do the writing that judges capacity; they run with their definer's rights.
GRANT EXECUTE ON * TO stevara_desk;

-- Plain statements of the windows, table by table.
GRANT SELECT, INSERT, UPDATE, DELETE ON korpstat TO stevara_desk;
GRANT SELECT, INSERT, UPDATE, DELETE ON korpus TO stevara_desk;
GRANT SELECT ON kateg TO stevara_desk;
GRANT SELECT ON tip TO stevara_desk;
GRANT SELECT, INSERT, UPDATE, DELETE ON diagnoses TO stevara_desk;
GRANT SELECT, INSERT, UPDATE, DELETE ON lpu TO stevara_desk;
GRANT SELECT, INSERT, UPDATE, DELETE ON soc TO stevara_desk;
GRANT SELECT, UPDATE ON `const` TO stevara_desk;
GRANT SELECT, INSERT, DELETE ON mylog TO stevara_desk;
GRANT SELECT, UPDATE ON ktobron TO stevara_desk;
GRANT SELECT ON bronir TO stevara_desk;
GRANT SELECT, UPDATE ON ludi TO stevara_desk;
GRANT SELECT ON ludiput TO stevara_desk;
GRANT SELECT ON putevki TO stevara_desk;
GRANT SELECT, DELETE ON priot TO stevara_desk;
GRANT SELECT, DELETE ON zasel TO stevara_desk;

-- The account itself; QUOTE keeps the names and the password literal.
EXECUTE IMMEDIATE CONCAT('CREATE USER IF NOT EXISTS ', QUOTE(@desk_user), '@', QUOTE(@desk_host),
                         ' IDENTIFIED BY ', QUOTE(@desk_password));
EXECUTE IMMEDIATE CONCAT('GRANT stevara_desk TO ', QUOTE(@desk_user), '@', QUOTE(@desk_host));
EXECUTE IMMEDIATE CONCAT('SET DEFAULT ROLE stevara_desk FOR ', QUOTE(@desk_user), '@', QUOTE(@desk_host));
