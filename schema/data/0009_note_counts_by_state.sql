-- The kept note counts split by the states the list filters on: shsl audited (ysh =
-- 1), wshsl not audited (ysh = 0), jqsl settled (received at least the receivable),
-- shjqsl and wshjqsl settled among the audited and the unaudited; and the number of
-- notes per band of document amount (shdzbje, qj the band's lowest amount; see
-- shdzbje_add), for a page deep in the list of all notes sorted by amount.
ALTER TABLE shdzbjs
  ADD shsl INTEGER DEFAULT 0 NOT NULL,
  ADD wshsl INTEGER DEFAULT 0 NOT NULL,
  ADD jqsl INTEGER DEFAULT 0 NOT NULL,
  ADD shjqsl INTEGER DEFAULT 0 NOT NULL,
  ADD wshjqsl INTEGER DEFAULT 0 NOT NULL;

CREATE TABLE shdzbje (
  qj NUMERIC(18,4) NOT NULL,
  sl INTEGER DEFAULT 0 NOT NULL,
  CONSTRAINT PK_SHDZBJE PRIMARY KEY (qj)
);

-- The counting procedure takes two more arguments: its triggers go and come back
-- around it.
DROP TRIGGER TR_SHDZB_JS_AI;
DROP TRIGGER TR_SHDZB_JS_AD;
DROP TRIGGER TR_SHDZB_JS_AU;
DROP PROCEDURE shdzbjs_add;

SET TERM ^ ;

-- Adds an (a negative) number of notes of one date, serial key and state.
CREATE PROCEDURE shdzbjs_add (adate DATE, alsh VARCHAR(32), aysh SMALLINT, ajq SMALLINT, an INTEGER) AS
  DECLARE ny INTEGER;
  DECLARE sh INTEGER;
  DECLARE wsh INTEGER;
BEGIN
  ny = COALESCE(EXTRACT(YEAR FROM :adate) * 100 + EXTRACT(MONTH FROM :adate), 0);
  sh = IIF(:aysh = 1, :an, 0);
  wsh = IIF(:aysh = 0, :an, 0);
  UPDATE shdzbjs SET sl = sl + :an, shsl = shsl + :sh, wshsl = wshsl + :wsh, jqsl = jqsl + :an * :ajq,
                     shjqsl = shjqsl + :sh * :ajq, wshjqsl = wshjqsl + :wsh * :ajq
  WHERE ny = :ny AND lr = LEFT(:alsh, 8);
  IF (ROW_COUNT = 0) THEN
    INSERT INTO shdzbjs (ny, lr, sl, shsl, wshsl, jqsl, shjqsl, wshjqsl)
    VALUES (:ny, LEFT(:alsh, 8), :an, :sh, :wsh, :an * :ajq, :sh * :ajq, :wsh * :ajq);
END^

-- Adds an (a negative) number of notes of one document amount to its band: the
-- amount's first two significant digits (tenths below 10), rounded down, so 1 234.5
-- is counted at 1 200 and -35.5 at -36. Each band is the range from its amount to
-- the next band's, so the running sum over the bands tells between which amounts
-- the n-th note of the amount sort lies. Notes without an amount, and amounts of ten
-- trillion and more (whose tenths would not fit the arithmetic), are not counted: the
-- list then pages without the bands.
CREATE PROCEDURE shdzbje_add (aje NUMERIC(18,4), an INTEGER) AS
  DECLARE t BIGINT;
  DECLARE st BIGINT = 1;
BEGIN
  IF (aje IS NULL OR ABS(aje) >= 10000000000000) THEN
    EXIT;
  t = FLOOR(aje * 10);
  WHILE (ABS(t) >= st * 100) DO
    st = st * 10;
  t = t - MOD(t, st) - IIF(MOD(t, st) < 0, st, 0);
  UPDATE shdzbje SET sl = sl + :an WHERE qj = CAST(:t AS NUMERIC(18,4)) / 10;
  IF (ROW_COUNT = 0) THEN
    INSERT INTO shdzbje (qj, sl) VALUES (CAST(:t AS NUMERIC(18,4)) / 10, :an);
END^

-- yjq (settled) is written out as the header view has it: these run for every note
-- a statement changes.
CREATE TRIGGER TR_SHDZB_JS_AI FOR shdzb ACTIVE AFTER INSERT POSITION 10 AS
BEGIN
  EXECUTE PROCEDURE shdzbjs_add(new.ywrq, new.lsh, new.ysh,
    IIF(COALESCE(new.yjje, 0) >= COALESCE(new.djje, 0) - COALESCE(new.yhje, 0), 1, 0), 1);
  EXECUTE PROCEDURE shdzbje_add(new.djje, 1);
END^

CREATE TRIGGER TR_SHDZB_JS_AD FOR shdzb ACTIVE AFTER DELETE POSITION 10 AS
BEGIN
  EXECUTE PROCEDURE shdzbjs_add(old.ywrq, old.lsh, old.ysh,
    IIF(COALESCE(old.yjje, 0) >= COALESCE(old.djje, 0) - COALESCE(old.yhje, 0), 1, 0), -1);
  EXECUTE PROCEDURE shdzbje_add(old.djje, -1);
END^

-- An update moves a note between counts only when its month, serial-key day, state
-- or amount changes, so most updates (a payment that leaves it open, a remark) write
-- nothing here. A batch settlement adds its notes to the settled counts in one
-- statement ahead of its update and says so in SHDZBJS_JQ; its notes' change of
-- state is then not counted again, note by note.
CREATE TRIGGER TR_SHDZB_JS_AU FOR shdzb ACTIVE AFTER UPDATE POSITION 10 AS
  DECLARE ojq SMALLINT;
  DECLARE njq SMALLINT;
BEGIN
  ojq = IIF(COALESCE(old.yjje, 0) >= COALESCE(old.djje, 0) - COALESCE(old.yhje, 0), 1, 0);
  njq = IIF(COALESCE(new.yjje, 0) >= COALESCE(new.djje, 0) - COALESCE(new.yhje, 0), 1, 0);
  IF (ojq <> njq AND RDB$GET_CONTEXT('USER_TRANSACTION', 'SHDZBJS_JQ') = '1') THEN
    ojq = njq;
  IF (old.ywrq IS DISTINCT FROM new.ywrq OR LEFT(old.lsh, 8) <> LEFT(new.lsh, 8)
      OR old.ysh IS DISTINCT FROM new.ysh OR ojq <> njq) THEN
  BEGIN
    EXECUTE PROCEDURE shdzbjs_add(old.ywrq, old.lsh, old.ysh, ojq, -1);
    EXECUTE PROCEDURE shdzbjs_add(new.ywrq, new.lsh, new.ysh, njq, 1);
  END
  IF (old.djje IS DISTINCT FROM new.djje) THEN
  BEGIN
    EXECUTE PROCEDURE shdzbje_add(old.djje, -1);
    EXECUTE PROCEDURE shdzbje_add(new.djje, 1);
  END
END^

SET TERM ; ^

-- The notes already there, counted again with their states, and counted per band.
DELETE FROM shdzbjs;

INSERT INTO shdzbjs (ny, lr, sl, shsl, wshsl, jqsl, shjqsl, wshjqsl)
SELECT ny, lr, COUNT(*), SUM(IIF(ysh = 1, 1, 0)), SUM(IIF(ysh = 0, 1, 0)), SUM(jq),
       SUM(IIF(ysh = 1, jq, 0)), SUM(IIF(ysh = 0, jq, 0))
FROM (SELECT COALESCE(EXTRACT(YEAR FROM ywrq) * 100 + EXTRACT(MONTH FROM ywrq), 0) AS ny, LEFT(lsh, 8) AS lr,
             ysh, IIF(COALESCE(yjje, 0) >= COALESCE(djje, 0) - COALESCE(yhje, 0), 1, 0) AS jq
      FROM shdzb) n
GROUP BY ny, lr;

SET TERM ^ ;

EXECUTE BLOCK AS
  DECLARE je NUMERIC(18,4);
  DECLARE n INTEGER;
BEGIN
  FOR SELECT djje, COUNT(*) FROM shdzb GROUP BY djje INTO :je, :n DO
    EXECUTE PROCEDURE shdzbje_add(:je, :n);
END^

SET TERM ; ^
