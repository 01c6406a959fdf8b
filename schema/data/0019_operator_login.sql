-- The networked edition's login. Before anyone has logged in, the guest
-- (SHDGL_GUEST, whose password is public) reads the names of the operators who
-- can log in (those with a database user) and their users, through this view and
-- nothing else.
CREATE VIEW czy_public (ygxm, dbyh) AS
  SELECT y.ygxm, d.dbyh FROM ygzl y JOIN ygdbyh d ON d.id = y.id WHERE y.kdl = 1;

GRANT SELECT ON czy_public TO USER SHDGL_GUEST;

-- Where each operator is logged in: the workstation that logged in last writes its
-- mark (a random text of its own) here, and the event shd_login_<user> tells the
-- workstation that logged in before that it is no longer where the operator is.
CREATE TABLE shd_denglu (
  dbyh   VARCHAR(31) NOT NULL,
  token  VARCHAR(40) NOT NULL,
  sj     TIMESTAMP DEFAULT CURRENT_TIMESTAMP,
  CONSTRAINT PK_SHD_DENGLU PRIMARY KEY (dbyh)
);

SET TERM ^ ;

-- An operator writes only their own mark.
CREATE TRIGGER TR_SHD_DENGLU_BIUD FOR shd_denglu ACTIVE BEFORE INSERT OR UPDATE OR DELETE POSITION 0 AS
BEGIN
  IF (CURRENT_USER = 'SYSDBA' OR CURRENT_ROLE = 'RDB$ADMIN') THEN
    EXIT;
  IF ((NOT DELETING AND new.dbyh IS DISTINCT FROM CURRENT_USER)
      OR (NOT INSERTING AND old.dbyh IS DISTINCT FROM CURRENT_USER)) THEN
    EXCEPTION shd_no_permission '没有权限：登录';
END^

CREATE TRIGGER TR_SHD_DENGLU_AIU FOR shd_denglu ACTIVE AFTER INSERT OR UPDATE POSITION 0 AS
BEGIN
  POST_EVENT 'shd_login_' || new.dbyh;
END^

SET TERM ; ^
