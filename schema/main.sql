-- Account-set list database (main.mdb)
CREATE TABLE ztlb (
  ztm    VARCHAR(50) NOT NULL,
  ztdir  VARCHAR(50) NOT NULL,
  bz     VARCHAR(200),
  jlrq   TIMESTAMP DEFAULT CURRENT_TIMESTAMP,
  CONSTRAINT PK_ZTLB PRIMARY KEY (ztdir),
  CONSTRAINT UQ_ZTLB_ZTM UNIQUE (ztm)
);
CREATE TABLE ztglmm (
  mm VARCHAR(50)
);
INSERT INTO ztglmm (mm) VALUES ('123');
