-- On a server only (scripts/server-setup.sh, after the schema steps): the
-- standalone edition has no guest.
--
-- The program makes each account set's data.mdb in the server's folder under a name
-- that changes with each restore ("<ztdir>.<n>.mdb", ZtFuWuQi.h): the list names it,
-- and a restore points the row at the new file only once it is complete. Empty for an
-- account set set up in a folder of its own (<folder>/<ztdir>/data.mdb).
ALTER TABLE ztlb ADD sjk VARCHAR(80);

-- The networked edition's guest (SHDGL_GUEST, whose password is public) lists the
-- account sets before anyone logs in: names, folders and files through this view, and
-- nothing else of this database (not the management password of ztglmm).
CREATE OR ALTER VIEW ztlb_public (ztm, ztdir, bz, jlrq, sjk) AS
  SELECT ztm, ztdir, bz, jlrq, sjk FROM ztlb;

GRANT SELECT ON ztlb_public TO USER SHDGL_GUEST;

-- Every attachment may read which schema version the database has.
GRANT SELECT ON sjkbb TO PUBLIC;

-- An account set added on one workstation reaches every open chooser (1128): the
-- event goes out when the row is committed.
SET TERM ^ ;
CREATE TRIGGER tr_ztlb_added FOR ztlb ACTIVE AFTER INSERT POSITION 0 AS
BEGIN
  POST_EVENT 'shd_ztlb_added';
END^
SET TERM ; ^
