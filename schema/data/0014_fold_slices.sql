-- The fold of the product totals' change rows in slices: shdtjsp_hb_pian folds at
-- most n change rows for at most ms milliseconds (NULL: no bound), says how many it
-- folded and whether it stopped with change rows left (more = 1), so the program
-- folds in short transactions while it is idle and after saves, and a read folds no
-- more than one slice (the reads sum folded and unfolded rows alike). The time is
-- the clock's ('NOW'), read before each row after the first (a slice always gets
-- on); CURRENT_TIMESTAMP stands still for the whole statement.
-- The plans are named: with the statistics of an empty table the engine added the
-- two-valued hb index to the total row's lookup and read every folded row of the
-- index for each change row. The lookup's index ends in hb, so it finds the one total
-- row of a product and month and not the change rows of it still waiting; the change
-- rows are walked in the hb index's order, so a slice reads only the rows it folds
-- (an index bitmap would first gather every change row of the table).
DROP INDEX IX_SHDTJSP_NY;
CREATE INDEX IX_SHDTJSP_NY ON shdtjsp (ny, spmc, xhgg, hb);

SET TERM ^ ;

CREATE PROCEDURE shdtjsp_hb_pian (n INTEGER, ms INTEGER) RETURNS (folded INTEGER, more SMALLINT) AS
  DECLARE t0 TIMESTAMP;
  DECLARE ny DATE;
  DECLARE mc VARCHAR(100);
  DECLARE gg VARCHAR(100);
  DECLARE h INTEGER;
  DECLARE s NUMERIC(18,4);
  DECLARE j NUMERIC(18,4);
  DECLARE left_hs INTEGER;
BEGIN
  folded = 0;
  more = 0;
  t0 = CAST('NOW' AS TIMESTAMP);
  FOR SELECT ny, spmc, xhgg, hs, sl, je FROM shdtjsp WHERE hb = 0
      PLAN (SHDTJSP ORDER IX_SHDTJSP_HB) ORDER BY hb
      INTO :ny, :mc, :gg, :h, :s, :j AS CURSOR d
  DO BEGIN
    IF ((n IS NOT NULL AND folded >= n)
        OR (ms IS NOT NULL AND folded > 0 AND DATEDIFF(MILLISECOND FROM t0 TO CAST('NOW' AS TIMESTAMP)) >= ms)) THEN
    BEGIN
      more = 1;
      LEAVE;
    END
    DELETE FROM shdtjsp WHERE CURRENT OF d;
    left_hs = NULL;
    UPDATE shdtjsp SET hs = hs + :h, sl = sl + :s, je = je + :j
    WHERE ny = :ny AND spmc = :mc AND xhgg = :gg AND hb = 1
    PLAN (SHDTJSP INDEX (IX_SHDTJSP_NY))
    RETURNING hs INTO :left_hs;
    IF (ROW_COUNT = 0) THEN
      INSERT INTO shdtjsp (ny, spmc, xhgg, hs, sl, je, hb) VALUES (:ny, :mc, :gg, :h, :s, :j, 1);
    ELSE IF (left_hs = 0) THEN
      DELETE FROM shdtjsp WHERE ny = :ny AND spmc = :mc AND xhgg = :gg AND hb = 1
      PLAN (SHDTJSP INDEX (IX_SHDTJSP_NY));
    folded = folded + 1;
  END
END^

-- The whole fold, as before.
ALTER PROCEDURE shdtjsp_hb AS
  DECLARE folded INTEGER;
  DECLARE more SMALLINT;
BEGIN
  EXECUTE PROCEDURE shdtjsp_hb_pian(NULL, NULL) RETURNING_VALUES :folded, :more;
END^

SET TERM ; ^
