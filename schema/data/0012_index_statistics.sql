-- What the index statistics of each table were last computed from: the rows the
-- table held then. An index keeps the selectivity it was given when it was made or
-- last measured (SET STATISTICS INDEX), and the engine plans every statement from it:
-- indexes made on the empty template keep 0 for ever and plans made for empty tables.
-- The program measures a table's indexes again when its rows have changed a lot
-- since (SuoYinTongJi.h).
CREATE TABLE sytj (
  bm  VARCHAR(63) NOT NULL,
  hs  BIGINT NOT NULL,
  sj  TIMESTAMP,
  CONSTRAINT PK_SYTJ PRIMARY KEY (bm)
);
