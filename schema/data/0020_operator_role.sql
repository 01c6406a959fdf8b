-- The networked edition: what an operator's database user may touch.
--
-- Every operator user is granted the role SHDGL_OPERATOR and logs in with it: the
-- table privileges an operator with every permission needs; the triggers of the
-- permission text (shd_qx) refuse the rest. What a trigger cannot refuse, reading,
-- is left out of the role: the kept totals and the statistics views are granted
-- to an operator's own user while their permission text holds "生成对账单" or
-- "销售情况统计", and the changes of the print templates are refused by a trigger
-- here and by grants in dymb.mdb. Operator management keeps those grants with the
-- permission text.
CREATE ROLE shdgl_operator;

-- The objects only "生成对账单" and "销售情况统计" read.
CREATE TABLE shd_tongji_dx (
  mc  VARCHAR(31) NOT NULL,
  CONSTRAINT PK_SHD_TONGJI_DX PRIMARY KEY (mc)
);
INSERT INTO shd_tongji_dx (mc) VALUES ('SHDTJDJ');
INSERT INTO shd_tongji_dx (mc) VALUES ('SHDTJSP');
INSERT INTO shd_tongji_dx (mc) VALUES ('SHDMXTJ');
INSERT INTO shd_tongji_dx (mc) VALUES ('SHDMXHZ');
INSERT INTO shd_tongji_dx (mc) VALUES ('SHDTJSPST');
INSERT INTO shd_tongji_dx (mc) VALUES ('SHDTJKH');
INSERT INTO shd_tongji_dx (mc) VALUES ('SHDTJKHST');

SET TERM ^ ;

-- Grants every trigger, procedure, function and view what it reaches (the engine
-- checks a module's own privileges beside its caller's, and an operator's user
-- holds few), and the role every table and view but the statistics ones, the
-- procedures the program calls and the permission function. Run by the
-- administrator (the schema steps) after objects are added: a step that adds a
-- table or a procedure ends with EXECUTE PROCEDURE shd_grant_operator.
CREATE PROCEDURE shd_grant_operator AS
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
        AND r.rdb$relation_name NOT IN ('SJKBB', 'SHD_TONGJI_DX')
        AND NOT EXISTS (SELECT 1 FROM shd_tongji_dx t WHERE t.mc = trim(r.rdb$relation_name))
      INTO :obj DO
    EXECUTE STATEMENT 'grant all on "' || obj || '" to role shdgl_operator';
  FOR SELECT trim(rdb$procedure_name) FROM rdb$procedures WHERE rdb$procedure_name IN
        ('FUN_WLDWXQ', 'FUN_YGXXXQ', 'FUN_SPXQ', 'SHDTJSP_HB', 'SHDTJSP_HB_PIAN')
      INTO :obj DO
    EXECUTE STATEMENT 'grant execute on procedure "' || obj || '" to role shdgl_operator';
  EXECUTE STATEMENT 'grant execute on function shd_qx to role shdgl_operator';
END^

-- The account set's master copy of the print templates (39).
CREATE TRIGGER TR_DYMB_QX_BIUD FOR dymb ACTIVE BEFORE INSERT OR UPDATE OR DELETE POSITION 0 AS
BEGIN
  IF (NOT shd_qx(39)) THEN EXCEPTION shd_no_permission '没有权限：打印模板管理';
END^

SET TERM ; ^

-- The schema version, and the statistics objects' names, for everyone.
GRANT SELECT ON sjkbb TO PUBLIC;
GRANT SELECT ON shd_tongji_dx TO PUBLIC;

-- (a transaction begun before the role was made would not see it)
COMMIT;
EXECUTE PROCEDURE shd_grant_operator;
COMMIT;
