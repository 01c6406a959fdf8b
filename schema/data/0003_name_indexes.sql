-- The basic-data lists open sorted by name, descending, a page at a time ("order by
-- spmc desc rows 1 to 50"): these indexes are walked from the top instead of sorting
-- every record of a large table for each page. (Ascending order walks the unique keys.)
CREATE DESCENDING INDEX IX_WLDWZL_DWMC_DESC ON wldwzl (dwmc);
CREATE DESCENDING INDEX IX_YGZL_YGXM_DESC ON ygzl (ygxm);
CREATE DESCENDING INDEX IX_SPZL_SPMC_DESC ON spzl (spmc);
