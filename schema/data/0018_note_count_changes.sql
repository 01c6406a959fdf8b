-- The note counts (shdzbjs per month and serial-key day, shdzbje per band of amount)
-- were one row per key that every save of a note of that key updated: two
-- workstations saving notes of the same day waited for each other, and the second
-- failed with an update conflict once the first committed. Now a save only inserts
-- change rows (hb = 0), as the statistics totals do; the fold (shdzbjs_hb_pian,
-- shdzbje_hb_pian) adds them into one total row per key (hb = 1) in slices, and the
-- management window's counts sum both kinds, so they are exact whether or not the
-- fold has run.
ALTER TABLE shdzbjs DROP CONSTRAINT PK_SHDZBJS;
ALTER TABLE shdzbjs ADD hb SMALLINT DEFAULT 0 NOT NULL;
ALTER TABLE shdzbje DROP CONSTRAINT PK_SHDZBJE;
ALTER TABLE shdzbje ADD hb SMALLINT DEFAULT 0 NOT NULL;

-- the rows already there are the totals
UPDATE shdzbjs SET hb = 1;
UPDATE shdzbje SET hb = 1;

CREATE INDEX IX_SHDZBJS_NY ON shdzbjs (ny, lr, hb);
CREATE INDEX IX_SHDZBJS_HB ON shdzbjs (hb);
CREATE INDEX IX_SHDZBJE_QJ ON shdzbje (qj, hb);
CREATE INDEX IX_SHDZBJE_HB ON shdzbje (hb);

SET TERM ^ ;

ALTER PROCEDURE shdzbjs_add (adate DATE, alsh VARCHAR(32), aysh SMALLINT, ajq SMALLINT, an INTEGER) AS
  DECLARE ny INTEGER;
  DECLARE sh INTEGER;
  DECLARE wsh INTEGER;
BEGIN
  ny = COALESCE(EXTRACT(YEAR FROM :adate) * 100 + EXTRACT(MONTH FROM :adate), 0);
  sh = IIF(:aysh = 1, :an, 0);
  wsh = IIF(:aysh = 0, :an, 0);
  INSERT INTO shdzbjs (ny, lr, sl, shsl, wshsl, jqsl, shjqsl, wshjqsl, hb)
  VALUES (:ny, LEFT(:alsh, 8), :an, :sh, :wsh, :an * :ajq, :sh * :ajq, :wsh * :ajq, 0);
END^

-- The band as before (0009_note_counts_by_state.sql); a change row.
ALTER PROCEDURE shdzbje_add (aje NUMERIC(18,4), an INTEGER) AS
  DECLARE t BIGINT;
  DECLARE st BIGINT = 1;
BEGIN
  IF (aje IS NULL OR ABS(aje) >= 10000000000000) THEN
    EXIT;
  t = FLOOR(aje * 10);
  WHILE (ABS(t) >= st * 100) DO
    st = st * 10;
  t = t - MOD(t, st) - IIF(MOD(t, st) < 0, st, 0);
  INSERT INTO shdzbje (qj, sl, hb) VALUES (CAST(:t AS NUMERIC(18,4)) / 10, :an, 0);
END^

-- Slices as shdtjsp_hb_pian (0014_fold_slices.sql): at most n change rows for at most
-- ms milliseconds; a total row that counts nothing goes; ROWS 1 as in
-- shdtjkh_hb_pian (0017_customer_month_totals.sql).
CREATE PROCEDURE shdzbjs_hb_pian (n INTEGER, ms INTEGER) RETURNS (folded INTEGER, more SMALLINT) AS
  DECLARE t0 TIMESTAMP;
  DECLARE ny INTEGER;
  DECLARE lr VARCHAR(8);
  DECLARE a INTEGER;
  DECLARE b INTEGER;
  DECLARE c INTEGER;
  DECLARE d INTEGER;
  DECLARE e INTEGER;
  DECLARE f INTEGER;
  DECLARE left_n INTEGER;
BEGIN
  folded = 0;
  more = 0;
  t0 = CAST('NOW' AS TIMESTAMP);
  FOR SELECT ny, lr, sl, shsl, wshsl, jqsl, shjqsl, wshjqsl FROM shdzbjs WHERE hb = 0
      PLAN (SHDZBJS ORDER IX_SHDZBJS_HB) ORDER BY hb
      INTO :ny, :lr, :a, :b, :c, :d, :e, :f AS CURSOR k
  DO BEGIN
    IF ((n IS NOT NULL AND folded >= n)
        OR (ms IS NOT NULL AND folded > 0 AND DATEDIFF(MILLISECOND FROM t0 TO CAST('NOW' AS TIMESTAMP)) >= ms)) THEN
    BEGIN
      more = 1;
      LEAVE;
    END
    DELETE FROM shdzbjs WHERE CURRENT OF k;
    left_n = NULL;
    UPDATE shdzbjs SET sl = sl + :a, shsl = shsl + :b, wshsl = wshsl + :c, jqsl = jqsl + :d,
                       shjqsl = shjqsl + :e, wshjqsl = wshjqsl + :f
    WHERE ny = :ny AND lr = :lr AND hb = 1
    PLAN (SHDZBJS INDEX (IX_SHDZBJS_NY))
    ROWS 1
    RETURNING ABS(sl) + ABS(shsl) + ABS(wshsl) + ABS(jqsl) + ABS(shjqsl) + ABS(wshjqsl) INTO :left_n;
    IF (ROW_COUNT = 0) THEN
      INSERT INTO shdzbjs (ny, lr, sl, shsl, wshsl, jqsl, shjqsl, wshjqsl, hb)
      VALUES (:ny, :lr, :a, :b, :c, :d, :e, :f, 1);
    ELSE IF (left_n = 0) THEN
      DELETE FROM shdzbjs
      WHERE ny = :ny AND lr = :lr AND hb = 1 AND sl = 0 AND shsl = 0 AND wshsl = 0 AND jqsl = 0 AND shjqsl = 0
        AND wshjqsl = 0
      PLAN (SHDZBJS INDEX (IX_SHDZBJS_NY));
    folded = folded + 1;
  END
END^

CREATE PROCEDURE shdzbje_hb_pian (n INTEGER, ms INTEGER) RETURNS (folded INTEGER, more SMALLINT) AS
  DECLARE t0 TIMESTAMP;
  DECLARE qj NUMERIC(18,4);
  DECLARE a INTEGER;
  DECLARE left_n INTEGER;
BEGIN
  folded = 0;
  more = 0;
  t0 = CAST('NOW' AS TIMESTAMP);
  FOR SELECT qj, sl FROM shdzbje WHERE hb = 0
      PLAN (SHDZBJE ORDER IX_SHDZBJE_HB) ORDER BY hb
      INTO :qj, :a AS CURSOR k
  DO BEGIN
    IF ((n IS NOT NULL AND folded >= n)
        OR (ms IS NOT NULL AND folded > 0 AND DATEDIFF(MILLISECOND FROM t0 TO CAST('NOW' AS TIMESTAMP)) >= ms)) THEN
    BEGIN
      more = 1;
      LEAVE;
    END
    DELETE FROM shdzbje WHERE CURRENT OF k;
    left_n = NULL;
    UPDATE shdzbje SET sl = sl + :a
    WHERE qj = :qj AND hb = 1
    PLAN (SHDZBJE INDEX (IX_SHDZBJE_QJ))
    ROWS 1
    RETURNING sl INTO :left_n;
    IF (ROW_COUNT = 0) THEN
      INSERT INTO shdzbje (qj, sl, hb) VALUES (:qj, :a, 1);
    ELSE IF (left_n = 0) THEN
      DELETE FROM shdzbje WHERE qj = :qj AND hb = 1 AND sl = 0 PLAN (SHDZBJE INDEX (IX_SHDZBJE_QJ));
    folded = folded + 1;
  END
END^

SET TERM ; ^
