-- Print-template database (dymb.mdb): the account set's local copy of its
-- templates. mb holds the template file whole, as bytes.
CREATE TABLE dymb (
  mblx  VARCHAR(50) NOT NULL,
  mbm   VARCHAR(100) NOT NULL,
  mb    BLOB SUB_TYPE 0,
  CONSTRAINT PK_DYMB PRIMARY KEY (mblx, mbm)
);
