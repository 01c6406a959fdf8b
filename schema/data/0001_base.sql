-- Account-set database (data.mdb), version 1: the schema account sets were first
-- made with. The steps after this file (0002_..., 0003_..., each taking version n-1
-- to n) bring it to what the program reads; the template copied for every new
-- account set is built by running them all, and an older account set is upgraded
-- by running those it lacks.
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
    ON DELETE CASCADE ON UPDATE CASCADE,
  CONSTRAINT FK_SHDCB_SPZL FOREIGN KEY (spmc, xhgg) REFERENCES spzl (spmc, xhgg)
    ON UPDATE CASCADE
);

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

SET TERM ; ^

-- Header view: the derived amounts and the customer's and handler's keys.
-- Left joins keep every note, even one whose names no longer resolve.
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
       w.id, w.lbbh, y.id, y.lbbh
FROM shdzb z
LEFT JOIN wldwzl w ON w.dwmc = z.wldw
LEFT JOIN ygzl y ON y.ygxm = z.jsr;

-- Detail view: one row per line with its header's fields and the product's
-- category (found by name and model).
CREATE VIEW shdmxst (
  lsh, djbh, ddh, wldw, jsr, ywrq, ysh, yx, yjq, xh, spmc, xhgg, dw, dj, sl, je, bz,
  WLDWLBBH, JSRLBBH, SPLBBH)
AS
SELECT c.lsh, z.djbh, z.ddh, z.wldw, z.jsr, z.ywrq, z.ysh, z.yx, z.yjq,
       c.xh, c.spmc, c.xhgg, c.dw, c.dj, c.sl, c.je, c.bz,
       z.WLDWLBBH, z.JSRLBBH, p.lbbh
FROM shdcb c
JOIN shdzbst z ON z.lsh = c.lsh
LEFT JOIN spzl p ON p.spmc = c.spmc AND p.xhgg = c.xhgg;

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
