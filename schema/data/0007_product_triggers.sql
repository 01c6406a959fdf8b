-- A product that a note uses cannot be deleted. Lines do not point at products by
-- a foreign key (a note may name a product that is not recorded, when the settings
-- turn automatic recording off), so a trigger refuses the delete in the words of a
-- foreign-key violation, which the windows already explain.
CREATE EXCEPTION E_SPZL_IN_USE 'violation of FOREIGN KEY constraint: the product is used by delivery note lines (shdcb)';

ALTER TABLE shdcb DROP CONSTRAINT FK_SHDCB_SPZL;

-- Lines by product: the delete guard and the rename below, and the last price of a
-- product ("order by ywrq desc, lsh desc rows 1") find the product's lines here.
CREATE INDEX IX_SHDCB_SPMC_XHGG ON shdcb (spmc, xhgg);

SET TERM ^ ;

-- Fires for direct deletes and for deletes cascading from a category.
CREATE TRIGGER TR_SPZL_BD FOR spzl ACTIVE BEFORE DELETE POSITION 0 AS
BEGIN
  IF (EXISTS (SELECT 1 FROM shdcb WHERE spmc = old.spmc AND xhgg = old.xhgg)) THEN
    EXCEPTION E_SPZL_IN_USE;
END^

-- Renaming a product carries the new name and model into the notes' lines.
CREATE TRIGGER TR_SPZL_AU FOR spzl ACTIVE AFTER UPDATE POSITION 0 AS
BEGIN
  IF (new.spmc IS DISTINCT FROM old.spmc OR new.xhgg IS DISTINCT FROM old.xhgg) THEN
    UPDATE shdcb SET spmc = new.spmc, xhgg = new.xhgg
    WHERE spmc = old.spmc AND xhgg = old.xhgg;
END^

SET TERM ; ^
