-- The schema version of a database, in its single row: the number of the last
-- upgrade step (schema/<database>/NNNN_....sql) it has been through. A database
-- without this table was made before it existed; the program tells its version
-- from what it holds.
CREATE TABLE sjkbb (
  id  SMALLINT DEFAULT 1 NOT NULL,
  bbh INTEGER NOT NULL,
  CONSTRAINT PK_SJKBB PRIMARY KEY (id),
  CONSTRAINT CK_SJKBB_ID CHECK (id = 1)
);
