-- The desk accounts of this database, as data/account.sql makes them: each account with
-- rights on its tables, "administrator" when it may change everything the administrator's
-- windows keep, "clerk" otherwise. Run by the administrator with the desk database as the
-- default database.
SELECT User AS account, Host AS host,
       IF(SUM(Table_name IN ('korpstat', 'korpus', 'diagnoses', 'lpu', 'soc')
              AND FIND_IN_SET('Insert', Table_priv) AND FIND_IN_SET('Update', Table_priv)
              AND FIND_IN_SET('Delete', Table_priv))
          + SUM(Table_name = 'const' AND FIND_IN_SET('Update', Table_priv)) = 6,
          'administrator', 'clerk') AS rights
FROM mysql.tables_priv
WHERE Db = DATABASE()
GROUP BY User, Host
ORDER BY User, Host;
