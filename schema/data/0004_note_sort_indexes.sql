-- The note management list sorts, filters and pages on shdzb itself, ending every
-- sort with lsh so each note has one place, and reads a page past the middle from
-- the other end of the sort. These let it walk an index from either end instead of
-- sorting 200 000 notes for each page: lsh both ways (the default sort, newest
-- first), business date and document amount with lsh both ways (the date sort and
-- the newest/oldest date of the date tree, the amount sort).
CREATE DESCENDING INDEX IX_SHDZB_LSH_DESC ON shdzb (lsh);
CREATE INDEX IX_SHDZB_YWRQ_LSH ON shdzb (ywrq, lsh);
CREATE DESCENDING INDEX IX_SHDZB_YWRQ_LSH_DESC ON shdzb (ywrq, lsh);
CREATE INDEX IX_SHDZB_DJJE_LSH ON shdzb (djje, lsh);
CREATE DESCENDING INDEX IX_SHDZB_DJJE_LSH_DESC ON shdzb (djje, lsh);
