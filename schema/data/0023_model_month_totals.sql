-- Totals of the lines of valid notes per business month and model (xhgg), for the line
-- statement's totals row under a model condition: the product month totals hold about
-- a row per line once the catalogue is large (a product sells a few times a month), so
-- a model's totals over five years read a tenth of a million rows; these read a row per
-- month.
--
-- A product month change row (shdtjsp, hb = 0) is every change of the lines' totals,
-- whatever made it (a line saved, a note voided or moved to another day): each one is
-- written here too, as a change row of its model and month. The fold's own rows
-- (hb = 1) are not changes and are not copied. shdtjxh_hb_pian folds these as the
-- others, and a read sums folded and unfolded rows alike.
CREATE TABLE shdtjxh (
  ny   DATE NOT NULL,
  xhgg VARCHAR(100) NOT NULL,
  hs   INTEGER NOT NULL,
  sl   NUMERIC(18,4) NOT NULL,
  je   NUMERIC(18,4) NOT NULL,
  hb   SMALLINT DEFAULT 0 NOT NULL
);
-- The model first: a condition names one model over a range of months, and the fold
-- finds the one total row of a model and month (hb last) through the same index.
CREATE INDEX IX_SHDTJXH_XH ON shdtjxh (xhgg, ny, hb);
CREATE INDEX IX_SHDTJXH_HB ON shdtjxh (hb);

-- Under the names the statements' conditions use: ywrq the month's first day, every
-- row of valid notes.
CREATE VIEW shdtjxhst (ywrq, yx, xhgg, hs, sl, je) AS
SELECT t.ny, CAST(1 AS SMALLINT), t.xhgg, t.hs, t.sl, t.je
FROM shdtjxh t;

-- The lines already there, from the product month totals (folded or not), folded.
INSERT INTO shdtjxh (ny, xhgg, hs, sl, je, hb)
SELECT ny, xhgg, SUM(hs), SUM(sl), SUM(je), 1
FROM shdtjsp GROUP BY ny, xhgg
HAVING SUM(hs) <> 0 OR SUM(sl) <> 0 OR SUM(je) <> 0;

INSERT INTO shd_tongji_dx (mc) VALUES ('SHDTJXH');
INSERT INTO shd_tongji_dx (mc) VALUES ('SHDTJXHST');

SET TERM ^ ;

CREATE TRIGGER TR_SHDTJSP_XH FOR shdtjsp ACTIVE AFTER INSERT POSITION 0 AS
BEGIN
  IF (new.hb = 0) THEN
    INSERT INTO shdtjxh (ny, xhgg, hs, sl, je, hb) VALUES (new.ny, new.xhgg, new.hs, new.sl, new.je, 0);
END^

-- Slices as shdtjsp_hb_pian (0017_customer_month_totals.sql).
CREATE PROCEDURE shdtjxh_hb_pian (n INTEGER, ms INTEGER) RETURNS (folded INTEGER, more SMALLINT) AS
  DECLARE t0 TIMESTAMP;
  DECLARE ny DATE;
  DECLARE gg VARCHAR(100);
  DECLARE h INTEGER;
  DECLARE s NUMERIC(18,4);
  DECLARE j NUMERIC(18,4);
  DECLARE left_all NUMERIC(18,4);
BEGIN
  folded = 0;
  more = 0;
  t0 = CAST('NOW' AS TIMESTAMP);
  FOR SELECT ny, xhgg, hs, sl, je FROM shdtjxh WHERE hb = 0
      PLAN (SHDTJXH ORDER IX_SHDTJXH_HB) ORDER BY hb
      INTO :ny, :gg, :h, :s, :j AS CURSOR d
  DO BEGIN
    IF ((n IS NOT NULL AND folded >= n)
        OR (ms IS NOT NULL AND folded > 0 AND DATEDIFF(MILLISECOND FROM t0 TO CAST('NOW' AS TIMESTAMP)) >= ms)) THEN
    BEGIN
      more = 1;
      LEAVE;
    END
    DELETE FROM shdtjxh WHERE CURRENT OF d;
    left_all = NULL;
    UPDATE shdtjxh SET hs = hs + :h, sl = sl + :s, je = je + :j
    WHERE xhgg = :gg AND ny = :ny AND hb = 1
    PLAN (SHDTJXH INDEX (IX_SHDTJXH_XH))
    ROWS 1
    RETURNING ABS(hs) + ABS(sl) + ABS(je) INTO :left_all;
    IF (ROW_COUNT = 0) THEN
      INSERT INTO shdtjxh (ny, xhgg, hs, sl, je, hb) VALUES (:ny, :gg, :h, :s, :j, 1);
    ELSE IF (left_all = 0) THEN
      DELETE FROM shdtjxh WHERE xhgg = :gg AND ny = :ny AND hb = 1 AND hs = 0 AND sl = 0 AND je = 0
      PLAN (SHDTJXH INDEX (IX_SHDTJXH_XH));
    folded = folded + 1;
  END
END^

SET TERM ; ^

-- (a transaction begun before the objects were made would not see them)
COMMIT;
EXECUTE PROCEDURE shd_grant_operator;
COMMIT;
