-- Account-set database (data.mdb): the template copied for every new account set.
--
-- Sizes: keys hold the 17-digit clock keys with room to spare; names and texts
-- are wider than the edit forms allow; money, prices and quantities are
-- NUMERIC(18,4); flags are SMALLINT 1/0.
--
-- Error texts the windows look for: foreign keys are named after the table they
-- point to (FK_SHDZB_JSR_YGZL contains "ygzl", the partner keys contain "WLDW"),
-- unique keys report "PRIMARY or UNIQUE KEY", and deleting an operator raises
-- "CtrlMemberCanNotDelete".

CREATE EXCEPTION E_CTRL_MEMBER 'CtrlMemberCanNotDelete';
-- A product that a note uses cannot be deleted. Lines do not point at products by
-- a foreign key (a note may name a product that is not recorded, when the settings
-- turn automatic recording off), so a trigger refuses the delete in the words of a
-- foreign-key violation, which the windows already explain.
CREATE EXCEPTION E_SPZL_IN_USE 'violation of FOREIGN KEY constraint: the product is used by delivery note lines (shdcb)';

-- ---------------------------------------------------------------- categories
-- flbh is NULL for a top-level category ('' is stored as NULL so that the
-- parent key holds). Names are unique among siblings through UNIQUE (flbh,
-- lbmc): Firebird exempts a compound key only when all its columns are NULL,
-- so two top-level categories of the same name collide as well.

CREATE TABLE wldwfl (
  lbbh VARCHAR(32) NOT NULL,
  lbmc VARCHAR(100) NOT NULL,
  flbh VARCHAR(32),
  cc   INTEGER DEFAULT 1 NOT NULL,
  CONSTRAINT PK_WLDWFL PRIMARY KEY (lbbh),
  CONSTRAINT UQ_WLDWFL_LBMC UNIQUE (flbh, lbmc),
  CONSTRAINT FK_WLDWFL_FLBH FOREIGN KEY (flbh) REFERENCES wldwfl (lbbh)
    ON DELETE CASCADE ON UPDATE CASCADE
);

CREATE TABLE ygfl (
  lbbh VARCHAR(32) NOT NULL,
  lbmc VARCHAR(100) NOT NULL,
  flbh VARCHAR(32),
  cc   INTEGER DEFAULT 1 NOT NULL,
  CONSTRAINT PK_YGFL PRIMARY KEY (lbbh),
  CONSTRAINT UQ_YGFL_LBMC UNIQUE (flbh, lbmc),
  CONSTRAINT FK_YGFL_FLBH FOREIGN KEY (flbh) REFERENCES ygfl (lbbh)
    ON DELETE CASCADE ON UPDATE CASCADE
);

CREATE TABLE spfl (
  lbbh VARCHAR(32) NOT NULL,
  lbmc VARCHAR(100) NOT NULL,
  flbh VARCHAR(32),
  cc   INTEGER DEFAULT 1 NOT NULL,
  CONSTRAINT PK_SPFL PRIMARY KEY (lbbh),
  CONSTRAINT UQ_SPFL_LBMC UNIQUE (flbh, lbmc),
  CONSTRAINT FK_SPFL_FLBH FOREIGN KEY (flbh) REFERENCES spfl (lbbh)
    ON DELETE CASCADE ON UPDATE CASCADE
);

SET TERM ^ ;

CREATE TRIGGER TR_WLDWFL_BIU FOR wldwfl ACTIVE BEFORE INSERT OR UPDATE POSITION 0 AS
BEGIN
  IF (new.flbh = '') THEN new.flbh = NULL;
END^

CREATE TRIGGER TR_YGFL_BIU FOR ygfl ACTIVE BEFORE INSERT OR UPDATE POSITION 0 AS
BEGIN
  IF (new.flbh = '') THEN new.flbh = NULL;
END^

CREATE TRIGGER TR_SPFL_BIU FOR spfl ACTIVE BEFORE INSERT OR UPDATE POSITION 0 AS
BEGIN
  IF (new.flbh = '') THEN new.flbh = NULL;
END^

SET TERM ; ^

-- ---------------------------------------------------------------- basic data
-- A record without a category keeps NULL in lbbh ('' is stored as NULL).
-- Deleting a category deletes the records filed under it and under its
-- sub-categories.

CREATE TABLE wldwzl (
  id    VARCHAR(32) NOT NULL,
  dwmc  VARCHAR(100) NOT NULL,
  khh   VARCHAR(100),
  zh    VARCHAR(50),
  sh    VARCHAR(50),
  lxr   VARCHAR(50),
  lxdh  VARCHAR(50),
  cz    VARCHAR(50),
  lxdz  VARCHAR(200),
  dzyx  VARCHAR(100),
  bz    VARCHAR(500),
  lbbh  VARCHAR(32),
  jm    VARCHAR(50),
  qcys  NUMERIC(18,4) DEFAULT 0,
  CONSTRAINT PK_WLDWZL PRIMARY KEY (id),
  CONSTRAINT UQ_WLDWZL_DWMC UNIQUE (dwmc),
  CONSTRAINT FK_WLDWZL_WLDWFL FOREIGN KEY (lbbh) REFERENCES wldwfl (lbbh)
    ON DELETE CASCADE ON UPDATE CASCADE
);

-- Operators are employees with kdl = 1: mm is the password digest, qx the
-- permission text (one character per catalogue position).
CREATE TABLE ygzl (
  id    VARCHAR(32) NOT NULL,
  ygxm  VARCHAR(50) NOT NULL,
  xb    VARCHAR(10),
  csrq  DATE,
  rqrq  DATE,
  sfzh  VARCHAR(30),
  sjhm  VARCHAR(30),
  dzyj  VARCHAR(100),
  bz    VARCHAR(500),
  lbbh  VARCHAR(32),
  jm    VARCHAR(50),
  kdl   SMALLINT DEFAULT 0 NOT NULL,
  mm    VARCHAR(64),
  qx    VARCHAR(500),
  CONSTRAINT PK_YGZL PRIMARY KEY (id),
  CONSTRAINT UQ_YGZL_YGXM UNIQUE (ygxm),
  CONSTRAINT FK_YGZL_YGFL FOREIGN KEY (lbbh) REFERENCES ygfl (lbbh)
    ON DELETE CASCADE ON UPDATE CASCADE
);

-- A product is identified by name and model together; an absent model is
-- stored as '' so that the pair stays comparable (NULL would never match).
CREATE TABLE spzl (
  id    VARCHAR(32) NOT NULL,
  spmc  VARCHAR(100) NOT NULL,
  xhgg  VARCHAR(100) DEFAULT '' NOT NULL,
  dw    VARCHAR(20),
  dj    NUMERIC(18,4) DEFAULT 0,
  bz    VARCHAR(500),
  lbbh  VARCHAR(32),
  jm    VARCHAR(50),
  CONSTRAINT PK_SPZL PRIMARY KEY (id),
  CONSTRAINT UQ_SPZL_SPMC_XHGG UNIQUE (spmc, xhgg),
  CONSTRAINT FK_SPZL_SPFL FOREIGN KEY (lbbh) REFERENCES spfl (lbbh)
    ON DELETE CASCADE ON UPDATE CASCADE
);

-- The basic-data lists open sorted by name, descending, a page at a time ("order by
-- spmc desc rows 1 to 50"): these indexes are walked from the top instead of sorting
-- every record of a large table for each page. (Ascending order walks the unique keys.)
CREATE DESCENDING INDEX IX_WLDWZL_DWMC_DESC ON wldwzl (dwmc);
CREATE DESCENDING INDEX IX_YGZL_YGXM_DESC ON ygzl (ygxm);
CREATE DESCENDING INDEX IX_SPZL_SPMC_DESC ON spzl (spmc);

SET TERM ^ ;

CREATE TRIGGER TR_WLDWZL_BIU FOR wldwzl ACTIVE BEFORE INSERT OR UPDATE POSITION 0 AS
BEGIN
  IF (new.lbbh = '') THEN new.lbbh = NULL;
END^

CREATE TRIGGER TR_YGZL_BIU FOR ygzl ACTIVE BEFORE INSERT OR UPDATE POSITION 0 AS
BEGIN
  IF (new.lbbh = '') THEN new.lbbh = NULL;
  IF (new.kdl IS NULL) THEN new.kdl = 0;
END^

-- Fires for direct deletes and for deletes cascading from a category.
CREATE TRIGGER TR_YGZL_BD FOR ygzl ACTIVE BEFORE DELETE POSITION 0 AS
BEGIN
  IF (old.kdl = 1) THEN
    EXCEPTION E_CTRL_MEMBER 'CtrlMemberCanNotDelete: ' || old.ygxm;
END^

CREATE TRIGGER TR_SPZL_BIU FOR spzl ACTIVE BEFORE INSERT OR UPDATE POSITION 0 AS
BEGIN
  IF (new.lbbh = '') THEN new.lbbh = NULL;
  IF (new.xhgg IS NULL) THEN new.xhgg = '';
END^

SET TERM ; ^

-- ---------------------------------------------------------------- delivery notes
-- Notes name their customer, carrier, handler and products. Deleting a record
-- that a note uses is refused (FOREIGN KEY); renaming it carries the new name
-- into the notes, so a note never loses its partner or product.

CREATE TABLE shdzb (
  lsh     VARCHAR(32) NOT NULL,
  djbh    VARCHAR(50),
  ddh     VARCHAR(50),
  wldw    VARCHAR(100),
  dflxr   VARCHAR(50),
  dfdh    VARCHAR(50),
  dfdz    VARCHAR(200),
  jsr     VARCHAR(50),
  cydw    VARCHAR(100),
  cyr     VARCHAR(50),
  cydh    VARCHAR(50),
  ydhm    VARCHAR(50),
  yf      NUMERIC(18,4) DEFAULT 0,
  djje    NUMERIC(18,4) DEFAULT 0,
  yjje    NUMERIC(18,4) DEFAULT 0,
  yhje    NUMERIC(18,4) DEFAULT 0,
  fphm    VARCHAR(50),
  ywrq    DATE,
  lrsj    TIMESTAMP DEFAULT CURRENT_TIMESTAMP,
  lry     VARCHAR(50),
  bz      VARCHAR(500),
  wldwxx  SMALLINT DEFAULT 0,
  wlxx    SMALLINT DEFAULT 0,
  yx      SMALLINT DEFAULT 1,
  ysh     SMALLINT DEFAULT 0,
  shr     VARCHAR(50),
  shsj    TIMESTAMP,
  CONSTRAINT PK_SHDZB PRIMARY KEY (lsh),
  CONSTRAINT UQ_SHDZB_DJBH UNIQUE (djbh),
  CONSTRAINT FK_SHDZB_WLDW_WLDWZL FOREIGN KEY (wldw) REFERENCES wldwzl (dwmc)
    ON UPDATE CASCADE,
  CONSTRAINT FK_SHDZB_CYDW_WLDWZL FOREIGN KEY (cydw) REFERENCES wldwzl (dwmc)
    ON UPDATE CASCADE,
  CONSTRAINT FK_SHDZB_JSR_YGZL FOREIGN KEY (jsr) REFERENCES ygzl (ygxm)
    ON UPDATE CASCADE
);

CREATE INDEX IX_SHDZB_YWRQ ON shdzb (ywrq);
-- Numbering asks for the highest number of a head ("order by djbh desc rows 1 to 1")
-- and the note list pages newest first: both walk this index from the top instead
-- of sorting every note of the head or of the account set. (Ascending order walks
-- UQ_SHDZB_DJBH.)
CREATE DESCENDING INDEX IX_SHDZB_DJBH_DESC ON shdzb (djbh);

-- The note management list sorts, filters and pages on shdzb itself, ending every
-- sort with lsh so each note has one place, and reads a page past the middle from
-- the other end of the sort. These let it walk an index from either end instead of
-- sorting 200 000 notes for each page: lsh both ways (the default sort, newest
-- first), business date and document amount with lsh both ways (the date sort and
-- the newest/oldest date of the date tree, the amount sort).
CREATE DESCENDING INDEX IX_SHDZB_LSH_DESC ON shdzb (lsh);
CREATE INDEX IX_SHDZB_YWRQ_LSH ON shdzb (ywrq, lsh);
CREATE DESCENDING INDEX IX_SHDZB_YWRQ_LSH_DESC ON shdzb (ywrq, lsh);
CREATE INDEX IX_SHDZB_DJJE_LSH ON shdzb (djje, lsh);
CREATE DESCENDING INDEX IX_SHDZB_DJJE_LSH_DESC ON shdzb (djje, lsh);

-- Counting the notes of all dates, a year or a month would read every note of it;
-- the list asks for that count at every page. shdzbjs keeps the number of notes per
-- business month (ny = yyyymm, 0 without a date) and per day of the serial key (lr,
-- its first eight characters), kept by the triggers below: a sum over at most a few
-- thousand rows gives the count, and the running sum over lr tells in which day of
-- serial keys the n-th note of the newest-first list lies, so a page deep in the
-- list is read from that day on instead of skipping every note before it.
-- The same is kept per state the list filters on, so that "audited", "settled" and
-- their opposites count and page the same way: shsl audited (ysh = 1), wshsl not
-- audited (ysh = 0), jqsl settled (received at least the receivable), shjqsl and
-- wshjqsl settled among the audited and the unaudited.
CREATE TABLE shdzbjs (
  ny INTEGER NOT NULL,
  lr VARCHAR(8) NOT NULL,
  sl INTEGER DEFAULT 0 NOT NULL,
  shsl INTEGER DEFAULT 0 NOT NULL,
  wshsl INTEGER DEFAULT 0 NOT NULL,
  jqsl INTEGER DEFAULT 0 NOT NULL,
  shjqsl INTEGER DEFAULT 0 NOT NULL,
  wshjqsl INTEGER DEFAULT 0 NOT NULL,
  CONSTRAINT PK_SHDZBJS PRIMARY KEY (ny, lr)
);

-- The number of notes per band of document amount (qj, the band's lowest amount; see
-- shdzbje_add), for a page deep in the list of all notes sorted by amount.
CREATE TABLE shdzbje (
  qj NUMERIC(18,4) NOT NULL,
  sl INTEGER DEFAULT 0 NOT NULL,
  CONSTRAINT PK_SHDZBJE PRIMARY KEY (qj)
);

SET TERM ^ ;

-- Adds an (a negative) number of notes of one date, serial key and state.
CREATE PROCEDURE shdzbjs_add (adate DATE, alsh VARCHAR(32), aysh SMALLINT, ajq SMALLINT, an INTEGER) AS
  DECLARE ny INTEGER;
  DECLARE sh INTEGER;
  DECLARE wsh INTEGER;
BEGIN
  ny = COALESCE(EXTRACT(YEAR FROM :adate) * 100 + EXTRACT(MONTH FROM :adate), 0);
  sh = IIF(:aysh = 1, :an, 0);
  wsh = IIF(:aysh = 0, :an, 0);
  UPDATE shdzbjs SET sl = sl + :an, shsl = shsl + :sh, wshsl = wshsl + :wsh, jqsl = jqsl + :an * :ajq,
                     shjqsl = shjqsl + :sh * :ajq, wshjqsl = wshjqsl + :wsh * :ajq
  WHERE ny = :ny AND lr = LEFT(:alsh, 8);
  IF (ROW_COUNT = 0) THEN
    INSERT INTO shdzbjs (ny, lr, sl, shsl, wshsl, jqsl, shjqsl, wshjqsl)
    VALUES (:ny, LEFT(:alsh, 8), :an, :sh, :wsh, :an * :ajq, :sh * :ajq, :wsh * :ajq);
END^

-- Adds an (a negative) number of notes of one document amount to its band: the
-- amount's first two significant digits (tenths below 10), rounded down, so 1 234.5
-- is counted at 1 200 and -35.5 at -36. Each band is the range from its amount to
-- the next band's, so the running sum over the bands tells between which amounts
-- the n-th note of the amount sort lies. Notes without an amount, and amounts of ten
-- trillion and more (whose tenths would not fit the arithmetic), are not counted: the
-- list then pages without the bands.
CREATE PROCEDURE shdzbje_add (aje NUMERIC(18,4), an INTEGER) AS
  DECLARE t BIGINT;
  DECLARE st BIGINT = 1;
BEGIN
  IF (aje IS NULL OR ABS(aje) >= 10000000000000) THEN
    EXIT;
  t = FLOOR(aje * 10);
  WHILE (ABS(t) >= st * 100) DO
    st = st * 10;
  t = t - MOD(t, st) - IIF(MOD(t, st) < 0, st, 0);
  UPDATE shdzbje SET sl = sl + :an WHERE qj = CAST(:t AS NUMERIC(18,4)) / 10;
  IF (ROW_COUNT = 0) THEN
    INSERT INTO shdzbje (qj, sl) VALUES (CAST(:t AS NUMERIC(18,4)) / 10, :an);
END^

-- yjq (settled) is written out as the header view has it: these run for every note
-- a statement changes.
CREATE TRIGGER TR_SHDZB_JS_AI FOR shdzb ACTIVE AFTER INSERT POSITION 10 AS
BEGIN
  EXECUTE PROCEDURE shdzbjs_add(new.ywrq, new.lsh, new.ysh,
    IIF(COALESCE(new.yjje, 0) >= COALESCE(new.djje, 0) - COALESCE(new.yhje, 0), 1, 0), 1);
  EXECUTE PROCEDURE shdzbje_add(new.djje, 1);
END^

CREATE TRIGGER TR_SHDZB_JS_AD FOR shdzb ACTIVE AFTER DELETE POSITION 10 AS
BEGIN
  EXECUTE PROCEDURE shdzbjs_add(old.ywrq, old.lsh, old.ysh,
    IIF(COALESCE(old.yjje, 0) >= COALESCE(old.djje, 0) - COALESCE(old.yhje, 0), 1, 0), -1);
  EXECUTE PROCEDURE shdzbje_add(old.djje, -1);
END^

-- An update moves a note between counts only when its month, serial-key day, state
-- or amount changes, so most updates (a payment that leaves it open, a remark) write
-- nothing here. A batch settlement adds its notes to the settled counts in one
-- statement ahead of its update and says so in SHDZBJS_JQ; its notes' change of
-- state is then not counted again, note by note.
CREATE TRIGGER TR_SHDZB_JS_AU FOR shdzb ACTIVE AFTER UPDATE POSITION 10 AS
  DECLARE ojq SMALLINT;
  DECLARE njq SMALLINT;
BEGIN
  ojq = IIF(COALESCE(old.yjje, 0) >= COALESCE(old.djje, 0) - COALESCE(old.yhje, 0), 1, 0);
  njq = IIF(COALESCE(new.yjje, 0) >= COALESCE(new.djje, 0) - COALESCE(new.yhje, 0), 1, 0);
  IF (ojq <> njq AND RDB$GET_CONTEXT('USER_TRANSACTION', 'SHDZBJS_JQ') = '1') THEN
    ojq = njq;
  IF (old.ywrq IS DISTINCT FROM new.ywrq OR LEFT(old.lsh, 8) <> LEFT(new.lsh, 8)
      OR old.ysh IS DISTINCT FROM new.ysh OR ojq <> njq) THEN
  BEGIN
    EXECUTE PROCEDURE shdzbjs_add(old.ywrq, old.lsh, old.ysh, ojq, -1);
    EXECUTE PROCEDURE shdzbjs_add(new.ywrq, new.lsh, new.ysh, njq, 1);
  END
  IF (old.djje IS DISTINCT FROM new.djje) THEN
  BEGIN
    EXECUTE PROCEDURE shdzbje_add(old.djje, -1);
    EXECUTE PROCEDURE shdzbje_add(new.djje, 1);
  END
END^

SET TERM ; ^

CREATE TABLE shdcb (
  lsh   VARCHAR(32) NOT NULL,
  xh    INTEGER NOT NULL,
  spmc  VARCHAR(100) NOT NULL,
  xhgg  VARCHAR(100) DEFAULT '' NOT NULL,
  dw    VARCHAR(20),
  dj    NUMERIC(18,4) DEFAULT 0,
  sl    NUMERIC(18,4) DEFAULT 0,
  je    NUMERIC(18,4) DEFAULT 0,
  bz    VARCHAR(500),
  CONSTRAINT PK_SHDCB PRIMARY KEY (lsh, xh),
  CONSTRAINT FK_SHDCB_SHDZB FOREIGN KEY (lsh) REFERENCES shdzb (lsh)
    ON DELETE CASCADE ON UPDATE CASCADE
);

-- Lines by product: the delete guard and the rename below, and the last price of a
-- product ("order by ywrq desc, lsh desc rows 1") find the product's lines here.
CREATE INDEX IX_SHDCB_SPMC_XHGG ON shdcb (spmc, xhgg);

SET TERM ^ ;

-- An empty carrier means "no carrier": stored as NULL so the partner key holds.
CREATE TRIGGER TR_SHDZB_BIU FOR shdzb ACTIVE BEFORE INSERT OR UPDATE POSITION 0 AS
BEGIN
  IF (new.cydw = '') THEN new.cydw = NULL;
END^

CREATE TRIGGER TR_SHDCB_BIU FOR shdcb ACTIVE BEFORE INSERT OR UPDATE POSITION 0 AS
BEGIN
  IF (new.xhgg IS NULL) THEN new.xhgg = '';
END^

-- Fires for direct deletes and for deletes cascading from a category.
CREATE TRIGGER TR_SPZL_BD FOR spzl ACTIVE BEFORE DELETE POSITION 0 AS
BEGIN
  IF (EXISTS (SELECT 1 FROM shdcb WHERE spmc = old.spmc AND xhgg = old.xhgg)) THEN
    EXCEPTION E_SPZL_IN_USE;
END^

-- Renaming a product carries the new name and model into the notes' lines.
CREATE TRIGGER TR_SPZL_AU FOR spzl ACTIVE AFTER UPDATE POSITION 0 AS
BEGIN
  IF (new.spmc IS DISTINCT FROM old.spmc OR new.xhgg IS DISTINCT FROM old.xhgg) THEN
    UPDATE shdcb SET spmc = new.spmc, xhgg = new.xhgg
    WHERE spmc = old.spmc AND xhgg = old.xhgg;
END^

SET TERM ; ^

-- Header view: the derived amounts and the customer's and handler's keys.
-- The keys are looked up by subqueries on unique keys (UQ_WLDWZL_DWMC, UQ_YGZL_YGXM):
-- a name that no longer resolves gives NULL, as an outer join would, and the engine
-- evaluates a subquery only for a statement that reads its column. Statistics over
-- years of notes read none of them unless a category is asked for (a join would have
-- looked up both for every note).
CREATE VIEW shdzbst (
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

-- Detail view: one row per line with its header's fields and the product's
-- category (found by name and model). It reads shdzb itself rather than the header
-- view, and takes the categories by subqueries, for the reasons above.
CREATE VIEW shdmxst (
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

-- ---------------------------------------------------------------- detail procedures
-- Each returns the record's columns plus lbpath: the root's display name, then
-- the category names from the top down, joined by "\" ("(所有)\A\B"). The
-- walk up the tree stops after 1000 steps so a damaged parent chain cannot
-- loop forever.

SET TERM ^ ;

CREATE PROCEDURE fun_wldwxq (aid VARCHAR(32), aroot VARCHAR(100))
RETURNS (
  id VARCHAR(32), dwmc VARCHAR(100), khh VARCHAR(100), zh VARCHAR(50), sh VARCHAR(50),
  lxr VARCHAR(50), lxdh VARCHAR(50), cz VARCHAR(50), lxdz VARCHAR(200), dzyx VARCHAR(100),
  bz VARCHAR(500), lbbh VARCHAR(32), jm VARCHAR(50), qcys NUMERIC(18,4),
  lbpath VARCHAR(4000))
AS
DECLARE code VARCHAR(32);
DECLARE parent VARCHAR(32);
DECLARE nm VARCHAR(100);
DECLARE steps INTEGER;
BEGIN
  FOR SELECT id, dwmc, khh, zh, sh, lxr, lxdh, cz, lxdz, dzyx, bz, lbbh, jm, qcys
      FROM wldwzl WHERE id = :aid
      INTO :id, :dwmc, :khh, :zh, :sh, :lxr, :lxdh, :cz, :lxdz, :dzyx, :bz, :lbbh, :jm, :qcys
  DO BEGIN
    lbpath = '';
    code = lbbh;
    steps = 0;
    WHILE (code IS NOT NULL AND steps < 1000) DO BEGIN
      nm = NULL;
      parent = NULL;
      SELECT lbmc, flbh FROM wldwfl WHERE lbbh = :code INTO :nm, :parent;
      IF (nm IS NULL) THEN LEAVE;
      lbpath = '\' || nm || lbpath;
      code = parent;
      steps = steps + 1;
    END
    lbpath = COALESCE(aroot, '') || lbpath;
    SUSPEND;
  END
END^

CREATE PROCEDURE fun_ygxxxq (aid VARCHAR(32), aroot VARCHAR(100))
RETURNS (
  id VARCHAR(32), ygxm VARCHAR(50), xb VARCHAR(10), csrq DATE, rqrq DATE,
  sfzh VARCHAR(30), sjhm VARCHAR(30), dzyj VARCHAR(100), bz VARCHAR(500),
  lbbh VARCHAR(32), jm VARCHAR(50), kdl SMALLINT, mm VARCHAR(64), qx VARCHAR(500),
  lbpath VARCHAR(4000))
AS
DECLARE code VARCHAR(32);
DECLARE parent VARCHAR(32);
DECLARE nm VARCHAR(100);
DECLARE steps INTEGER;
BEGIN
  FOR SELECT id, ygxm, xb, csrq, rqrq, sfzh, sjhm, dzyj, bz, lbbh, jm, kdl, mm, qx
      FROM ygzl WHERE id = :aid
      INTO :id, :ygxm, :xb, :csrq, :rqrq, :sfzh, :sjhm, :dzyj, :bz, :lbbh, :jm, :kdl, :mm, :qx
  DO BEGIN
    lbpath = '';
    code = lbbh;
    steps = 0;
    WHILE (code IS NOT NULL AND steps < 1000) DO BEGIN
      nm = NULL;
      parent = NULL;
      SELECT lbmc, flbh FROM ygfl WHERE lbbh = :code INTO :nm, :parent;
      IF (nm IS NULL) THEN LEAVE;
      lbpath = '\' || nm || lbpath;
      code = parent;
      steps = steps + 1;
    END
    lbpath = COALESCE(aroot, '') || lbpath;
    SUSPEND;
  END
END^

CREATE PROCEDURE fun_spxq (aid VARCHAR(32), aroot VARCHAR(100))
RETURNS (
  id VARCHAR(32), spmc VARCHAR(100), xhgg VARCHAR(100), dw VARCHAR(20), dj NUMERIC(18,4),
  bz VARCHAR(500), lbbh VARCHAR(32), jm VARCHAR(50),
  lbpath VARCHAR(4000))
AS
DECLARE code VARCHAR(32);
DECLARE parent VARCHAR(32);
DECLARE nm VARCHAR(100);
DECLARE steps INTEGER;
BEGIN
  FOR SELECT id, spmc, xhgg, dw, dj, bz, lbbh, jm
      FROM spzl WHERE id = :aid
      INTO :id, :spmc, :xhgg, :dw, :dj, :bz, :lbbh, :jm
  DO BEGIN
    lbpath = '';
    code = lbbh;
    steps = 0;
    WHILE (code IS NOT NULL AND steps < 1000) DO BEGIN
      nm = NULL;
      parent = NULL;
      SELECT lbmc, flbh FROM spfl WHERE lbbh = :code INTO :nm, :parent;
      IF (nm IS NULL) THEN LEAVE;
      lbpath = '\' || nm || lbpath;
      code = parent;
      steps = steps + 1;
    END
    lbpath = COALESCE(aroot, '') || lbpath;
    SUSPEND;
  END
END^

SET TERM ; ^

-- ---------------------------------------------------------------- rules and settings
-- stm is compared without regard to case: 'SHDZBST', 'shdzbst' and 'Shdzbst'
-- name the same rule.
CREATE TABLE bhgz (
  stm  VARCHAR(50) NOT NULL COLLATE UNICODE_CI,
  qz   VARCHAR(20),
  bhw  VARCHAR(10),
  CONSTRAINT PK_BHGZ PRIMARY KEY (stm),
  CONSTRAINT UNQ1_BHGZ UNIQUE (qz)
);

-- At most one row; decimals are limited to what the NUMERIC(18,4) columns hold.
CREATE TABLE xtsz (
  djxsw     INTEGER DEFAULT 2,
  slxsw     INTEGER DEFAULT 2,
  jexsw     INTEGER DEFAULT 2,
  gsm       VARCHAR(200),
  gsdz      VARCHAR(200),
  lxr       VARCHAR(50),
  dh        VARCHAR(50),
  cz        VARCHAR(50),
  yb        VARCHAR(20),
  wz        VARCHAR(200),
  yj        VARCHAR(100),
  ZDJXSP    SMALLINT DEFAULT 1,
  ZDJXYG    SMALLINT DEFAULT 1,
  ZDJXWLDW  SMALLINT DEFAULT 1,
  CONSTRAINT CK_XTSZ_XSW CHECK (djxsw BETWEEN 0 AND 4 AND slxsw BETWEEN 0 AND 4
                                AND jexsw BETWEEN 0 AND 4)
);

-- Master copy of the account set's print templates (the local copy is dymb.mdb).
CREATE TABLE dymb (
  mblx  VARCHAR(50) NOT NULL,
  mbm   VARCHAR(100) NOT NULL,
  mb    BLOB SUB_TYPE 0,
  CONSTRAINT PK_DYMB PRIMARY KEY (mblx, mbm)
);

-- ---------------------------------------------------------------- template content
-- What the account-set initialisation leaves, plus one system category per
-- category table: "默认分类" at the top level with the code of 17 zeros, which
-- no clock key can take. New account sets start without categories (the
-- initialisation deletes them); the template itself shows each tree non-empty.
INSERT INTO wldwfl (lbbh, lbmc, flbh, cc) VALUES ('00000000000000000', '默认分类', NULL, 1);
INSERT INTO ygfl (lbbh, lbmc, flbh, cc) VALUES ('00000000000000000', '默认分类', NULL, 1);
INSERT INTO spfl (lbbh, lbmc, flbh, cc) VALUES ('00000000000000000', '默认分类', NULL, 1);

INSERT INTO bhgz (stm, qz, bhw) VALUES ('SHDZBST', 'No-', '4204');

-- The default operator: every permission position set, no password.
INSERT INTO ygzl (id, ygxm, kdl, qx) VALUES ('001', '默认员工', 1,
  '111111111111111111111111111111111111111111111111111111111111111111111111111111111111111111111111111111111111111111111111111111111111111111111111111111111111111111111111111111111111111111111111111111111111111111111111111111111111111111111111111111111111111111111111111111111111111111111111111111111111');

-- ---------------------------------------------------------------- statistics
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

-- The product month totals under the names the statements' conditions use: ywrq is
-- the month's first day, every row is of valid notes, SPLBBH the product's category.
CREATE VIEW shdtjspst (ywrq, yx, spmc, xhgg, hs, sl, je, SPLBBH) AS
SELECT t.ny, CAST(1 AS SMALLINT), t.spmc, t.xhgg, t.hs, t.sl, t.je,
       (SELECT p.lbbh FROM spzl p WHERE p.spmc = t.spmc AND p.xhgg = t.xhgg)
FROM shdtjsp t;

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
-- no row of their note (shdtjdj_hang).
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

-- A line added to (an = 1) or taken from (an = -1) its note's totals and, for a valid
-- note, its product's month totals. No row of the note: the note is being deleted and
-- has taken its lines out itself (TR_SHDZB_TJ_AD).
CREATE PROCEDURE shdtjdj_hang (alsh VARCHAR(32), aspmc VARCHAR(100), axhgg VARCHAR(100), asl NUMERIC(18,4),
                               aje NUMERIC(18,4), an INTEGER) AS
  DECLARE d DATE;
  DECLARE v SMALLINT;
BEGIN
  UPDATE shdtjdj SET hs = hs + :an, sl = sl + :an * COALESCE(:asl, 0), je = je + :an * COALESCE(:aje, 0)
  WHERE lsh = :alsh
  RETURNING ywrq, yx INTO :d, :v;
  IF (v = 1) THEN EXECUTE PROCEDURE shdtjsp_add(d, aspmc, axhgg, an, an * asl, an * aje);
END^

CREATE TRIGGER TR_SHDCB_TJ_AI FOR shdcb ACTIVE AFTER INSERT POSITION 20 AS
BEGIN
  EXECUTE PROCEDURE shdtjdj_hang(new.lsh, new.spmc, new.xhgg, new.sl, new.je, 1);
END^

CREATE TRIGGER TR_SHDCB_TJ_AD FOR shdcb ACTIVE AFTER DELETE POSITION 20 AS
BEGIN
  EXECUTE PROCEDURE shdtjdj_hang(old.lsh, old.spmc, old.xhgg, old.sl, old.je, -1);
END^

-- A line moved with its note's new serial key (the cascade) changes no total; any
-- other change takes the old line out and puts the new one in.
CREATE TRIGGER TR_SHDCB_TJ_AU FOR shdcb ACTIVE AFTER UPDATE POSITION 20 AS
BEGIN
  IF (new.spmc IS DISTINCT FROM old.spmc OR new.xhgg IS DISTINCT FROM old.xhgg
      OR new.sl IS DISTINCT FROM old.sl OR new.je IS DISTINCT FROM old.je) THEN
  BEGIN
    EXECUTE PROCEDURE shdtjdj_hang(old.lsh, old.spmc, old.xhgg, old.sl, old.je, -1);
    EXECUTE PROCEDURE shdtjdj_hang(new.lsh, new.spmc, new.xhgg, new.sl, new.je, 1);
  END
END^

SET TERM ; ^
