-- The product month totals under the names the statements' conditions use: ywrq is
-- the month's first day, every row is of valid notes, SPLBBH the product's category.
CREATE VIEW shdtjspst (ywrq, yx, spmc, xhgg, hs, sl, je, SPLBBH) AS
SELECT t.ny, CAST(1 AS SMALLINT), t.spmc, t.xhgg, t.hs, t.sl, t.je,
       (SELECT p.lbbh FROM spzl p WHERE p.spmc = t.spmc AND p.xhgg = t.xhgg)
FROM shdtjsp t;
