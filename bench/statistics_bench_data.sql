-- Books for statistics_bench, made inside the engine in one pass (the bench runs
-- this with isql-fb on a copy of the template account set): 5 customer, 5 employee
-- and 20 product categories (15 of them below the first 5), 200 customers, 20
-- handlers, 500 products (250 names with two models each, every tenth of the first 250 without a
-- model), and 200 000 delivery notes of five lines each over the five years
-- 2019-01-01 .. 2023-12-31, in date order. Every 97th note is voided, every third
-- settled, every second audited; every tenth has a discount, every fourth freight.
SET TERM ^ ;
EXECUTE BLOCK AS
  DECLARE i INTEGER = 0;
  DECLARE j INTEGER;
  DECLARE djje NUMERIC(18,4);
  DECLARE lsh VARCHAR(32);
  DECLARE p INTEGER;
BEGIN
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
  WHILE (i < 200) DO BEGIN
    INSERT INTO wldwzl (id, dwmc, lbbh) VALUES ('K' || :i, '客户' || LPAD(:i, 3, '0'), 'W' || MOD(:i, 5));
    i = i + 1;
  END
  i = 0;
  WHILE (i < 20) DO BEGIN
    INSERT INTO ygzl (id, ygxm, lbbh, kdl) VALUES ('E' || :i, '员工' || LPAD(:i, 2, '0'), 'Y' || MOD(:i, 5), 0);
    i = i + 1;
  END
  i = 0;
  WHILE (i < 500) DO BEGIN
    INSERT INTO spzl (id, spmc, xhgg, dw, dj, lbbh)
    VALUES ('P' || :i, '商品' || LPAD(MOD(:i, 250), 3, '0'), IIF(MOD(:i, 10) = 0 AND :i < 250, '', 'M' || (:i / 250)), '个',
            1 + MOD(:i, 97), 'S' || MOD(:i, 20));
    i = i + 1;
  END
  i = 0;
  WHILE (i < 200000) DO BEGIN
    lsh = 'L' || LPAD(:i, 7, '0');
    djje = 0;
    j = 1;
    WHILE (j <= 5) DO BEGIN
      djje = djje + (1 + MOD(:i + :j, 10)) * (1.5 + MOD(:i * :j, 97));
      j = j + 1;
    END
    INSERT INTO shdzb (lsh, djbh, wldw, jsr, ywrq, djje, yjje, yhje, yf, yx, ysh)
    VALUES (:lsh, 'No-' || :i, '客户' || LPAD(MOD(:i * 7, 200), 3, '0'), '员工' || LPAD(MOD(:i * 3, 20), 2, '0'),
            DATEADD(DAY, :i * 1826 / 200000, DATE '2019-01-01'), :djje,
            IIF(MOD(:i, 3) = 0, :djje - IIF(MOD(:i, 10) = 0, 1, 0), 0), IIF(MOD(:i, 10) = 0, 1, 0),
            IIF(MOD(:i, 4) = 0, 10, 0), IIF(MOD(:i, 97) = 0, 0, 1), MOD(:i, 2));
    j = 1;
    WHILE (j <= 5) DO BEGIN
      p = MOD(:i * 5 + :j * 131, 500);
      INSERT INTO shdcb (lsh, xh, spmc, xhgg, dw, dj, sl, je)
      VALUES (:lsh, :j, '商品' || LPAD(MOD(:p, 250), 3, '0'), IIF(MOD(:p, 10) = 0 AND :p < 250, '', 'M' || (:p / 250)), '个',
              1.5 + MOD(:i * :j, 97), 1 + MOD(:i + :j, 10), (1 + MOD(:i + :j, 10)) * (1.5 + MOD(:i * :j, 97)));
      j = j + 1;
    END
    i = i + 1;
  END
END^
SET TERM ; ^
COMMIT;
