-- Counting the notes of all dates, a year or a month would read every note of it;
-- the list asks for that count at every page. shdzbjs keeps the number of notes per
-- business month (ny = yyyymm, 0 without a date) and per day of the serial key (lr,
-- its first eight characters), kept by the triggers below: a sum over at most a few
-- thousand rows gives the count, and the running sum over lr tells in which day of
-- serial keys the n-th note of the newest-first list lies, so a page deep in the
-- list is read from that day on instead of skipping every note before it.
CREATE TABLE shdzbjs (
  ny INTEGER NOT NULL,
  lr VARCHAR(8) NOT NULL,
  sl INTEGER DEFAULT 0 NOT NULL,
  CONSTRAINT PK_SHDZBJS PRIMARY KEY (ny, lr)
);

SET TERM ^ ;

CREATE PROCEDURE shdzbjs_add (adate DATE, alsh VARCHAR(32), an INTEGER) AS
  DECLARE ny INTEGER;
BEGIN
  ny = COALESCE(EXTRACT(YEAR FROM :adate) * 100 + EXTRACT(MONTH FROM :adate), 0);
  UPDATE shdzbjs SET sl = sl + :an WHERE ny = :ny AND lr = LEFT(:alsh, 8);
  IF (ROW_COUNT = 0) THEN
    INSERT INTO shdzbjs (ny, lr, sl) VALUES (:ny, LEFT(:alsh, 8), :an);
END^

CREATE TRIGGER TR_SHDZB_JS_AI FOR shdzb ACTIVE AFTER INSERT POSITION 10 AS
BEGIN
  EXECUTE PROCEDURE shdzbjs_add(new.ywrq, new.lsh, 1);
END^

CREATE TRIGGER TR_SHDZB_JS_AD FOR shdzb ACTIVE AFTER DELETE POSITION 10 AS
BEGIN
  EXECUTE PROCEDURE shdzbjs_add(old.ywrq, old.lsh, -1);
END^

CREATE TRIGGER TR_SHDZB_JS_AU FOR shdzb ACTIVE AFTER UPDATE POSITION 10 AS
BEGIN
  IF (old.ywrq IS DISTINCT FROM new.ywrq OR LEFT(old.lsh, 8) <> LEFT(new.lsh, 8)) THEN
  BEGIN
    EXECUTE PROCEDURE shdzbjs_add(old.ywrq, old.lsh, -1);
    EXECUTE PROCEDURE shdzbjs_add(new.ywrq, new.lsh, 1);
  END
END^

SET TERM ; ^

-- The notes already there, counted as the triggers would have.
INSERT INTO shdzbjs (ny, lr, sl)
SELECT COALESCE(EXTRACT(YEAR FROM ywrq) * 100 + EXTRACT(MONTH FROM ywrq), 0), LEFT(lsh, 8), COUNT(*)
FROM shdzb
GROUP BY 1, 2;
