-- The change journal keeps a week. A workstation reads every row within moments of
-- its commit, so a row a week old has been read by every workstation that was
-- connected; the upkeep removes such rows in short slices (shd_journal_trim). The
-- newest id removed is kept in shd_journal_cut: a workstation that comes back after
-- a longer absence sees that rows it never read are gone and reads its windows again.
-- The settings (xtsz) join the journal, so a change reaches every workstation's lists.
--
-- Operators read the journal and write it only through the writers' triggers; the
-- trim is theirs only through the procedure.
CREATE TABLE shd_journal_cut (
  k   SMALLINT NOT NULL,
  id  BIGINT NOT NULL,
  CONSTRAINT PK_SHD_JOURNAL_CUT PRIMARY KEY (k)
);
INSERT INTO shd_journal_cut (k, id) VALUES (1, 0);

SET TERM ^ ;

-- Removes up to n rows older than a week, oldest first; returns how many.
CREATE PROCEDURE shd_journal_trim (n INTEGER) RETURNS (removed INTEGER) AS
  DECLARE jid BIGINT;
  DECLARE last_id BIGINT = 0;
BEGIN
  removed = 0;
  FOR SELECT FIRST (:n) id FROM shd_journal WHERE sj < DATEADD(-7 DAY TO CURRENT_TIMESTAMP) ORDER BY id
      INTO :jid DO
  BEGIN
    DELETE FROM shd_journal WHERE id = :jid;
    removed = removed + 1;
    last_id = jid;
  END
  IF (removed > 0) THEN
    UPDATE shd_journal_cut SET id = MAXVALUE(id, :last_id) WHERE k = 1;
  SUSPEND;
END^

CREATE TRIGGER TR_XTSZ_JOURNAL FOR xtsz ACTIVE AFTER INSERT OR UPDATE OR DELETE POSITION 90 AS
BEGIN
  EXECUTE PROCEDURE shd_journal_add('xtsz', '', IIF(INSERTING, 'I', IIF(UPDATING, 'U', 'D')));
END^

-- As before, but the role holds only select on the journal and its cut, and the trim.
CREATE OR ALTER PROCEDURE shd_grant_operator AS
  DECLARE obj VARCHAR(63);
  DECLARE what VARCHAR(40);
  DECLARE mdl VARCHAR(63);
  DECLARE kind VARCHAR(20);
BEGIN
  FOR SELECT trim(rdb$relation_name), 'all on ' FROM rdb$relations WHERE COALESCE(rdb$system_flag, 0) = 0
      UNION ALL SELECT trim(rdb$procedure_name), 'execute on procedure ' FROM rdb$procedures
        WHERE COALESCE(rdb$system_flag, 0) = 0 AND rdb$package_name IS NULL
      UNION ALL SELECT trim(rdb$function_name), 'execute on function ' FROM rdb$functions
        WHERE COALESCE(rdb$system_flag, 0) = 0 AND rdb$package_name IS NULL
      UNION ALL SELECT trim(rdb$generator_name), 'usage on sequence ' FROM rdb$generators
        WHERE COALESCE(rdb$system_flag, 0) = 0
      UNION ALL SELECT trim(rdb$exception_name), 'usage on exception ' FROM rdb$exceptions
        WHERE COALESCE(rdb$system_flag, 0) = 0
    INTO :obj, :what DO
  BEGIN
    FOR SELECT trim(rdb$trigger_name), 'trigger ' FROM rdb$triggers
          WHERE COALESCE(rdb$system_flag, 0) = 0 AND rdb$relation_name IS NOT NULL
        UNION ALL SELECT trim(rdb$procedure_name), 'procedure ' FROM rdb$procedures
          WHERE COALESCE(rdb$system_flag, 0) = 0 AND rdb$package_name IS NULL
        UNION ALL SELECT trim(rdb$function_name), 'function ' FROM rdb$functions
          WHERE COALESCE(rdb$system_flag, 0) = 0 AND rdb$package_name IS NULL
        UNION ALL SELECT trim(rdb$relation_name), 'view ' FROM rdb$relations
          WHERE COALESCE(rdb$system_flag, 0) = 0 AND rdb$view_blr IS NOT NULL
      INTO :mdl, :kind DO
      IF (NOT (kind = 'view ' AND what <> 'all on ')) THEN
        EXECUTE STATEMENT 'grant ' || what || '"' || obj || '" to ' || kind || '"' || mdl || '"';
  END
  FOR SELECT trim(rdb$relation_name) FROM rdb$relations r WHERE COALESCE(rdb$system_flag, 0) = 0
        AND r.rdb$relation_name NOT IN ('SJKBB', 'SHD_TONGJI_DX', 'SHD_JOURNAL', 'SHD_JOURNAL_CUT')
        AND NOT EXISTS (SELECT 1 FROM shd_tongji_dx t WHERE t.mc = trim(r.rdb$relation_name))
      INTO :obj DO
    EXECUTE STATEMENT 'grant all on "' || obj || '" to role shdgl_operator';
  EXECUTE STATEMENT 'grant select on shd_journal to role shdgl_operator';
  EXECUTE STATEMENT 'grant select on shd_journal_cut to role shdgl_operator';
  -- every fold of kept totals (..._HB_PIAN), whichever later steps add, is the upkeep's
  FOR SELECT trim(rdb$procedure_name) FROM rdb$procedures WHERE rdb$procedure_name IN
        ('FUN_WLDWXQ', 'FUN_YGXXXQ', 'FUN_SPXQ', 'SHDTJSP_HB', 'SHD_JOURNAL_TRIM')
        OR trim(rdb$procedure_name) LIKE '%\_HB\_PIAN' ESCAPE '\'
      INTO :obj DO
    EXECUTE STATEMENT 'grant execute on procedure "' || obj || '" to role shdgl_operator';
  EXECUTE STATEMENT 'grant execute on function shd_qx to role shdgl_operator';
END^

SET TERM ; ^

REVOKE ALL ON shd_journal FROM ROLE shdgl_operator;
COMMIT;
EXECUTE PROCEDURE shd_grant_operator;
COMMIT;
