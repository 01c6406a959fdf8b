-- Totals of the valid notes per business month, customer, handler and state, for the
-- statistics views by customer, handler, month and year: over years of notes those
-- read a row per note (shdtjdj or shdzb); these read a row per month and customer.
--
-- shdtjdj, the note's own row, also keeps the note's audit state and amounts, so a
-- note's contribution to the month totals is its row alone: a trigger on shdtjdj
-- moves it. Only the note's own saves write its row.
--
-- shdtjkh: like shdtjsp, a save only ever inserts change rows (hb = 0), so writers
-- on several workstations never update one row; shdtjkh_hb_pian folds them into one
-- total row per key (hb = 1) in slices, and a read sums both kinds, so the totals are
-- exact whether or not the fold has run. ds counts notes, hs their lines; yjq is
-- settled (received at least the receivable), as the header view has it.
ALTER TABLE shdtjdj
  ADD ysh SMALLINT,
  ADD djje NUMERIC(18,4),
  ADD yhje NUMERIC(18,4),
  ADD yjje NUMERIC(18,4),
  ADD yf NUMERIC(18,4);

CREATE TABLE shdtjkh (
  ny   DATE NOT NULL,
  wldw VARCHAR(100),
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
-- The fold's lookup ends in hb, so it finds the one total row of a key and not its
-- change rows still waiting (as IX_SHDTJSP_NY).
CREATE INDEX IX_SHDTJKH_NY ON shdtjkh (ny, wldw, jsr, ysh, yjq, hb);
CREATE INDEX IX_SHDTJKH_HB ON shdtjkh (hb);

-- The month totals under the names the statistics conditions use: ywrq is the
-- month's first day, every row is of valid notes.
CREATE VIEW shdtjkhst (ywrq, yx, wldw, jsr, ysh, yjq, ds, hs, sl, je, djje, yhje, bdys, yjje, yjye, yf,
                       WLDWLBBH, JSRLBBH) AS
SELECT t.ny, CAST(1 AS SMALLINT), t.wldw, t.jsr, t.ysh, t.yjq, t.ds, t.hs, t.sl, t.je, t.djje, t.yhje,
       t.djje - t.yhje, t.yjje, t.djje - t.yhje - t.yjje, t.yf,
       (SELECT w.lbbh FROM wldwzl w WHERE w.dwmc = t.wldw),
       (SELECT y.lbbh FROM ygzl y WHERE y.ygxm = t.jsr)
FROM shdtjkh t;

-- The notes already there.
MERGE INTO shdtjdj t
USING shdzb z ON t.lsh = z.lsh
WHEN MATCHED THEN UPDATE SET ysh = z.ysh, djje = z.djje, yhje = z.yhje, yjje = z.yjje, yf = z.yf;

INSERT INTO shdtjkh (ny, wldw, jsr, ysh, yjq, ds, hs, sl, je, djje, yhje, yjje, yf, hb)
SELECT ny, wldw, jsr, ysh, yjq, COUNT(*), SUM(hs), SUM(sl), SUM(je), SUM(djje), SUM(yhje), SUM(yjje), SUM(yf), 1
FROM (SELECT DATEADD(1 - EXTRACT(DAY FROM ywrq) DAY TO ywrq) AS ny, wldw, jsr, ysh,
             IIF(COALESCE(yjje, 0) >= COALESCE(djje, 0) - COALESCE(yhje, 0), 1, 0) AS yjq, hs, sl, je,
             COALESCE(djje, 0) AS djje, COALESCE(yhje, 0) AS yhje, COALESCE(yjje, 0) AS yjje, COALESCE(yf, 0) AS yf
      FROM shdtjdj WHERE yx = 1 AND ywrq IS NOT NULL) n
GROUP BY ny, wldw, jsr, ysh, yjq;

SET TERM ^ ;

-- A change row: a note (an = 1) added to or (an = -1) taken from the totals of its
-- month, customer, handler and state, or (an = 0) the change of its amounts.
CREATE PROCEDURE shdtjkh_add (adate DATE, awldw VARCHAR(100), ajsr VARCHAR(50), aysh SMALLINT, ayjq SMALLINT,
                              an INTEGER, ahs INTEGER, asl NUMERIC(18,4), aje NUMERIC(18,4),
                              adjje NUMERIC(18,4), ayhje NUMERIC(18,4), ayjje NUMERIC(18,4), ayf NUMERIC(18,4)) AS
BEGIN
  IF (adate IS NOT NULL) THEN
    INSERT INTO shdtjkh (ny, wldw, jsr, ysh, yjq, ds, hs, sl, je, djje, yhje, yjje, yf, hb)
    VALUES (DATEADD(1 - EXTRACT(DAY FROM :adate) DAY TO :adate), :awldw, :ajsr, :aysh, :ayjq, :an, :ahs,
            :asl, :aje, :adjje, :ayhje, :ayjje, :ayf, 0);
END^

-- A note's row moves its note: out of its old key and into its new one, or, while
-- the key stays, one change row with the difference (a line saved, a payment that
-- leaves it open). A voided note counts nowhere.
CREATE TRIGGER TR_SHDTJDJ_KH FOR shdtjdj ACTIVE AFTER INSERT OR UPDATE OR DELETE POSITION 0 AS
  DECLARE ojq SMALLINT;
  DECLARE njq SMALLINT;
BEGIN
  ojq = IIF(COALESCE(old.yjje, 0) >= COALESCE(old.djje, 0) - COALESCE(old.yhje, 0), 1, 0);
  njq = IIF(COALESCE(new.yjje, 0) >= COALESCE(new.djje, 0) - COALESCE(new.yhje, 0), 1, 0);
  IF (UPDATING AND old.yx = 1 AND new.yx = 1 AND ojq = njq
      AND DATEADD(1 - EXTRACT(DAY FROM old.ywrq) DAY TO old.ywrq)
          IS NOT DISTINCT FROM DATEADD(1 - EXTRACT(DAY FROM new.ywrq) DAY TO new.ywrq)
      AND old.wldw IS NOT DISTINCT FROM new.wldw AND old.jsr IS NOT DISTINCT FROM new.jsr
      AND old.ysh IS NOT DISTINCT FROM new.ysh) THEN
  BEGIN
    IF (old.hs <> new.hs OR old.sl <> new.sl OR old.je <> new.je
        OR COALESCE(old.djje, 0) <> COALESCE(new.djje, 0) OR COALESCE(old.yhje, 0) <> COALESCE(new.yhje, 0)
        OR COALESCE(old.yjje, 0) <> COALESCE(new.yjje, 0) OR COALESCE(old.yf, 0) <> COALESCE(new.yf, 0)) THEN
      EXECUTE PROCEDURE shdtjkh_add(new.ywrq, new.wldw, new.jsr, new.ysh, njq, 0, new.hs - old.hs,
        new.sl - old.sl, new.je - old.je, COALESCE(new.djje, 0) - COALESCE(old.djje, 0),
        COALESCE(new.yhje, 0) - COALESCE(old.yhje, 0), COALESCE(new.yjje, 0) - COALESCE(old.yjje, 0),
        COALESCE(new.yf, 0) - COALESCE(old.yf, 0));
    EXIT;
  END
  IF (NOT INSERTING AND old.yx = 1) THEN
    EXECUTE PROCEDURE shdtjkh_add(old.ywrq, old.wldw, old.jsr, old.ysh, ojq, -1, -old.hs, -old.sl, -old.je,
      -COALESCE(old.djje, 0), -COALESCE(old.yhje, 0), -COALESCE(old.yjje, 0), -COALESCE(old.yf, 0));
  IF (NOT DELETING AND new.yx = 1) THEN
    EXECUTE PROCEDURE shdtjkh_add(new.ywrq, new.wldw, new.jsr, new.ysh, njq, 1, new.hs, new.sl, new.je,
      COALESCE(new.djje, 0), COALESCE(new.yhje, 0), COALESCE(new.yjje, 0), COALESCE(new.yf, 0));
END^

ALTER TRIGGER TR_SHDZB_TJ_AI AS
BEGIN
  INSERT INTO shdtjdj (lsh, ywrq, wldw, jsr, yx, ysh, djje, yhje, yjje, yf)
  VALUES (new.lsh, new.ywrq, new.wldw, new.jsr, new.yx, new.ysh, new.djje, new.yhje, new.yjje, new.yf);
END^

-- What the statistics group, filter or total by writes the note's row; a remark or
-- a change of the carrier passes by.
ALTER TRIGGER TR_SHDZB_TJ_AU AS
  DECLARE mc VARCHAR(100);
  DECLARE gg VARCHAR(100);
  DECLARE s NUMERIC(18,4);
  DECLARE j NUMERIC(18,4);
BEGIN
  IF (new.lsh <> old.lsh OR new.ywrq IS DISTINCT FROM old.ywrq OR new.wldw IS DISTINCT FROM old.wldw
      OR new.jsr IS DISTINCT FROM old.jsr OR new.yx IS DISTINCT FROM old.yx OR new.ysh IS DISTINCT FROM old.ysh
      OR new.djje IS DISTINCT FROM old.djje OR new.yhje IS DISTINCT FROM old.yhje
      OR new.yjje IS DISTINCT FROM old.yjje OR new.yf IS DISTINCT FROM old.yf) THEN
    UPDATE shdtjdj SET lsh = new.lsh, ywrq = new.ywrq, wldw = new.wldw, jsr = new.jsr, yx = new.yx,
                       ysh = new.ysh, djje = new.djje, yhje = new.yhje, yjje = new.yjje, yf = new.yf
    WHERE lsh = old.lsh;
  -- a note moved to another month, voided or restored moves its lines' product totals
  IF (new.lsh = old.lsh AND
      (DATEADD(1 - EXTRACT(DAY FROM new.ywrq) DAY TO new.ywrq)
         IS DISTINCT FROM DATEADD(1 - EXTRACT(DAY FROM old.ywrq) DAY TO old.ywrq)
       OR new.yx IS DISTINCT FROM old.yx)) THEN
    FOR SELECT spmc, xhgg, sl, je FROM shdcb WHERE lsh = new.lsh INTO :mc, :gg, :s, :j DO
    BEGIN
      IF (old.yx = 1) THEN EXECUTE PROCEDURE shdtjsp_add(old.ywrq, :mc, :gg, -1, -:s, -:j);
      IF (new.yx = 1) THEN EXECUTE PROCEDURE shdtjsp_add(new.ywrq, :mc, :gg, 1, :s, :j);
    END
END^

-- Folds at most n change rows for at most ms milliseconds, as shdtjsp_hb_pian: each
-- change row read through the cursor is deleted and added to the one total row of its
-- key; a change row committed meanwhile waits for the next slice. A total row that
-- totals nothing goes: only when every column is 0, since the change rows of a key
-- come in no particular order (the engine reuses the room of folded rows), so a
-- note's removal may be folded before its lines' additions. ROWS 1: should two folds
-- ever have made two total rows of a key (folds on two workstations), a change still
-- counts once.
CREATE PROCEDURE shdtjkh_hb_pian (n INTEGER, ms INTEGER) RETURNS (folded INTEGER, more SMALLINT) AS
  DECLARE t0 TIMESTAMP;
  DECLARE ny DATE;
  DECLARE w VARCHAR(100);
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
  FOR SELECT ny, wldw, jsr, ysh, yjq, ds, hs, sl, je, djje, yhje, yjje, yf FROM shdtjkh WHERE hb = 0
      PLAN (SHDTJKH ORDER IX_SHDTJKH_HB) ORDER BY hb
      INTO :ny, :w, :r, :sh, :jq, :d, :h, :s, :j, :dj, :yh, :yj, :f AS CURSOR c
  DO BEGIN
    IF ((n IS NOT NULL AND folded >= n)
        OR (ms IS NOT NULL AND folded > 0 AND DATEDIFF(MILLISECOND FROM t0 TO CAST('NOW' AS TIMESTAMP)) >= ms)) THEN
    BEGIN
      more = 1;
      LEAVE;
    END
    DELETE FROM shdtjkh WHERE CURRENT OF c;
    left_all = NULL;
    UPDATE shdtjkh SET ds = ds + :d, hs = hs + :h, sl = sl + :s, je = je + :j, djje = djje + :dj,
                       yhje = yhje + :yh, yjje = yjje + :yj, yf = yf + :f
    WHERE ny = :ny AND wldw IS NOT DISTINCT FROM :w AND jsr IS NOT DISTINCT FROM :r
      AND ysh IS NOT DISTINCT FROM :sh AND yjq = :jq AND hb = 1
    PLAN (SHDTJKH INDEX (IX_SHDTJKH_NY))
    ROWS 1
    RETURNING ABS(ds) + ABS(hs) + ABS(sl) + ABS(je) + ABS(djje) + ABS(yhje) + ABS(yjje) + ABS(yf) INTO :left_all;
    IF (ROW_COUNT = 0) THEN
      INSERT INTO shdtjkh (ny, wldw, jsr, ysh, yjq, ds, hs, sl, je, djje, yhje, yjje, yf, hb)
      VALUES (:ny, :w, :r, :sh, :jq, :d, :h, :s, :j, :dj, :yh, :yj, :f, 1);
    ELSE IF (left_all = 0) THEN
      DELETE FROM shdtjkh
      WHERE ny = :ny AND wldw IS NOT DISTINCT FROM :w AND jsr IS NOT DISTINCT FROM :r
        AND ysh IS NOT DISTINCT FROM :sh AND yjq = :jq AND hb = 1 AND ds = 0 AND hs = 0 AND sl = 0 AND je = 0
        AND djje = 0 AND yhje = 0 AND yjje = 0 AND yf = 0
      PLAN (SHDTJKH INDEX (IX_SHDTJKH_NY));
    folded = folded + 1;
  END
END^

-- The product totals' fold (0014_fold_slices.sql) deleted a total row once its line
-- count reached 0: folded out of order, a line's removal before its addition left a
-- quantity and amount that the deleted row took with it. Now as shdtjkh_hb_pian.
ALTER PROCEDURE shdtjsp_hb_pian (n INTEGER, ms INTEGER) RETURNS (folded INTEGER, more SMALLINT) AS
  DECLARE t0 TIMESTAMP;
  DECLARE ny DATE;
  DECLARE mc VARCHAR(100);
  DECLARE gg VARCHAR(100);
  DECLARE h INTEGER;
  DECLARE s NUMERIC(18,4);
  DECLARE j NUMERIC(18,4);
  DECLARE left_all NUMERIC(18,4);
BEGIN
  folded = 0;
  more = 0;
  t0 = CAST('NOW' AS TIMESTAMP);
  FOR SELECT ny, spmc, xhgg, hs, sl, je FROM shdtjsp WHERE hb = 0
      PLAN (SHDTJSP ORDER IX_SHDTJSP_HB) ORDER BY hb
      INTO :ny, :mc, :gg, :h, :s, :j AS CURSOR d
  DO BEGIN
    IF ((n IS NOT NULL AND folded >= n)
        OR (ms IS NOT NULL AND folded > 0 AND DATEDIFF(MILLISECOND FROM t0 TO CAST('NOW' AS TIMESTAMP)) >= ms)) THEN
    BEGIN
      more = 1;
      LEAVE;
    END
    DELETE FROM shdtjsp WHERE CURRENT OF d;
    left_all = NULL;
    UPDATE shdtjsp SET hs = hs + :h, sl = sl + :s, je = je + :j
    WHERE ny = :ny AND spmc = :mc AND xhgg = :gg AND hb = 1
    PLAN (SHDTJSP INDEX (IX_SHDTJSP_NY))
    ROWS 1
    RETURNING ABS(hs) + ABS(sl) + ABS(je) INTO :left_all;
    IF (ROW_COUNT = 0) THEN
      INSERT INTO shdtjsp (ny, spmc, xhgg, hs, sl, je, hb) VALUES (:ny, :mc, :gg, :h, :s, :j, 1);
    ELSE IF (left_all = 0) THEN
      DELETE FROM shdtjsp WHERE ny = :ny AND spmc = :mc AND xhgg = :gg AND hb = 1 AND hs = 0 AND sl = 0 AND je = 0
      PLAN (SHDTJSP INDEX (IX_SHDTJSP_NY));
    folded = folded + 1;
  END
END^

SET TERM ; ^
