-- On a server only, once, after the schema steps made an account set's dymb.mdb
-- there. The networked edition: every operator reads the print templates (the role
-- SHDGL_OPERATOR); only those whose permission text holds "打印模板管理" may change
-- them, through the grants operator management gives their own database user.
CREATE ROLE shdgl_operator;

GRANT SELECT ON dymb TO ROLE shdgl_operator;

-- Every attachment may read which schema version the database has.
GRANT SELECT ON sjkbb TO PUBLIC;
