-- Account-set list database (main.mdb).

-- One row per account set. Names are unique without regard to case; the folder
-- name is stored in lower case and holds only letters a-z and digits, so it can
-- never leave the data folder.
CREATE TABLE ztlb (
  ztm    VARCHAR(50) NOT NULL COLLATE UNICODE_CI,
  ztdir  VARCHAR(50) NOT NULL,
  bz     VARCHAR(200),
  jlrq   TIMESTAMP DEFAULT CURRENT_TIMESTAMP,
  CONSTRAINT PK_ZTLB PRIMARY KEY (ztdir),
  CONSTRAINT UQ_ZTLB_ZTM UNIQUE (ztm),
  CONSTRAINT CK_ZTLB_ZTDIR CHECK (ztdir SIMILAR TO '[a-z0-9]+')
);

-- The account-set management password, plain text, in the single row.
-- The chooser's prompt names the shipped default "123".
CREATE TABLE ztglmm (
  mm VARCHAR(50)
);

INSERT INTO ztglmm (mm) VALUES ('123');
