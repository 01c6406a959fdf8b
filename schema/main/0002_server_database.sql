-- The networked edition keeps each account set's data.mdb on the server, in the
-- server's one folder, under a name that changes with each restore ("<ztdir>.<n>.mdb"):
-- the list names it here, and a restore points the row at the new file only once it
-- is complete. The standalone edition leaves it empty (the file is data.mdb in the
-- account set's folder).
ALTER TABLE ztlb ADD sjk VARCHAR(80);
