-- Totals kept by triggers for the sales statistics. A statement that groups a
-- million lines makes the engine decompress every line (their declared widths make
-- each record some 3 KB) and sort them all, which takes seconds whatever the plan.
--
-- shdtjdj: one narrow row per note with what the detail statistics group and filter
-- by (date, customer, handler, validity) and the totals of its lines (hs lines, sl,
-- je). Detail statistics without a product condition read it instead of the lines.
-- Only the note's own saves write its row, so it adds no contention between users.
-- Payments and settlements do not touch it.
CREATE TABLE shdtjdj (
  lsh  VARCHAR(32) NOT NULL,
  ywrq DATE,
  wldw VARCHAR(100),
  jsr  VARCHAR(50),
  yx   SMALLINT,
  hs   INTEGER DEFAULT 0 NOT NULL,
  sl   NUMERIC(18,4) DEFAULT 0 NOT NULL,
  je   NUMERIC(18,4) DEFAULT 0 NOT NULL,
  CONSTRAINT PK_SHDTJDJ PRIMARY KEY (lsh)
);
CREATE INDEX IX_SHDTJDJ_YWRQ ON shdtjdj (ywrq);

-- shdtjsp: the lines of valid notes totalled per product and business month (ny,
-- the month's first day). Saving a line only ever inserts a change row (hb = 0), so
-- two users saving notes of the same product and month never wait for each other;
-- shdtjsp_hb folds the change rows into one total row per product and month (hb = 1)
-- before the product statistics read the table, and a read sums both kinds, so the
-- totals are exact whether or not the fold has run.
CREATE TABLE shdtjsp (
  ny   DATE NOT NULL,
  spmc VARCHAR(100) NOT NULL,
  xhgg VARCHAR(100) NOT NULL,
  hs   INTEGER NOT NULL,
  sl   NUMERIC(18,4) NOT NULL,
  je   NUMERIC(18,4) NOT NULL,
  hb   SMALLINT DEFAULT 0 NOT NULL
);
CREATE INDEX IX_SHDTJSP_NY ON shdtjsp (ny, spmc, xhgg);
CREATE INDEX IX_SHDTJSP_HB ON shdtjsp (hb);

-- The detail statistics' columns over shdtjdj: sl and je are the totals of the
-- note's lines, so sum(sl) and sum(je) give what they give over the lines.
CREATE VIEW shdmxhz (lsh, ywrq, wldw, jsr, yx, hs, sl, je, WLDWLBBH, JSRLBBH) AS
SELECT t.lsh, t.ywrq, t.wldw, t.jsr, t.yx, t.hs, t.sl, t.je,
       (SELECT w.lbbh FROM wldwzl w WHERE w.dwmc = t.wldw),
       (SELECT y.lbbh FROM ygzl y WHERE y.ygxm = t.jsr)
FROM shdtjdj t;

SET TERM ^ ;

CREATE PROCEDURE shdtjsp_add (adate DATE, aspmc VARCHAR(100), axhgg VARCHAR(100), ahs INTEGER,
                              asl NUMERIC(18,4), aje NUMERIC(18,4)) AS
BEGIN
  IF (adate IS NOT NULL) THEN
    INSERT INTO shdtjsp (ny, spmc, xhgg, hs, sl, je, hb)
    VALUES (DATEADD(1 - EXTRACT(DAY FROM :adate) DAY TO :adate), :aspmc, COALESCE(:axhgg, ''), :ahs,
            COALESCE(:asl, 0), COALESCE(:aje, 0), 0);
END^

-- Folds the change rows: each row read through the cursor is deleted and added to
-- its total row, so a change row another user commits meanwhile stays for the next
-- fold and is never lost or counted twice. A total row left without lines goes.
CREATE PROCEDURE shdtjsp_hb AS
  DECLARE ny DATE;
  DECLARE mc VARCHAR(100);
  DECLARE gg VARCHAR(100);
  DECLARE n INTEGER;
  DECLARE s NUMERIC(18,4);
  DECLARE j NUMERIC(18,4);
  DECLARE left_hs INTEGER;
BEGIN
  FOR SELECT ny, spmc, xhgg, hs, sl, je FROM shdtjsp WHERE hb = 0
      INTO :ny, :mc, :gg, :n, :s, :j AS CURSOR d
  DO BEGIN
    DELETE FROM shdtjsp WHERE CURRENT OF d;
    left_hs = NULL;
    UPDATE shdtjsp SET hs = hs + :n, sl = sl + :s, je = je + :j
    WHERE ny = :ny AND spmc = :mc AND xhgg = :gg AND hb = 1
    RETURNING hs INTO :left_hs;
    IF (ROW_COUNT = 0) THEN
      INSERT INTO shdtjsp (ny, spmc, xhgg, hs, sl, je, hb) VALUES (:ny, :mc, :gg, :n, :s, :j, 1);
    ELSE IF (left_hs = 0) THEN
      DELETE FROM shdtjsp WHERE ny = :ny AND spmc = :mc AND xhgg = :gg AND hb = 1;
  END
END^

CREATE TRIGGER TR_SHDZB_TJ_AI FOR shdzb ACTIVE AFTER INSERT POSITION 20 AS
BEGIN
  INSERT INTO shdtjdj (lsh, ywrq, wldw, jsr, yx) VALUES (new.lsh, new.ywrq, new.wldw, new.jsr, new.yx);
END^

-- Only a change of what the statistics group or filter by writes: payments,
-- audits and settlements pass by.
CREATE TRIGGER TR_SHDZB_TJ_AU FOR shdzb ACTIVE AFTER UPDATE POSITION 20 AS
  DECLARE mc VARCHAR(100);
  DECLARE gg VARCHAR(100);
  DECLARE s NUMERIC(18,4);
  DECLARE j NUMERIC(18,4);
BEGIN
  IF (new.lsh <> old.lsh OR new.ywrq IS DISTINCT FROM old.ywrq OR new.wldw IS DISTINCT FROM old.wldw
      OR new.jsr IS DISTINCT FROM old.jsr OR new.yx IS DISTINCT FROM old.yx) THEN
    UPDATE shdtjdj SET lsh = new.lsh, ywrq = new.ywrq, wldw = new.wldw, jsr = new.jsr, yx = new.yx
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

-- Whether the cascade deletes the lines before or after this fires, each line is
-- taken out once: lines still there are taken out here, lines deleted later find
-- no row of their note (TR_SHDCB_TJ_AD).
CREATE TRIGGER TR_SHDZB_TJ_AD FOR shdzb ACTIVE AFTER DELETE POSITION 20 AS
  DECLARE mc VARCHAR(100);
  DECLARE gg VARCHAR(100);
  DECLARE s NUMERIC(18,4);
  DECLARE j NUMERIC(18,4);
BEGIN
  IF (old.yx = 1) THEN
    FOR SELECT spmc, xhgg, sl, je FROM shdcb WHERE lsh = old.lsh INTO :mc, :gg, :s, :j DO
      EXECUTE PROCEDURE shdtjsp_add(old.ywrq, :mc, :gg, -1, -:s, -:j);
  DELETE FROM shdtjdj WHERE lsh = old.lsh;
END^

CREATE TRIGGER TR_SHDCB_TJ_AI FOR shdcb ACTIVE AFTER INSERT POSITION 20 AS
  DECLARE d DATE;
  DECLARE v SMALLINT;
BEGIN
  UPDATE shdtjdj SET hs = hs + 1, sl = sl + COALESCE(new.sl, 0), je = je + COALESCE(new.je, 0)
  WHERE lsh = new.lsh
  RETURNING ywrq, yx INTO :d, :v;
  IF (v = 1) THEN EXECUTE PROCEDURE shdtjsp_add(d, new.spmc, new.xhgg, 1, new.sl, new.je);
END^

CREATE TRIGGER TR_SHDCB_TJ_AD FOR shdcb ACTIVE AFTER DELETE POSITION 20 AS
  DECLARE d DATE;
  DECLARE v SMALLINT;
BEGIN
  UPDATE shdtjdj SET hs = hs - 1, sl = sl - COALESCE(old.sl, 0), je = je - COALESCE(old.je, 0)
  WHERE lsh = old.lsh
  RETURNING ywrq, yx INTO :d, :v;
  IF (v = 1) THEN EXECUTE PROCEDURE shdtjsp_add(d, old.spmc, old.xhgg, -1, -old.sl, -old.je);
END^

-- A line moved with its note's new serial key (the cascade) changes no total; any
-- other change takes the old line out and puts the new one in.
CREATE TRIGGER TR_SHDCB_TJ_AU FOR shdcb ACTIVE AFTER UPDATE POSITION 20 AS
  DECLARE d DATE;
  DECLARE v SMALLINT;
BEGIN
  IF (new.spmc IS DISTINCT FROM old.spmc OR new.xhgg IS DISTINCT FROM old.xhgg
      OR new.sl IS DISTINCT FROM old.sl OR new.je IS DISTINCT FROM old.je) THEN
  BEGIN
    UPDATE shdtjdj SET hs = hs - 1, sl = sl - COALESCE(old.sl, 0), je = je - COALESCE(old.je, 0)
    WHERE lsh = old.lsh
    RETURNING ywrq, yx INTO :d, :v;
    IF (v = 1) THEN EXECUTE PROCEDURE shdtjsp_add(d, old.spmc, old.xhgg, -1, -old.sl, -old.je);
    v = NULL;
    UPDATE shdtjdj SET hs = hs + 1, sl = sl + COALESCE(new.sl, 0), je = je + COALESCE(new.je, 0)
    WHERE lsh = new.lsh
    RETURNING ywrq, yx INTO :d, :v;
    IF (v = 1) THEN EXECUTE PROCEDURE shdtjsp_add(d, new.spmc, new.xhgg, 1, new.sl, new.je);
  END
END^

SET TERM ; ^

-- The notes and lines already there, totalled as the triggers would have: a row per
-- note, and per product and month one total row (hb = 1) of the valid notes' lines.
INSERT INTO shdtjdj (lsh, ywrq, wldw, jsr, yx, hs, sl, je)
SELECT z.lsh, z.ywrq, z.wldw, z.jsr, z.yx, COALESCE(c.hs, 0), COALESCE(c.sl, 0), COALESCE(c.je, 0)
FROM shdzb z
LEFT JOIN (SELECT lsh, COUNT(*) AS hs, SUM(COALESCE(sl, 0)) AS sl, SUM(COALESCE(je, 0)) AS je
           FROM shdcb GROUP BY lsh) c ON c.lsh = z.lsh;

INSERT INTO shdtjsp (ny, spmc, xhgg, hs, sl, je, hb)
SELECT DATEADD(1 - EXTRACT(DAY FROM z.ywrq) DAY TO z.ywrq), c.spmc, COALESCE(c.xhgg, ''), COUNT(*),
       SUM(COALESCE(c.sl, 0)), SUM(COALESCE(c.je, 0)), 1
FROM shdzb z
JOIN shdcb c ON c.lsh = z.lsh
WHERE z.yx = 1 AND z.ywrq IS NOT NULL
GROUP BY 1, 2, 3;
