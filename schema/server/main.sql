-- On a server only (scripts/server-setup.sh, after the schema steps): the
-- standalone edition has no guest.
--
-- The networked edition's guest (SHDGL_GUEST, whose password is public) lists the
-- account sets before anyone logs in: names and folders through this view, and
-- nothing else of this database (not the management password of ztglmm).
CREATE OR ALTER VIEW ztlb_public (ztm, ztdir, bz, jlrq) AS
  SELECT ztm, ztdir, bz, jlrq FROM ztlb;

GRANT SELECT ON ztlb_public TO USER SHDGL_GUEST;

-- Every attachment may read which schema version the database has.
GRANT SELECT ON sjkbb TO PUBLIC;
