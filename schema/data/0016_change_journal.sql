-- The change journal of the networked edition: every change of the business tables
-- made over the network leaves one row here, and the event shd_changed tells every
-- workstation once the change is committed; each reads the rows after the last one
-- it has seen. An attachment of the embedded engine (the standalone edition) has no
-- one to tell and writes nothing.
CREATE SEQUENCE gen_shd_journal;

CREATE TABLE shd_journal (
  id       BIGINT NOT NULL,
  tbl      VARCHAR(31) NOT NULL,
  k        VARCHAR(100),
  op       CHAR(1) NOT NULL,
  by_user  VARCHAR(63) DEFAULT CURRENT_USER,
  att      BIGINT DEFAULT CURRENT_CONNECTION,
  sj       TIMESTAMP DEFAULT CURRENT_TIMESTAMP,
  CONSTRAINT PK_SHD_JOURNAL PRIMARY KEY (id),
  CONSTRAINT CK_SHD_JOURNAL_OP CHECK (op IN ('I', 'U', 'D'))
);

SET TERM ^ ;

CREATE PROCEDURE shd_journal_add (atbl VARCHAR(31), akey VARCHAR(100), aop CHAR(1)) AS
BEGIN
  IF (rdb$get_context('SYSTEM', 'NETWORK_PROTOCOL') IS NULL) THEN
    EXIT;
  INSERT INTO shd_journal (id, tbl, k, op) VALUES (NEXT VALUE FOR gen_shd_journal, :atbl, :akey, :aop);
  POST_EVENT 'shd_changed';
END^

CREATE TRIGGER TR_SHDZB_JOURNAL FOR shdzb ACTIVE AFTER INSERT OR UPDATE OR DELETE POSITION 90 AS
BEGIN
  EXECUTE PROCEDURE shd_journal_add('shdzb', COALESCE(new.lsh, old.lsh),
                                    IIF(INSERTING, 'I', IIF(UPDATING, 'U', 'D')));
END^

CREATE TRIGGER TR_SPZL_JOURNAL FOR spzl ACTIVE AFTER INSERT OR UPDATE OR DELETE POSITION 90 AS
BEGIN
  EXECUTE PROCEDURE shd_journal_add('spzl', COALESCE(new.id, old.id), IIF(INSERTING, 'I', IIF(UPDATING, 'U', 'D')));
END^

CREATE TRIGGER TR_WLDWZL_JOURNAL FOR wldwzl ACTIVE AFTER INSERT OR UPDATE OR DELETE POSITION 90 AS
BEGIN
  EXECUTE PROCEDURE shd_journal_add('wldwzl', COALESCE(new.id, old.id), IIF(INSERTING, 'I', IIF(UPDATING, 'U', 'D')));
END^

CREATE TRIGGER TR_YGZL_JOURNAL FOR ygzl ACTIVE AFTER INSERT OR UPDATE OR DELETE POSITION 90 AS
BEGIN
  EXECUTE PROCEDURE shd_journal_add('ygzl', COALESCE(new.id, old.id), IIF(INSERTING, 'I', IIF(UPDATING, 'U', 'D')));
END^

CREATE TRIGGER TR_SPFL_JOURNAL FOR spfl ACTIVE AFTER INSERT OR UPDATE OR DELETE POSITION 90 AS
BEGIN
  EXECUTE PROCEDURE shd_journal_add('spfl', COALESCE(new.lbbh, old.lbbh), IIF(INSERTING, 'I', IIF(UPDATING, 'U', 'D')));
END^

CREATE TRIGGER TR_WLDWFL_JOURNAL FOR wldwfl ACTIVE AFTER INSERT OR UPDATE OR DELETE POSITION 90 AS
BEGIN
  EXECUTE PROCEDURE shd_journal_add('wldwfl', COALESCE(new.lbbh, old.lbbh), IIF(INSERTING, 'I', IIF(UPDATING, 'U', 'D')));
END^

CREATE TRIGGER TR_YGFL_JOURNAL FOR ygfl ACTIVE AFTER INSERT OR UPDATE OR DELETE POSITION 90 AS
BEGIN
  EXECUTE PROCEDURE shd_journal_add('ygfl', COALESCE(new.lbbh, old.lbbh), IIF(INSERTING, 'I', IIF(UPDATING, 'U', 'D')));
END^

SET TERM ; ^
