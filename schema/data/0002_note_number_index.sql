-- Numbering asks for the highest number of a head ("order by djbh desc rows 1 to 1")
-- and the note list pages newest first: both walk this index from the top instead
-- of sorting every note of the head or of the account set. (Ascending order walks
-- UQ_SHDZB_DJBH.)
CREATE DESCENDING INDEX IX_SHDZB_DJBH_DESC ON shdzb (djbh);
