-- Totals of the valid notes per business day and state, for the statistics views by
-- day, month and year and the statements' totals when no customer or handler is
-- asked for: over years of notes the views by day read a row per note, and the month
-- totals (shdtjkh) a row per month and customer, which grows with many small
-- customers; these read a row per day and state, whatever the number of notes and
-- customers.
--
-- shdtjjs: the same totals per business month, handler and state, for the views by
-- handler without a customer condition: the month totals per customer (shdtjkh) grow
-- with every small customer, these with the handlers alone.
--
-- As shdtjkh (0017_customer_month_totals.sql): a note's contribution is its row in
-- shdtjdj alone, a trigger there writes change rows only (hb = 0), so writers on
-- several workstations never update one row; shdtjrq_hb_pian and shdtjjs_hb_pian fold
-- them into one total row per key (hb = 1) in slices, and a read sums both kinds. ds counts notes,
-- hs their lines; yjq is settled, as the header view has it.
CREATE TABLE shdtjrq (
  rq   DATE NOT NULL,
  ysh  SMALLINT,
  yjq  SMALLINT NOT NULL,
  ds   INTEGER NOT NULL,
  hs   INTEGER NOT NULL,
  sl   NUMERIC(18,4) NOT NULL,
  je   NUMERIC(18,4) NOT NULL,
  djje NUMERIC(18,4) NOT NULL,
  yhje NUMERIC(18,4) NOT NULL,
  yjje NUMERIC(18,4) NOT NULL,
  yf   NUMERIC(18,4) NOT NULL,
  hb   SMALLINT DEFAULT 0 NOT NULL
);
-- The fold's lookup ends in hb, so it finds the one total row of a key and not its
-- change rows still waiting; the views walk it in day order.
CREATE INDEX IX_SHDTJRQ_RQ ON shdtjrq (rq, ysh, yjq, hb);
CREATE INDEX IX_SHDTJRQ_HB ON shdtjrq (hb);

-- The day totals under the names the statistics conditions use; every row is of
-- valid notes.
CREATE VIEW shdtjrqst (ywrq, yx, ysh, yjq, ds, hs, sl, je, djje, yhje, bdys, yjje, yjye, yf) AS
SELECT t.rq, CAST(1 AS SMALLINT), t.ysh, t.yjq, t.ds, t.hs, t.sl, t.je, t.djje, t.yhje, t.djje - t.yhje, t.yjje,
       t.djje - t.yhje - t.yjje, t.yf
FROM shdtjrq t;

CREATE TABLE shdtjjs (
  ny   DATE NOT NULL,
  jsr  VARCHAR(50),
  ysh  SMALLINT,
  yjq  SMALLINT NOT NULL,
  ds   INTEGER NOT NULL,
  hs   INTEGER NOT NULL,
  sl   NUMERIC(18,4) NOT NULL,
  je   NUMERIC(18,4) NOT NULL,
  djje NUMERIC(18,4) NOT NULL,
  yhje NUMERIC(18,4) NOT NULL,
  yjje NUMERIC(18,4) NOT NULL,
  yf   NUMERIC(18,4) NOT NULL,
  hb   SMALLINT DEFAULT 0 NOT NULL
);
CREATE INDEX IX_SHDTJJS_NY ON shdtjjs (ny, jsr, ysh, yjq, hb);
CREATE INDEX IX_SHDTJJS_HB ON shdtjjs (hb);

-- The handler month totals under the names of the conditions (ywrq the month's
-- first day).
CREATE VIEW shdtjjsst (ywrq, yx, jsr, ysh, yjq, ds, hs, sl, je, djje, yhje, bdys, yjje, yjye, yf, JSRLBBH) AS
SELECT t.ny, CAST(1 AS SMALLINT), t.jsr, t.ysh, t.yjq, t.ds, t.hs, t.sl, t.je, t.djje, t.yhje, t.djje - t.yhje,
       t.yjje, t.djje - t.yhje - t.yjje, t.yf, (SELECT y.lbbh FROM ygzl y WHERE y.ygxm = t.jsr)
FROM shdtjjs t;

-- The views by product and by customer read their groups in order a batch at a
-- time: the walk of these indexes stops after the batch's groups.
CREATE INDEX IX_SHDTJSP_SP ON shdtjsp (spmc, xhgg);
CREATE INDEX IX_SHDTJKH_WLDW ON shdtjkh (wldw);

-- The notes already there, from their rows in shdtjdj, folded.
INSERT INTO shdtjrq (rq, ysh, yjq, ds, hs, sl, je, djje, yhje, yjje, yf, hb)
SELECT ywrq, ysh, yjq, COUNT(*), SUM(hs), SUM(sl), SUM(je), SUM(djje), SUM(yhje), SUM(yjje), SUM(yf), 1
FROM (SELECT ywrq, ysh, IIF(COALESCE(yjje, 0) >= COALESCE(djje, 0) - COALESCE(yhje, 0), 1, 0) AS yjq, hs, sl, je,
             COALESCE(djje, 0) AS djje, COALESCE(yhje, 0) AS yhje, COALESCE(yjje, 0) AS yjje, COALESCE(yf, 0) AS yf
      FROM shdtjdj WHERE yx = 1 AND ywrq IS NOT NULL) n
GROUP BY ywrq, ysh, yjq;

INSERT INTO shdtjjs (ny, jsr, ysh, yjq, ds, hs, sl, je, djje, yhje, yjje, yf, hb)
SELECT ny, jsr, ysh, yjq, SUM(ds), SUM(hs), SUM(sl), SUM(je), SUM(djje), SUM(yhje), SUM(yjje), SUM(yf), 1
FROM shdtjkh GROUP BY ny, jsr, ysh, yjq;

INSERT INTO shd_tongji_dx (mc) VALUES ('SHDTJJS');
INSERT INTO shd_tongji_dx (mc) VALUES ('SHDTJJSST');
INSERT INTO shd_tongji_dx (mc) VALUES ('SHDTJRQ');
INSERT INTO shd_tongji_dx (mc) VALUES ('SHDTJRQST');

SET TERM ^ ;

-- A change row: a note (an = 1) added to or (an = -1) taken from the totals of its
-- day and state, or (an = 0) the change of its amounts.
CREATE PROCEDURE shdtjrq_add (adate DATE, aysh SMALLINT, ayjq SMALLINT, an INTEGER, ahs INTEGER,
                              asl NUMERIC(18,4), aje NUMERIC(18,4), adjje NUMERIC(18,4), ayhje NUMERIC(18,4),
                              ayjje NUMERIC(18,4), ayf NUMERIC(18,4)) AS
BEGIN
  IF (adate IS NOT NULL) THEN
    INSERT INTO shdtjrq (rq, ysh, yjq, ds, hs, sl, je, djje, yhje, yjje, yf, hb)
    VALUES (:adate, :aysh, :ayjq, :an, :ahs, :asl, :aje, :adjje, :ayhje, :ayjje, :ayf, 0);
END^

-- A note's row moves its note: out of its old day and state and into its new ones,
-- or, while they stay, one change row with the difference. A voided note counts
-- nowhere.
CREATE TRIGGER TR_SHDTJDJ_RQ FOR shdtjdj ACTIVE AFTER INSERT OR UPDATE OR DELETE POSITION 1 AS
  DECLARE ojq SMALLINT;
  DECLARE njq SMALLINT;
BEGIN
  ojq = IIF(COALESCE(old.yjje, 0) >= COALESCE(old.djje, 0) - COALESCE(old.yhje, 0), 1, 0);
  njq = IIF(COALESCE(new.yjje, 0) >= COALESCE(new.djje, 0) - COALESCE(new.yhje, 0), 1, 0);
  IF (UPDATING AND old.yx = 1 AND new.yx = 1 AND ojq = njq AND old.ywrq IS NOT DISTINCT FROM new.ywrq
      AND old.ysh IS NOT DISTINCT FROM new.ysh) THEN
  BEGIN
    IF (old.hs <> new.hs OR old.sl <> new.sl OR old.je <> new.je
        OR COALESCE(old.djje, 0) <> COALESCE(new.djje, 0) OR COALESCE(old.yhje, 0) <> COALESCE(new.yhje, 0)
        OR COALESCE(old.yjje, 0) <> COALESCE(new.yjje, 0) OR COALESCE(old.yf, 0) <> COALESCE(new.yf, 0)) THEN
      EXECUTE PROCEDURE shdtjrq_add(new.ywrq, new.ysh, njq, 0, new.hs - old.hs, new.sl - old.sl, new.je - old.je,
        COALESCE(new.djje, 0) - COALESCE(old.djje, 0), COALESCE(new.yhje, 0) - COALESCE(old.yhje, 0),
        COALESCE(new.yjje, 0) - COALESCE(old.yjje, 0), COALESCE(new.yf, 0) - COALESCE(old.yf, 0));
    EXIT;
  END
  IF (NOT INSERTING AND old.yx = 1) THEN
    EXECUTE PROCEDURE shdtjrq_add(old.ywrq, old.ysh, ojq, -1, -old.hs, -old.sl, -old.je, -COALESCE(old.djje, 0),
      -COALESCE(old.yhje, 0), -COALESCE(old.yjje, 0), -COALESCE(old.yf, 0));
  IF (NOT DELETING AND new.yx = 1) THEN
    EXECUTE PROCEDURE shdtjrq_add(new.ywrq, new.ysh, njq, 1, new.hs, new.sl, new.je, COALESCE(new.djje, 0),
      COALESCE(new.yhje, 0), COALESCE(new.yjje, 0), COALESCE(new.yf, 0));
END^

-- A change row of the handler month totals, as shdtjkh_add.
CREATE PROCEDURE shdtjjs_add (adate DATE, ajsr VARCHAR(50), aysh SMALLINT, ayjq SMALLINT, an INTEGER, ahs INTEGER,
                              asl NUMERIC(18,4), aje NUMERIC(18,4), adjje NUMERIC(18,4), ayhje NUMERIC(18,4),
                              ayjje NUMERIC(18,4), ayf NUMERIC(18,4)) AS
BEGIN
  IF (adate IS NOT NULL) THEN
    INSERT INTO shdtjjs (ny, jsr, ysh, yjq, ds, hs, sl, je, djje, yhje, yjje, yf, hb)
    VALUES (DATEADD(1 - EXTRACT(DAY FROM :adate) DAY TO :adate), :ajsr, :aysh, :ayjq, :an, :ahs, :asl, :aje,
            :adjje, :ayhje, :ayjje, :ayf, 0);
END^

-- A note's row moves its note in the handler month totals as TR_SHDTJDJ_KH does in
-- the customer month totals.
CREATE TRIGGER TR_SHDTJDJ_JS FOR shdtjdj ACTIVE AFTER INSERT OR UPDATE OR DELETE POSITION 2 AS
  DECLARE ojq SMALLINT;
  DECLARE njq SMALLINT;
BEGIN
  ojq = IIF(COALESCE(old.yjje, 0) >= COALESCE(old.djje, 0) - COALESCE(old.yhje, 0), 1, 0);
  njq = IIF(COALESCE(new.yjje, 0) >= COALESCE(new.djje, 0) - COALESCE(new.yhje, 0), 1, 0);
  IF (UPDATING AND old.yx = 1 AND new.yx = 1 AND ojq = njq
      AND DATEADD(1 - EXTRACT(DAY FROM old.ywrq) DAY TO old.ywrq)
          IS NOT DISTINCT FROM DATEADD(1 - EXTRACT(DAY FROM new.ywrq) DAY TO new.ywrq)
      AND old.jsr IS NOT DISTINCT FROM new.jsr AND old.ysh IS NOT DISTINCT FROM new.ysh) THEN
  BEGIN
    IF (old.hs <> new.hs OR old.sl <> new.sl OR old.je <> new.je
        OR COALESCE(old.djje, 0) <> COALESCE(new.djje, 0) OR COALESCE(old.yhje, 0) <> COALESCE(new.yhje, 0)
        OR COALESCE(old.yjje, 0) <> COALESCE(new.yjje, 0) OR COALESCE(old.yf, 0) <> COALESCE(new.yf, 0)) THEN
      EXECUTE PROCEDURE shdtjjs_add(new.ywrq, new.jsr, new.ysh, njq, 0, new.hs - old.hs, new.sl - old.sl,
        new.je - old.je, COALESCE(new.djje, 0) - COALESCE(old.djje, 0), COALESCE(new.yhje, 0) - COALESCE(old.yhje, 0),
        COALESCE(new.yjje, 0) - COALESCE(old.yjje, 0), COALESCE(new.yf, 0) - COALESCE(old.yf, 0));
    EXIT;
  END
  IF (NOT INSERTING AND old.yx = 1) THEN
    EXECUTE PROCEDURE shdtjjs_add(old.ywrq, old.jsr, old.ysh, ojq, -1, -old.hs, -old.sl, -old.je,
      -COALESCE(old.djje, 0), -COALESCE(old.yhje, 0), -COALESCE(old.yjje, 0), -COALESCE(old.yf, 0));
  IF (NOT DELETING AND new.yx = 1) THEN
    EXECUTE PROCEDURE shdtjjs_add(new.ywrq, new.jsr, new.ysh, njq, 1, new.hs, new.sl, new.je, COALESCE(new.djje, 0),
      COALESCE(new.yhje, 0), COALESCE(new.yjje, 0), COALESCE(new.yf, 0));
END^

-- Slices as shdtjkh_hb_pian: at most n change rows for at most ms milliseconds, each
-- deleted through the cursor and added to the one total row of its key; a total row
-- that totals nothing goes (only when every column is 0: change rows come in no
-- particular order); ROWS 1 so that a change counts once should two folds ever have
-- made two total rows of a key.
CREATE PROCEDURE shdtjrq_hb_pian (n INTEGER, ms INTEGER) RETURNS (folded INTEGER, more SMALLINT) AS
  DECLARE t0 TIMESTAMP;
  DECLARE rq DATE;
  DECLARE sh SMALLINT;
  DECLARE jq SMALLINT;
  DECLARE d INTEGER;
  DECLARE h INTEGER;
  DECLARE s NUMERIC(18,4);
  DECLARE j NUMERIC(18,4);
  DECLARE dj NUMERIC(18,4);
  DECLARE yh NUMERIC(18,4);
  DECLARE yj NUMERIC(18,4);
  DECLARE f NUMERIC(18,4);
  DECLARE left_all NUMERIC(18,4);
BEGIN
  folded = 0;
  more = 0;
  t0 = CAST('NOW' AS TIMESTAMP);
  FOR SELECT rq, ysh, yjq, ds, hs, sl, je, djje, yhje, yjje, yf FROM shdtjrq WHERE hb = 0
      PLAN (SHDTJRQ ORDER IX_SHDTJRQ_HB) ORDER BY hb
      INTO :rq, :sh, :jq, :d, :h, :s, :j, :dj, :yh, :yj, :f AS CURSOR c
  DO BEGIN
    IF ((n IS NOT NULL AND folded >= n)
        OR (ms IS NOT NULL AND folded > 0 AND DATEDIFF(MILLISECOND FROM t0 TO CAST('NOW' AS TIMESTAMP)) >= ms)) THEN
    BEGIN
      more = 1;
      LEAVE;
    END
    DELETE FROM shdtjrq WHERE CURRENT OF c;
    left_all = NULL;
    UPDATE shdtjrq SET ds = ds + :d, hs = hs + :h, sl = sl + :s, je = je + :j, djje = djje + :dj,
                       yhje = yhje + :yh, yjje = yjje + :yj, yf = yf + :f
    WHERE rq = :rq AND ysh IS NOT DISTINCT FROM :sh AND yjq = :jq AND hb = 1
    PLAN (SHDTJRQ INDEX (IX_SHDTJRQ_RQ))
    ROWS 1
    RETURNING ABS(ds) + ABS(hs) + ABS(sl) + ABS(je) + ABS(djje) + ABS(yhje) + ABS(yjje) + ABS(yf) INTO :left_all;
    IF (ROW_COUNT = 0) THEN
      INSERT INTO shdtjrq (rq, ysh, yjq, ds, hs, sl, je, djje, yhje, yjje, yf, hb)
      VALUES (:rq, :sh, :jq, :d, :h, :s, :j, :dj, :yh, :yj, :f, 1);
    ELSE IF (left_all = 0) THEN
      DELETE FROM shdtjrq
      WHERE rq = :rq AND ysh IS NOT DISTINCT FROM :sh AND yjq = :jq AND hb = 1 AND ds = 0 AND hs = 0 AND sl = 0
        AND je = 0 AND djje = 0 AND yhje = 0 AND yjje = 0 AND yf = 0
      PLAN (SHDTJRQ INDEX (IX_SHDTJRQ_RQ));
    folded = folded + 1;
  END
END^

-- The handler month totals' slices, as shdtjrq_hb_pian.
CREATE PROCEDURE shdtjjs_hb_pian (n INTEGER, ms INTEGER) RETURNS (folded INTEGER, more SMALLINT) AS
  DECLARE t0 TIMESTAMP;
  DECLARE ny DATE;
  DECLARE r VARCHAR(50);
  DECLARE sh SMALLINT;
  DECLARE jq SMALLINT;
  DECLARE d INTEGER;
  DECLARE h INTEGER;
  DECLARE s NUMERIC(18,4);
  DECLARE j NUMERIC(18,4);
  DECLARE dj NUMERIC(18,4);
  DECLARE yh NUMERIC(18,4);
  DECLARE yj NUMERIC(18,4);
  DECLARE f NUMERIC(18,4);
  DECLARE left_all NUMERIC(18,4);
BEGIN
  folded = 0;
  more = 0;
  t0 = CAST('NOW' AS TIMESTAMP);
  FOR SELECT ny, jsr, ysh, yjq, ds, hs, sl, je, djje, yhje, yjje, yf FROM shdtjjs WHERE hb = 0
      PLAN (SHDTJJS ORDER IX_SHDTJJS_HB) ORDER BY hb
      INTO :ny, :r, :sh, :jq, :d, :h, :s, :j, :dj, :yh, :yj, :f AS CURSOR c
  DO BEGIN
    IF ((n IS NOT NULL AND folded >= n)
        OR (ms IS NOT NULL AND folded > 0 AND DATEDIFF(MILLISECOND FROM t0 TO CAST('NOW' AS TIMESTAMP)) >= ms)) THEN
    BEGIN
      more = 1;
      LEAVE;
    END
    DELETE FROM shdtjjs WHERE CURRENT OF c;
    left_all = NULL;
    UPDATE shdtjjs SET ds = ds + :d, hs = hs + :h, sl = sl + :s, je = je + :j, djje = djje + :dj,
                       yhje = yhje + :yh, yjje = yjje + :yj, yf = yf + :f
    WHERE ny = :ny AND jsr IS NOT DISTINCT FROM :r AND ysh IS NOT DISTINCT FROM :sh AND yjq = :jq AND hb = 1
    PLAN (SHDTJJS INDEX (IX_SHDTJJS_NY))
    ROWS 1
    RETURNING ABS(ds) + ABS(hs) + ABS(sl) + ABS(je) + ABS(djje) + ABS(yhje) + ABS(yjje) + ABS(yf) INTO :left_all;
    IF (ROW_COUNT = 0) THEN
      INSERT INTO shdtjjs (ny, jsr, ysh, yjq, ds, hs, sl, je, djje, yhje, yjje, yf, hb)
      VALUES (:ny, :r, :sh, :jq, :d, :h, :s, :j, :dj, :yh, :yj, :f, 1);
    ELSE IF (left_all = 0) THEN
      DELETE FROM shdtjjs
      WHERE ny = :ny AND jsr IS NOT DISTINCT FROM :r AND ysh IS NOT DISTINCT FROM :sh AND yjq = :jq AND hb = 1
        AND ds = 0 AND hs = 0 AND sl = 0 AND je = 0 AND djje = 0 AND yhje = 0 AND yjje = 0 AND yf = 0
      PLAN (SHDTJJS INDEX (IX_SHDTJJS_NY));
    folded = folded + 1;
  END
END^

SET TERM ; ^

-- (a transaction begun before the objects were made would not see them)
COMMIT;
EXECUTE PROCEDURE shd_grant_operator;
COMMIT;
