-- Statistics over years of notes: the views look categories up only when asked and
-- the detail statistics let the notes lead. The detail view no longer reads the header
-- view, so it is changed first.
-- Detail view: one row per line with its header's fields and the product's
-- category (found by name and model). It reads shdzb itself rather than the header
-- view, and takes the categories by subqueries, for the reasons above.
ALTER VIEW shdmxst (
  lsh, djbh, ddh, wldw, jsr, ywrq, ysh, yx, yjq, xh, spmc, xhgg, dw, dj, sl, je, bz,
  WLDWLBBH, JSRLBBH, SPLBBH)
AS
SELECT c.lsh, z.djbh, z.ddh, z.wldw, z.jsr, z.ywrq, z.ysh, z.yx,
       CAST(CASE WHEN COALESCE(z.yjje, 0) >= COALESCE(z.djje, 0) - COALESCE(z.yhje, 0)
                 THEN 1 ELSE 0 END AS SMALLINT),
       c.xh, c.spmc, c.xhgg, c.dw, c.dj, c.sl, c.je, c.bz,
       (SELECT w.lbbh FROM wldwzl w WHERE w.dwmc = z.wldw),
       (SELECT y.lbbh FROM ygzl y WHERE y.ygxm = z.jsr),
       (SELECT p.lbbh FROM spzl p WHERE p.spmc = c.spmc AND p.xhgg = c.xhgg)
FROM shdcb c
JOIN shdzb z ON z.lsh = c.lsh;

-- Header view: the derived amounts and the customer's and handler's keys.
-- The keys are looked up by subqueries on unique keys (UQ_WLDWZL_DWMC, UQ_YGZL_YGXM):
-- a name that no longer resolves gives NULL, as an outer join would, and the engine
-- evaluates a subquery only for a statement that reads its column. Statistics over
-- years of notes read none of them unless a category is asked for (a join would have
-- looked up both for every note).
ALTER VIEW shdzbst (
  lsh, djbh, ddh, wldw, dflxr, dfdh, dfdz, jsr, cydw, cyr, cydh, ydhm,
  yf, djje, yjje, yhje, fphm, ywrq, lrsj, lry, bz, wldwxx, wlxx, yx, ysh, shr, shsj,
  bdys, yjye, yjq, WLDWID, WLDWLBBH, JSRID, JSRLBBH)
AS
SELECT z.lsh, z.djbh, z.ddh, z.wldw, z.dflxr, z.dfdh, z.dfdz, z.jsr, z.cydw, z.cyr,
       z.cydh, z.ydhm, z.yf, z.djje, z.yjje, z.yhje, z.fphm, z.ywrq, z.lrsj, z.lry,
       z.bz, z.wldwxx, z.wlxx, z.yx, z.ysh, z.shr, z.shsj,
       COALESCE(z.djje, 0) - COALESCE(z.yhje, 0),
       COALESCE(z.djje, 0) - COALESCE(z.yhje, 0) - COALESCE(z.yjje, 0),
       CAST(CASE WHEN COALESCE(z.yjje, 0) >= COALESCE(z.djje, 0) - COALESCE(z.yhje, 0)
                 THEN 1 ELSE 0 END AS SMALLINT),
       (SELECT w.id FROM wldwzl w WHERE w.dwmc = z.wldw),
       (SELECT w.lbbh FROM wldwzl w WHERE w.dwmc = z.wldw),
       (SELECT y.id FROM ygzl y WHERE y.ygxm = z.jsr),
       (SELECT y.lbbh FROM ygzl y WHERE y.ygxm = z.jsr)
FROM shdzb z;

-- What the sales statistics read. The detail statistics total every line of a date
-- range, often years of them: this view gives the rows and columns of shdmxst, but
-- its join compares the line's key with an expression of the note's key, so the notes
-- lead: they are walked in date order through IX_SHDZB_YWRQ and each note's lines come
-- through FK_SHDCB_SHDZB, instead of a key lookup of the note for each line (the plan
-- the engine takes for shdmxst over a long range, twice as slow). Single notes and
-- product price histories keep reading shdmxst, where lines may lead.
CREATE VIEW shdmxtj (
  lsh, djbh, ddh, wldw, jsr, ywrq, ysh, yx, yjq, xh, spmc, xhgg, dw, dj, sl, je, bz,
  WLDWLBBH, JSRLBBH, SPLBBH)
AS
SELECT z.lsh, z.djbh, z.ddh, z.wldw, z.jsr, z.ywrq, z.ysh, z.yx,
       CAST(CASE WHEN COALESCE(z.yjje, 0) >= COALESCE(z.djje, 0) - COALESCE(z.yhje, 0)
                 THEN 1 ELSE 0 END AS SMALLINT),
       c.xh, c.spmc, c.xhgg, c.dw, c.dj, c.sl, c.je, c.bz,
       (SELECT w.lbbh FROM wldwzl w WHERE w.dwmc = z.wldw),
       (SELECT y.lbbh FROM ygzl y WHERE y.ygxm = z.jsr),
       (SELECT p.lbbh FROM spzl p WHERE p.spmc = c.spmc AND p.xhgg = c.xhgg)
FROM shdzb z
JOIN shdcb c ON c.lsh = z.lsh || '';
