-- The line triggers of the kept statistics totals call one procedure that adds a
-- line to or takes it from its note's and its product's totals.
SET TERM ^ ;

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

ALTER TRIGGER TR_SHDCB_TJ_AI AS
BEGIN
  EXECUTE PROCEDURE shdtjdj_hang(new.lsh, new.spmc, new.xhgg, new.sl, new.je, 1);
END^

ALTER TRIGGER TR_SHDCB_TJ_AD AS
BEGIN
  EXECUTE PROCEDURE shdtjdj_hang(old.lsh, old.spmc, old.xhgg, old.sl, old.je, -1);
END^

-- A line moved with its note's new serial key (the cascade) changes no total; any
-- other change takes the old line out and puts the new one in.
ALTER TRIGGER TR_SHDCB_TJ_AU AS
BEGIN
  IF (new.spmc IS DISTINCT FROM old.spmc OR new.xhgg IS DISTINCT FROM old.xhgg
      OR new.sl IS DISTINCT FROM old.sl OR new.je IS DISTINCT FROM old.je) THEN
  BEGIN
    EXECUTE PROCEDURE shdtjdj_hang(old.lsh, old.spmc, old.xhgg, old.sl, old.je, -1);
    EXECUTE PROCEDURE shdtjdj_hang(new.lsh, new.spmc, new.xhgg, new.sl, new.je, 1);
  END
END^

SET TERM ; ^
