-- The last price of a product (to a customer) is the price of its newest line: the
-- note's business date, then its serial key, then the line's number. Date and key
-- belong to the note and the product to the line, so no index of either table
-- gives the lines in that order and the engine sorted every line of the product:
-- 120 ms for a product of 20 000 lines. shdjg keeps each line's price with its
-- note's date, customer and key, kept by triggers, and its descending indexes give
-- the newest line first whatever the product's number of lines.
CREATE TABLE shdjg (
  lsh   VARCHAR(32) NOT NULL,
  xh    INTEGER NOT NULL,
  spmc  VARCHAR(100) NOT NULL,
  xhgg  VARCHAR(100) NOT NULL,
  wldw  VARCHAR(100),
  ywrq  DATE,
  dj    NUMERIC(18,4),
  CONSTRAINT PK_SHDJG PRIMARY KEY (lsh, xh)
);
CREATE DESCENDING INDEX IX_SHDJG_SP ON shdjg (spmc, xhgg, ywrq, lsh, xh);
CREATE DESCENDING INDEX IX_SHDJG_SP_WLDW ON shdjg (spmc, xhgg, wldw, ywrq, lsh, xh);

SET TERM ^ ;

CREATE TRIGGER TR_SHDCB_JG_AI FOR shdcb ACTIVE AFTER INSERT POSITION 30 AS
BEGIN
  INSERT INTO shdjg (lsh, xh, spmc, xhgg, wldw, ywrq, dj)
  SELECT new.lsh, new.xh, new.spmc, new.xhgg, z.wldw, z.ywrq, new.dj FROM shdzb z WHERE z.lsh = new.lsh;
END^

-- Also the cascade of a note's new serial key and of a renamed product.
CREATE TRIGGER TR_SHDCB_JG_AU FOR shdcb ACTIVE AFTER UPDATE POSITION 30 AS
BEGIN
  IF (new.lsh <> old.lsh OR new.xh <> old.xh OR new.spmc <> old.spmc OR new.xhgg <> old.xhgg
      OR new.dj IS DISTINCT FROM old.dj) THEN
    UPDATE shdjg SET lsh = new.lsh, xh = new.xh, spmc = new.spmc, xhgg = new.xhgg, dj = new.dj
    WHERE lsh = old.lsh AND xh = old.xh;
END^

CREATE TRIGGER TR_SHDCB_JG_AD FOR shdcb ACTIVE AFTER DELETE POSITION 30 AS
BEGIN
  DELETE FROM shdjg WHERE lsh = old.lsh AND xh = old.xh;
END^

-- A note's new date or customer (also a renamed customer's cascade). When its serial
-- key changes in the same update, its lines' rows carry the old key or, once the
-- cascade has moved them, the new one.
CREATE TRIGGER TR_SHDZB_JG_AU FOR shdzb ACTIVE AFTER UPDATE POSITION 30 AS
BEGIN
  IF (new.ywrq IS DISTINCT FROM old.ywrq OR new.wldw IS DISTINCT FROM old.wldw) THEN
    UPDATE shdjg SET ywrq = new.ywrq, wldw = new.wldw WHERE lsh = new.lsh OR lsh = old.lsh;
END^

SET TERM ; ^

INSERT INTO shdjg (lsh, xh, spmc, xhgg, wldw, ywrq, dj)
SELECT c.lsh, c.xh, c.spmc, c.xhgg, z.wldw, z.ywrq, c.dj FROM shdcb c JOIN shdzb z ON z.lsh = c.lsh;
