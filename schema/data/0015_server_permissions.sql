-- The server enforces an operator's permissions as the program checks them.
--
-- In the networked edition each operator logs in to the server as a database user
-- of their own (ygdbyh: the employee and the user); the triggers below read that operator's permission text
-- (position n of qx is '1', as the program reads it) and refuse what it does not
-- grant, so a refused change stays refused whatever program or tool sends it. The
-- administrator of the server, and the embedded engine's user of the standalone
-- edition, hold every permission: the standalone edition changes nothing.
CREATE TABLE ygdbyh (
  id    VARCHAR(32) NOT NULL,
  dbyh  VARCHAR(31) NOT NULL,
  CONSTRAINT PK_YGDBYH PRIMARY KEY (id),
  CONSTRAINT UQ_YGDBYH_DBYH UNIQUE (dbyh),
  CONSTRAINT FK_YGDBYH_ID_YGZL FOREIGN KEY (id) REFERENCES ygzl (id) ON DELETE CASCADE ON UPDATE CASCADE
);

CREATE EXCEPTION shd_no_permission '没有权限';

SET TERM ^ ;

-- Whether the user of the attachment holds the permission at a position (1..44).
CREATE FUNCTION shd_qx (apos INTEGER) RETURNS BOOLEAN AS
  DECLARE t VARCHAR(500);
BEGIN
  IF (CURRENT_USER = 'SYSDBA' OR CURRENT_ROLE = 'RDB$ADMIN') THEN
    RETURN TRUE;
  SELECT FIRST 1 y.qx FROM ygdbyh d JOIN ygzl y ON y.id = d.id
  WHERE d.dbyh = CURRENT_USER AND y.kdl = 1 INTO :t;
  RETURN t IS NOT NULL AND apos BETWEEN 1 AND CHAR_LENGTH(t) AND SUBSTRING(t FROM apos FOR 1) = '1';
END^

-- Notes: add (8), edit an unaudited note (9), delete (10), audit (11), take back an
-- audit (12), void (14), restore (15), receive (16, or settle 18) and discount (17)
-- on an audited note.
CREATE TRIGGER TR_SHDZB_QX_BI FOR shdzb ACTIVE BEFORE INSERT POSITION 0 AS
BEGIN
  IF (NOT shd_qx(8)) THEN EXCEPTION shd_no_permission '没有权限：送货单添加';
END^

CREATE TRIGGER TR_SHDZB_QX_BD FOR shdzb ACTIVE BEFORE DELETE POSITION 0 AS
BEGIN
  IF (NOT shd_qx(10)) THEN EXCEPTION shd_no_permission '没有权限：送货单删除';
END^

CREATE TRIGGER TR_SHDZB_QX_BU FOR shdzb ACTIVE BEFORE UPDATE POSITION 0 AS
BEGIN
  IF (old.ysh = 0 AND new.ysh = 1 AND NOT shd_qx(11)) THEN
    EXCEPTION shd_no_permission '没有权限：送货单审核';
  IF (old.ysh = 1 AND new.ysh = 0 AND NOT shd_qx(12)) THEN
    EXCEPTION shd_no_permission '没有权限：送货单反审';
  IF (old.yx = 1 AND new.yx = 0 AND NOT shd_qx(14)) THEN
    EXCEPTION shd_no_permission '没有权限：送货单作废';
  IF (old.yx = 0 AND new.yx = 1 AND NOT shd_qx(15)) THEN
    EXCEPTION shd_no_permission '没有权限：送货单恢复';
  IF (old.ysh = 1 AND new.ysh = 1) THEN
  BEGIN
    IF (new.yjje IS DISTINCT FROM old.yjje AND NOT (shd_qx(16) OR shd_qx(18))) THEN
      EXCEPTION shd_no_permission '没有权限：送货单收款';
    IF (new.yhje IS DISTINCT FROM old.yhje AND NOT shd_qx(17)) THEN
      EXCEPTION shd_no_permission '没有权限：送货单优惠';
  END
  ELSE IF (old.ysh = 0 AND new.ysh = 0 AND NOT shd_qx(9)) THEN
    EXCEPTION shd_no_permission '没有权限：送货单修改';
END^

-- A note's lines are written with the note: adding or editing it.
CREATE TRIGGER TR_SHDCB_QX_BIUD FOR shdcb ACTIVE BEFORE INSERT OR UPDATE OR DELETE POSITION 0 AS
BEGIN
  IF (NOT (shd_qx(8) OR shd_qx(9) OR shd_qx(10))) THEN
    EXCEPTION shd_no_permission '没有权限：送货单修改';
END^

-- Basic data: deleting a record or a category of products (23), partners (29) and
-- employees (35).
CREATE TRIGGER TR_SPZL_QX_BD FOR spzl ACTIVE BEFORE DELETE POSITION 0 AS
BEGIN
  IF (NOT shd_qx(23)) THEN EXCEPTION shd_no_permission '没有权限：商品资料删除';
END^

CREATE TRIGGER TR_SPFL_QX_BD FOR spfl ACTIVE BEFORE DELETE POSITION 0 AS
BEGIN
  IF (NOT shd_qx(23)) THEN EXCEPTION shd_no_permission '没有权限：商品分类删除';
END^

CREATE TRIGGER TR_WLDWZL_QX_BD FOR wldwzl ACTIVE BEFORE DELETE POSITION 0 AS
BEGIN
  IF (NOT shd_qx(29)) THEN EXCEPTION shd_no_permission '没有权限：往来单位资料删除';
END^

CREATE TRIGGER TR_WLDWFL_QX_BD FOR wldwfl ACTIVE BEFORE DELETE POSITION 0 AS
BEGIN
  IF (NOT shd_qx(29)) THEN EXCEPTION shd_no_permission '没有权限：往来单位分类删除';
END^

CREATE TRIGGER TR_YGFL_QX_BD FOR ygfl ACTIVE BEFORE DELETE POSITION 0 AS
BEGIN
  IF (NOT shd_qx(35)) THEN EXCEPTION shd_no_permission '没有权限：员工分类删除';
END^

-- Employees: deleting one (35); making, changing or removing an operator, and their
-- database user (4). An operator may change their own password.
CREATE TRIGGER TR_YGZL_QX_BIUD FOR ygzl ACTIVE BEFORE INSERT OR UPDATE OR DELETE POSITION 0 AS
BEGIN
  IF (DELETING) THEN
  BEGIN
    IF (NOT shd_qx(35) OR (old.kdl = 1 AND NOT shd_qx(4))) THEN
      EXCEPTION shd_no_permission '没有权限：员工资料删除';
  END
  ELSE IF (INSERTING) THEN
  BEGIN
    IF (new.kdl = 1 AND NOT shd_qx(4)) THEN
      EXCEPTION shd_no_permission '没有权限：操作员管理';
  END
  ELSE IF ((new.kdl IS DISTINCT FROM old.kdl OR new.qx IS DISTINCT FROM old.qx
            OR (new.mm IS DISTINCT FROM old.mm
                AND NOT EXISTS (SELECT 1 FROM ygdbyh WHERE id = old.id AND dbyh = CURRENT_USER)))
           AND NOT shd_qx(4)) THEN
    EXCEPTION shd_no_permission '没有权限：操作员管理';
END^

CREATE TRIGGER TR_YGDBYH_QX_BIUD FOR ygdbyh ACTIVE BEFORE INSERT OR UPDATE OR DELETE POSITION 0 AS
BEGIN
  IF (NOT shd_qx(4)) THEN EXCEPTION shd_no_permission '没有权限：操作员管理';
END^

-- The numbering rule (5) and the system settings (3).
CREATE TRIGGER TR_BHGZ_QX_BIUD FOR bhgz ACTIVE BEFORE INSERT OR UPDATE OR DELETE POSITION 0 AS
BEGIN
  IF (NOT shd_qx(5)) THEN EXCEPTION shd_no_permission '没有权限：单据编号规则设置';
END^

CREATE TRIGGER TR_XTSZ_QX_BIUD FOR xtsz ACTIVE BEFORE INSERT OR UPDATE OR DELETE POSITION 0 AS
BEGIN
  IF (NOT shd_qx(3)) THEN EXCEPTION shd_no_permission '没有权限：系统设置';
END^

SET TERM ; ^
