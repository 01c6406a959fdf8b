-- Books for statistics_bench, made inside the engine in one pass (the bench runs
-- this with isql-fb on a copy of the template account set, @NOTES@ replaced by the
-- number of notes): 5 customer, 5 employee and 20 product categories (15 of them
-- below the first 5), 20 handlers, a catalogue of 100 000 products (10 000 names with
-- ten models each) every one of which is sold, and @NOTES@ delivery notes of five
-- lines each over the five years 2019-01-01 .. 2023-12-31, in date order, with
-- serial keys of their day as saving makes them. Customers are skewed as a real
-- business's: half the notes go to 5 large customers, a quarter to 100 middling
-- ones, and the rest to many small ones with about five notes each. Every 97th note
-- is voided, every third settled, every second audited; every tenth has a discount,
-- every fourth freight.
-- The kept totals and counts are made once at the end (below), as the schema steps
-- make them for the notes already there: their triggers would write a few change rows
-- per line and make the large size take hours on a small machine.
ALTER TRIGGER TR_SHDZB_JS_AI INACTIVE;
ALTER TRIGGER TR_SHDZB_TJ_AI INACTIVE;
ALTER TRIGGER TR_SHDCB_TJ_AI INACTIVE;
ALTER TRIGGER TR_SHDCB_JG_AI INACTIVE;
ALTER TRIGGER TR_SHDTJDJ_KH INACTIVE;
ALTER TRIGGER TR_SHDTJDJ_RQ INACTIVE;
ALTER TRIGGER TR_SHDTJDJ_JS INACTIVE;
COMMIT;
SET TERM ^ ;
EXECUTE BLOCK AS
  DECLARE n INTEGER = @NOTES@;
  DECLARE small INTEGER;
  DECLARE i INTEGER = 0;
BEGIN
  small = n / 20;
  WHILE (i < 20) DO BEGIN
    IF (i < 5) THEN BEGIN
      INSERT INTO wldwfl (lbbh, lbmc, flbh, cc) VALUES ('W' || :i, '客户类' || :i, NULL, 1);
      INSERT INTO ygfl (lbbh, lbmc, flbh, cc) VALUES ('Y' || :i, '部门' || :i, NULL, 1);
      INSERT INTO spfl (lbbh, lbmc, flbh, cc) VALUES ('S' || :i, '商品类' || :i, NULL, 1);
    END ELSE
      INSERT INTO spfl (lbbh, lbmc, flbh, cc) VALUES ('S' || :i, '商品类' || :i, 'S' || MOD(:i, 5), 2);
    i = i + 1;
  END
  i = 0;
  WHILE (i < 105 + small) DO BEGIN
    INSERT INTO wldwzl (id, dwmc, lbbh) VALUES ('K' || :i, '客户' || LPAD(:i, 6, '0'), 'W' || MOD(:i, 5));
    i = i + 1;
  END
  i = 0;
  WHILE (i < 20) DO BEGIN
    INSERT INTO ygzl (id, ygxm, lbbh, kdl) VALUES ('E' || :i, '员工' || LPAD(:i, 2, '0'), 'Y' || MOD(:i, 5), 0);
    i = i + 1;
  END
  i = 0;
  WHILE (i < 100000) DO BEGIN
    INSERT INTO spzl (id, spmc, xhgg, dw, dj, lbbh)
    VALUES ('P' || :i, '商品' || LPAD(MOD(:i, 10000), 5, '0'), 'M' || (:i / 10000), '个', 1 + MOD(:i, 97),
            'S' || MOD(:i, 20));
    i = i + 1;
  END
END^
SET TERM ; ^
COMMIT;
-- NOTES: the notes @FROM@ .. @TO@ - 1, one transaction per part
SET TERM ^ ;
EXECUTE BLOCK AS
  DECLARE n INTEGER = @NOTES@;
  DECLARE small INTEGER;
  DECLARE i INTEGER = @FROM@;
  DECLARE j INTEGER;
  DECLARE k INTEGER;
  DECLARE djje NUMERIC(18,4);
  DECLARE lsh VARCHAR(32);
  DECLARE d DATE;
  DECLARE p INTEGER;
  DECLARE c INTEGER;
BEGIN
  small = n / 20;
  WHILE (i < @TO@) DO BEGIN
    d = DATEADD(DAY, CAST(:i AS BIGINT) * 1826 / :n, DATE '2019-01-01');
    lsh = CAST(EXTRACT(YEAR FROM :d) * 10000 + EXTRACT(MONTH FROM :d) * 100 + EXTRACT(DAY FROM :d) AS VARCHAR(8))
          || LPAD(:i, 8, '0');
    c = IIF(MOD(:i, 2) = 0, MOD(:i / 2, 5), IIF(MOD(:i, 4) = 1, 5 + MOD(:i / 4, 100), 105 + MOD(:i / 4, :small)));
    djje = 0;
    j = 1;
    WHILE (j <= 5) DO BEGIN
      djje = djje + (1 + MOD(:i + :j, 10)) * (1.5 + MOD(:i * :j, 97));
      j = j + 1;
    END
    INSERT INTO shdzb (lsh, djbh, wldw, jsr, ywrq, djje, yjje, yhje, yf, yx, ysh)
    VALUES (:lsh, 'No-' || :i, '客户' || LPAD(:c, 6, '0'), '员工' || LPAD(MOD(:i * 3, 20), 2, '0'), :d, :djje,
            IIF(MOD(:i, 3) = 0, :djje - IIF(MOD(:i, 10) = 0, 1, 0), 0), IIF(MOD(:i, 10) = 0, 1, 0),
            IIF(MOD(:i, 4) = 0, 10, 0), IIF(MOD(:i, 97) = 0, 0, 1), MOD(:i, 2));
    j = 1;
    WHILE (j <= 5) DO BEGIN
      -- line k of the books sells product k * 7919 mod 100 000: the first 100 000
      -- lines sell every product once
      k = :i * 5 + :j - 1;
      p = MOD(CAST(:k AS BIGINT) * 7919, 100000);
      INSERT INTO shdcb (lsh, xh, spmc, xhgg, dw, dj, sl, je)
      VALUES (:lsh, :j, '商品' || LPAD(MOD(:p, 10000), 5, '0'), 'M' || (:p / 10000), '个',
              1.5 + MOD(:i * :j, 97), 1 + MOD(:i + :j, 10), (1 + MOD(:i + :j, 10)) * (1.5 + MOD(:i * :j, 97)));
      j = j + 1;
    END
    i = i + 1;
  END
END^
SET TERM ; ^
COMMIT;
-- KEPT: the kept totals and counts of every note, all folded (hb = 1), then the
-- triggers on again.
INSERT INTO shdtjdj (lsh, ywrq, wldw, jsr, yx, ysh, djje, yhje, yjje, yf, hs, sl, je)
SELECT z.lsh, z.ywrq, z.wldw, z.jsr, z.yx, z.ysh, z.djje, z.yhje, z.yjje, z.yf, COALESCE(c.hs, 0), COALESCE(c.sl, 0),
       COALESCE(c.je, 0)
FROM shdzb z
LEFT JOIN (SELECT lsh, COUNT(*) AS hs, SUM(COALESCE(sl, 0)) AS sl, SUM(COALESCE(je, 0)) AS je
           FROM shdcb GROUP BY lsh) c ON c.lsh = z.lsh;
COMMIT;
INSERT INTO shdtjsp (ny, spmc, xhgg, hs, sl, je, hb)
SELECT DATEADD(1 - EXTRACT(DAY FROM z.ywrq) DAY TO z.ywrq), c.spmc, COALESCE(c.xhgg, ''), COUNT(*),
       SUM(COALESCE(c.sl, 0)), SUM(COALESCE(c.je, 0)), 1
FROM shdzb z JOIN shdcb c ON c.lsh = z.lsh
WHERE z.yx = 1 AND z.ywrq IS NOT NULL
GROUP BY 1, 2, 3;
COMMIT;
INSERT INTO shdjg (lsh, xh, spmc, xhgg, wldw, ywrq, dj)
SELECT c.lsh, c.xh, c.spmc, c.xhgg, z.wldw, z.ywrq, c.dj FROM shdcb c JOIN shdzb z ON z.lsh = c.lsh;
COMMIT;
INSERT INTO shdzbjs (ny, lr, sl, shsl, wshsl, jqsl, shjqsl, wshjqsl, hb)
SELECT ny, lr, COUNT(*), SUM(IIF(ysh = 1, 1, 0)), SUM(IIF(ysh = 0, 1, 0)), SUM(jq),
       SUM(IIF(ysh = 1, jq, 0)), SUM(IIF(ysh = 0, jq, 0)), 1
FROM (SELECT COALESCE(EXTRACT(YEAR FROM ywrq) * 100 + EXTRACT(MONTH FROM ywrq), 0) AS ny, LEFT(lsh, 8) AS lr,
             ysh, IIF(COALESCE(yjje, 0) >= COALESCE(djje, 0) - COALESCE(yhje, 0), 1, 0) AS jq
      FROM shdzb) n
GROUP BY ny, lr;
COMMIT;
SET TERM ^ ;
EXECUTE BLOCK AS
  DECLARE je NUMERIC(18,4);
  DECLARE n INTEGER;
BEGIN
  FOR SELECT djje, COUNT(*) FROM shdzb GROUP BY djje INTO :je, :n DO
    EXECUTE PROCEDURE shdzbje_add(:je, :n);
  INSERT INTO shdzbje (qj, sl, hb) SELECT qj, SUM(sl), 1 FROM shdzbje GROUP BY qj;
  DELETE FROM shdzbje WHERE hb = 0;
END^
SET TERM ; ^
COMMIT;
INSERT INTO shdtjkh (ny, wldw, jsr, ysh, yjq, ds, hs, sl, je, djje, yhje, yjje, yf, hb)
SELECT ny, wldw, jsr, ysh, yjq, COUNT(*), SUM(hs), SUM(sl), SUM(je), SUM(djje), SUM(yhje), SUM(yjje), SUM(yf), 1
FROM (SELECT DATEADD(1 - EXTRACT(DAY FROM ywrq) DAY TO ywrq) AS ny, wldw, jsr, ysh,
             IIF(COALESCE(yjje, 0) >= COALESCE(djje, 0) - COALESCE(yhje, 0), 1, 0) AS yjq, hs, sl, je,
             COALESCE(djje, 0) AS djje, COALESCE(yhje, 0) AS yhje, COALESCE(yjje, 0) AS yjje, COALESCE(yf, 0) AS yf
      FROM shdtjdj WHERE yx = 1 AND ywrq IS NOT NULL) n
GROUP BY ny, wldw, jsr, ysh, yjq;
COMMIT;
INSERT INTO shdtjrq (rq, ysh, yjq, ds, hs, sl, je, djje, yhje, yjje, yf, hb)
SELECT ywrq, ysh, yjq, COUNT(*), SUM(hs), SUM(sl), SUM(je), SUM(djje), SUM(yhje), SUM(yjje), SUM(yf), 1
FROM (SELECT ywrq, ysh, IIF(COALESCE(yjje, 0) >= COALESCE(djje, 0) - COALESCE(yhje, 0), 1, 0) AS yjq, hs, sl, je,
             COALESCE(djje, 0) AS djje, COALESCE(yhje, 0) AS yhje, COALESCE(yjje, 0) AS yjje, COALESCE(yf, 0) AS yf
      FROM shdtjdj WHERE yx = 1 AND ywrq IS NOT NULL) n
GROUP BY ywrq, ysh, yjq;
COMMIT;
INSERT INTO shdtjjs (ny, jsr, ysh, yjq, ds, hs, sl, je, djje, yhje, yjje, yf, hb)
SELECT ny, jsr, ysh, yjq, SUM(ds), SUM(hs), SUM(sl), SUM(je), SUM(djje), SUM(yhje), SUM(yjje), SUM(yf), 1
FROM shdtjkh GROUP BY ny, jsr, ysh, yjq;
COMMIT;
INSERT INTO shdtjxh (ny, xhgg, hs, sl, je, hb)
SELECT ny, xhgg, SUM(hs), SUM(sl), SUM(je), 1 FROM shdtjsp GROUP BY ny, xhgg;
COMMIT;
INSERT INTO shdtjlb (ny, lbbh, hs, sl, je, hb)
SELECT t.ny, p.lbbh, SUM(t.hs), SUM(t.sl), SUM(t.je), 1
FROM spzl p JOIN shdtjsp t ON t.spmc = p.spmc AND t.xhgg = p.xhgg WHERE p.lbbh IS NOT NULL GROUP BY t.ny, p.lbbh;
COMMIT;
ALTER TRIGGER TR_SHDZB_JS_AI ACTIVE;
ALTER TRIGGER TR_SHDZB_TJ_AI ACTIVE;
ALTER TRIGGER TR_SHDCB_TJ_AI ACTIVE;
ALTER TRIGGER TR_SHDCB_JG_AI ACTIVE;
ALTER TRIGGER TR_SHDTJDJ_KH ACTIVE;
ALTER TRIGGER TR_SHDTJDJ_RQ ACTIVE;
ALTER TRIGGER TR_SHDTJDJ_JS ACTIVE;
COMMIT;
