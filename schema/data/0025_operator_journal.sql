-- Operators made or removed on one workstation reach the operator windows open on
-- the others. The journal's rows of ygzl say only that an employee row changed; the
-- operator window needs to know that a name joined or left the operators (kdl), so
-- those changes leave rows of their own, table 'czy', keyed by the operator's name as
-- the window lists it: 'I' a name that became an operator's, 'D' one that stopped
-- being one (removed, no longer allowed to log in, or renamed: the old name goes and
-- the new one comes). Other changes of the row (permissions, passwords) leave none.
SET TERM ^ ;

CREATE TRIGGER TR_YGZL_CZY_JOURNAL FOR ygzl ACTIVE AFTER INSERT OR UPDATE OR DELETE POSITION 91 AS
BEGIN
  IF (NOT INSERTING) THEN
    IF (old.kdl = 1 AND (DELETING OR new.kdl IS DISTINCT FROM 1 OR new.ygxm IS DISTINCT FROM old.ygxm)) THEN
      EXECUTE PROCEDURE shd_journal_add('czy', old.ygxm, 'D');
  IF (NOT DELETING) THEN
    IF (new.kdl = 1 AND (INSERTING OR old.kdl IS DISTINCT FROM 1 OR new.ygxm IS DISTINCT FROM old.ygxm)) THEN
      EXECUTE PROCEDURE shd_journal_add('czy', new.ygxm, 'I');
END^

SET TERM ; ^

COMMIT;
EXECUTE PROCEDURE shd_grant_operator;
COMMIT;
