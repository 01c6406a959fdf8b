-- Totals of the lines of valid notes per business month and product category, for the
-- line statement's totals row under a category condition: a category holds thousands
-- of products, and their month totals are about a row per line on a large catalogue.
--
-- A line's category is its product's (spzl, found by name and model) as the
-- statements read it at the time, so these follow two kinds of change, as change rows
-- (hb = 0) folded by shdtjlb_hb_pian as the others:
-- - every product month change row (shdtjsp, hb = 0) goes to its product's category,
--   when the product is recorded and has one;
-- - a product recorded, given another category, renamed or deleted takes its totals
--   (its product month rows, folded or not) out of its old category and into its new
--   one. This is done before the row changes: a rename then carries the lines into
--   the new name (TR_SPZL_AU), whose change rows find the product under its new name
--   and category, and the old name's find none.
-- A product's category changed while another workstation saves one of its lines not
-- yet committed leaves that line in the old category: categories are changed rarely,
-- by one administrator.
CREATE TABLE shdtjlb (
  ny   DATE NOT NULL,
  lbbh VARCHAR(32) NOT NULL,
  hs   INTEGER NOT NULL,
  sl   NUMERIC(18,4) NOT NULL,
  je   NUMERIC(18,4) NOT NULL,
  hb   SMALLINT DEFAULT 0 NOT NULL
);
-- The category first: a condition names one category (or a few) over a range of
-- months; the fold finds the one total row of a category and month through it.
CREATE INDEX IX_SHDTJLB_LB ON shdtjlb (lbbh, ny, hb);
CREATE INDEX IX_SHDTJLB_HB ON shdtjlb (hb);

-- Under the names the statements' conditions use: ywrq the month's first day, every
-- row of valid notes.
CREATE VIEW shdtjlbst (ywrq, yx, SPLBBH, hs, sl, je) AS
SELECT t.ny, CAST(1 AS SMALLINT), t.lbbh, t.hs, t.sl, t.je
FROM shdtjlb t;

-- The lines already there, from the product month totals of the recorded products.
INSERT INTO shdtjlb (ny, lbbh, hs, sl, je, hb)
SELECT t.ny, p.lbbh, SUM(t.hs), SUM(t.sl), SUM(t.je), 1
FROM spzl p JOIN shdtjsp t ON t.spmc = p.spmc AND t.xhgg = p.xhgg
WHERE p.lbbh IS NOT NULL
GROUP BY t.ny, p.lbbh
HAVING SUM(t.hs) <> 0 OR SUM(t.sl) <> 0 OR SUM(t.je) <> 0;

INSERT INTO shd_tongji_dx (mc) VALUES ('SHDTJLB');
INSERT INTO shd_tongji_dx (mc) VALUES ('SHDTJLBST');

SET TERM ^ ;

CREATE TRIGGER TR_SHDTJSP_LB FOR shdtjsp ACTIVE AFTER INSERT POSITION 1 AS
BEGIN
  IF (new.hb = 0) THEN
    INSERT INTO shdtjlb (ny, lbbh, hs, sl, je, hb)
    SELECT new.ny, p.lbbh, new.hs, new.sl, new.je, 0 FROM spzl p
    WHERE p.spmc = new.spmc AND p.xhgg = new.xhgg AND p.lbbh IS NOT NULL;
END^

-- A product's totals (its month rows, folded or not) taken from (an = -1) or added to
-- (an = 1) a category.
CREATE PROCEDURE shdtjlb_sp (amc VARCHAR(100), agg VARCHAR(100), albbh VARCHAR(32), an INTEGER) AS
BEGIN
  IF (albbh IS NOT NULL) THEN
    INSERT INTO shdtjlb (ny, lbbh, hs, sl, je, hb)
    SELECT ny, :albbh, :an * SUM(hs), :an * SUM(sl), :an * SUM(je), 0 FROM shdtjsp
    WHERE spmc = :amc AND xhgg = :agg
    GROUP BY ny
    HAVING SUM(hs) <> 0 OR SUM(sl) <> 0 OR SUM(je) <> 0;
END^

CREATE TRIGGER TR_SPZL_LB FOR spzl ACTIVE BEFORE INSERT OR UPDATE OR DELETE POSITION 1 AS
BEGIN
  IF (UPDATING AND old.lbbh IS NOT DISTINCT FROM new.lbbh AND old.spmc IS NOT DISTINCT FROM new.spmc
      AND old.xhgg IS NOT DISTINCT FROM new.xhgg) THEN
    EXIT;
  IF (NOT INSERTING) THEN
    EXECUTE PROCEDURE shdtjlb_sp(old.spmc, old.xhgg, old.lbbh, -1);
  IF (NOT DELETING) THEN
    EXECUTE PROCEDURE shdtjlb_sp(new.spmc, new.xhgg, new.lbbh, 1);
END^

-- Slices as shdtjsp_hb_pian (0017_customer_month_totals.sql).
CREATE PROCEDURE shdtjlb_hb_pian (n INTEGER, ms INTEGER) RETURNS (folded INTEGER, more SMALLINT) AS
  DECLARE t0 TIMESTAMP;
  DECLARE ny DATE;
  DECLARE lb VARCHAR(32);
  DECLARE h INTEGER;
  DECLARE s NUMERIC(18,4);
  DECLARE j NUMERIC(18,4);
  DECLARE left_all NUMERIC(18,4);
BEGIN
  folded = 0;
  more = 0;
  t0 = CAST('NOW' AS TIMESTAMP);
  FOR SELECT ny, lbbh, hs, sl, je FROM shdtjlb WHERE hb = 0
      PLAN (SHDTJLB ORDER IX_SHDTJLB_HB) ORDER BY hb
      INTO :ny, :lb, :h, :s, :j AS CURSOR d
  DO BEGIN
    IF ((n IS NOT NULL AND folded >= n)
        OR (ms IS NOT NULL AND folded > 0 AND DATEDIFF(MILLISECOND FROM t0 TO CAST('NOW' AS TIMESTAMP)) >= ms)) THEN
    BEGIN
      more = 1;
      LEAVE;
    END
    DELETE FROM shdtjlb WHERE CURRENT OF d;
    left_all = NULL;
    UPDATE shdtjlb SET hs = hs + :h, sl = sl + :s, je = je + :j
    WHERE lbbh = :lb AND ny = :ny AND hb = 1
    PLAN (SHDTJLB INDEX (IX_SHDTJLB_LB))
    ROWS 1
    RETURNING ABS(hs) + ABS(sl) + ABS(je) INTO :left_all;
    IF (ROW_COUNT = 0) THEN
      INSERT INTO shdtjlb (ny, lbbh, hs, sl, je, hb) VALUES (:ny, :lb, :h, :s, :j, 1);
    ELSE IF (left_all = 0) THEN
      DELETE FROM shdtjlb WHERE lbbh = :lb AND ny = :ny AND hb = 1 AND hs = 0 AND sl = 0 AND je = 0
      PLAN (SHDTJLB INDEX (IX_SHDTJLB_LB));
    folded = folded + 1;
  END
END^

SET TERM ; ^

-- (a transaction begun before the objects were made would not see them)
COMMIT;
EXECUTE PROCEDURE shd_grant_operator;
COMMIT;
