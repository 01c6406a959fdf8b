/*
 * Builds the operator dialog, fills its list from the operator rows and sends each button to a
 * write through Dm1 under the operator-management permission. Every write takes one of two paths
 * on FuWuQi.WangLuoBan(): the plain edition runs the row statement alone, the networked one reads
 * the employee and database user, builds a YongHuBuZhou step and runs it through
 * YongHuBuZhouZhiXing. AddOperator and RemoveOperator leave the list as it is and pass a command
 * carrying the name; ExecuteCmd adds or removes that name when a command of either kind reaches
 * it.
 */
#include "CaoZuoYuanGuanLi.h"

#include "AppInfo.h"
#include "AppState.h"
#include "CaoZuoYuanQuanXianGuanLi.h"
#include "CaoZuoYuanSql.h"
#include "JiBenZiLiaoChuangKou.h"
#include "Md5Routines.h"
#include "My_DlgBox.h"
#include "SuJuMuKuai.h"
#include "WangLuoBan.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace {

QPushButton *addButton(QVBoxLayout *column, const QString &text)
{
    auto *b = new QPushButton(text);
    b->setAccessibleName(text);
    // Without auto-default, a button does not become the default just by taking focus, so Enter
    // does not press it.
    b->setAutoDefault(false);
    column->addWidget(b);
    return b;
}

// Asks for a new password twice, masked; false when cancelled or the two differ.
bool askNewPassword(const QString &firstPrompt, QString &password)
{
    QString first, second;
    if (!InputPrompt(firstPrompt, first, u'*'))
        return false;
    if (!InputPrompt(QStringLiteral("请确认您的新密码!"), second, u'*'))
        return false;
    // On every false return the caller's password is left untouched.
    if (first != second) {
        ShowPrompt(QStringLiteral("两次所输入的密码不相同!"));
        return false;
    }
    password = first;
    return true;
}

}   // namespace

bool YongHuBuZhouZhiXing(const QString &readSql,
                         const std::function<CaoZuoYuanSql::YongHuBuZhou(const CaoZuoYuanHang &)> &build,
                         const QStringList &syncSqls, const TCommandInfo &cmd, QString &reStr)
{
    QList<MemTable> tables;
    // With no Dm1 the result is false and reStr stays empty.
    if (!Dm1 || !Dm1->dmGetTables({readSql}, tables, Qx::CaoZuoYuanGuanLi))
        return false;   // the read has said why
    const MemTable &t = tables.first();
    // No row and several rows both count as a missing operator.
    if (t.rowCount() != 1) {
        reStr = QStringLiteral("操作员不存在！");
        return false;
    }
    const auto text = [&t](const char *field) {
        return t.value(0, t.fieldIndex(QString::fromLatin1(field))).toString();
    };
    // A left join with no user row yields an empty DBYH; trimming keeps surrounding blanks out of
    // the statements built from it.
    const CaoZuoYuanSql::YongHuBuZhou step = build({text("ID"), text("YGXM"), text("QX"), text("DBYH").trimmed()});
    // The step's data and dymb statements and the sync statements go in one call, together with
    // the command.
    return Dm1->dmCaoZuoYuanYongHu(step.data, step.dymb, syncSqls, reStr, cmd, Qx::CaoZuoYuanGuanLi);
}

TFrmCaoZuoYuanGuanLi::TFrmCaoZuoYuanGuanLi(QWidget *parent) : TFrmBase(parent)
{
    sName = QStringLiteral("CaoZuoYuanGuanLi");
    setWindowTitle(QStringLiteral("操作员管理"));
    auto *label = new QLabel(QStringLiteral("操作员(&L)"));
    LstCaoZuoYuan = new QListWidget;
    LstCaoZuoYuan->setAccessibleName(QStringLiteral("操作员"));
    // As buddy, the list takes focus on Alt+L.
    label->setBuddy(LstCaoZuoYuan);
    auto *left = new QVBoxLayout;
    left->addWidget(label);
    left->addWidget(LstCaoZuoYuan);
    auto *buttons = new QVBoxLayout;
    BtnTianJia = addButton(buttons, QStringLiteral("添加"));
    BtnSanCu = addButton(buttons, QStringLiteral("删除"));
    BtnQuanXian = addButton(buttons, QStringLiteral("设置权限"));
    BtnMiMa = addButton(buttons, QStringLiteral("修改密码"));
    buttons->addStretch();
    BtnTuiChu = addButton(buttons, QStringLiteral("退出"));
    auto *layout = new QHBoxLayout(this);
    layout->addLayout(left, 1);
    layout->addLayout(buttons);
    resize(360, 320);

    connect(BtnTianJia, &QPushButton::clicked, this, &TFrmCaoZuoYuanGuanLi::AddOperator);
    connect(BtnSanCu, &QPushButton::clicked, this, &TFrmCaoZuoYuanGuanLi::RemoveOperator);
    connect(BtnQuanXian, &QPushButton::clicked, this, &TFrmCaoZuoYuanGuanLi::EditPermissions);
    connect(BtnMiMa, &QPushButton::clicked, this, &TFrmCaoZuoYuanGuanLi::ChangePassword);
    connect(BtnTuiChu, &QPushButton::clicked, this, &QDialog::reject);
}

void TFrmCaoZuoYuanGuanLi::FormShow()
{
    TFrmBase::FormShow();
    // Loading is queued a moment after showing, so a failed read's reject closes a dialog that is
    // already on screen.
    QTimer::singleShot(2, this, [this] { LoadOperators(); });
}

bool TFrmCaoZuoYuanGuanLi::LoadOperators()
{
    QList<MemTable> tables;
    if (!Dm1 || !Dm1->dmGetTables({CaoZuoYuanSql::LieBiao()}, tables, Qx::CaoZuoYuanGuanLi)) {
        reject();
        return false;
    }
    LstCaoZuoYuan->clear();
    const MemTable &t = tables.first();
    // Column 0 is ygxm, the only column LieBiao selects.
    for (int r = 0; r < t.rowCount(); ++r)
        LstCaoZuoYuan->addItem(t.value(r, 0).toString());
    // The first operator is selected so the buttons have a target at once.
    if (LstCaoZuoYuan->count() > 0)
        LstCaoZuoYuan->setCurrentRow(0);
    return true;
}

QStringList TFrmCaoZuoYuanGuanLi::Operators() const
{
    QStringList names;
    for (int i = 0; i < LstCaoZuoYuan->count(); ++i)
        names << LstCaoZuoYuan->item(i)->text();
    return names;
}

QString TFrmCaoZuoYuanGuanLi::SelectedOperator() const
{
    const QListWidgetItem *item = LstCaoZuoYuan->currentItem();
    return item ? item->text() : QString();
}

int TFrmCaoZuoYuanGuanLi::rowOf(const QString &name) const
{
    for (int i = 0; i < LstCaoZuoYuan->count(); ++i)
        if (LstCaoZuoYuan->item(i)->text().compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

void TFrmCaoZuoYuanGuanLi::SelectOperator(const QString &name)
{
    const int row = rowOf(name);
    if (row >= 0)
        LstCaoZuoYuan->setCurrentRow(row);
}

void TFrmCaoZuoYuanGuanLi::AddOperator()
{
    TFrmYuanGonZiLiaoGuanLi chooser(this);
    chooser.fIsShowModal = true;
    chooser.ChuShiZhi();
    dialogs().execModal(&chooser);
    // HadSelect stays false when the chooser is closed without a choice.
    if (!chooser.HadSelect)
        return;
    const MemTable &t = chooser.ClientDataSetZb();
    const QString name = t.value(chooser.CurrentRow(), t.fieldIndex(QStringLiteral("YGXM"))).toString();
    // Checked against the list as shown, before anything is written.
    if (rowOf(name) >= 0) {
        ShowPrompt(QStringLiteral("此员工已经是操作员！"));
        return;
    }
    TCommandInfo cmd;
    cmd.MessageID = Cmd::CaoZuoYuanTianJia;
    cmd.Par1 = name;
    QString reStr;
    bool done = false;
    if (FuWuQi.WangLuoBan()) {
        // the employee by its key (names need not be unique), made an operator with a user
        const QString id = t.value(chooser.CurrentRow(), t.fieldIndex(QStringLiteral("ID"))).toString();
        // The new user's name comes from the account set's folder and the employee's id; the
        // grants from the employee's current permission text.
        done = YongHuBuZhouZhiXing(
            CaoZuoYuanSql::YuanGong(id),
            [](const CaoZuoYuanHang &h) { return CaoZuoYuanSql::TianJiaYongHu(ZtInfo.DirName, h.id, h.qx); },
            {CaoZuoYuanSql::TianJiaTonBu(name)}, cmd, reStr);
    } else {
        // Sets kdl to 1; TianJiaTonBu's select rides along as the command's sync statement.
        done = Dm1->dmExcSql({CaoZuoYuanSql::TianJia(name)}, {CaoZuoYuanSql::TianJiaTonBu(name)}, reStr, cmd,
                             Qx::CaoZuoYuanGuanLi);
    }
    if (!done) {
        ShowError(QStringLiteral("添加操作员失败!错误：") + reStr, reStr, AppInfo.LogFile, CaoZuoYuanErr::TianJia);
        return;
    }
    // The list is not changed here; ExecuteCmd adds the name.
    ShowPrompt(QStringLiteral("添加操作员成功！"));
}

void TFrmCaoZuoYuanGuanLi::RemoveOperator()
{
    const QString name = SelectedOperator();
    if (name.isEmpty())
        return;
    // Compared exactly, unlike rowOf's case-insensitive match.
    if (name == CurrentUser.Name) {
        ShowPrompt(QStringLiteral("当前登录操作员不能被删除!"));
        return;
    }
    TCommandInfo cmd;
    cmd.MessageID = Cmd::CaoZuoYuanSanCu;
    cmd.Par1 = name;
    QString reStr;
    bool done = false;
    if (FuWuQi.WangLuoBan()) {
        // The database user named in DBYH is what SanCuYongHu drops.
        done = YongHuBuZhouZhiXing(
            CaoZuoYuanSql::YongHu(name),
            [&name](const CaoZuoYuanHang &h) { return CaoZuoYuanSql::SanCuYongHu(name, h.dbyh); }, {}, cmd, reStr);
    } else {
        // Only clears kdl; the employee row stays.
        done = Dm1->dmExcSql({CaoZuoYuanSql::SanCu(name)}, {}, reStr, cmd, Qx::CaoZuoYuanGuanLi);
    }
    if (!done) {
        ShowError(QStringLiteral("删除操作员失败!错误：") + reStr, reStr, AppInfo.LogFile,
                  CaoZuoYuanErr::SanCuHuoMiMa);
        return;
    }
    ShowPrompt(QStringLiteral("操作员删除成功！"));
}

void TFrmCaoZuoYuanGuanLi::EditPermissions()
{
    const QString name = SelectedOperator();
    if (name.isEmpty())
        return;
    TFrmCaoZuoYuanQuanXianGuanLi editor(this);
    // Must be set before the editor is shown, because LoadPermissions reads it.
    editor.CtrlMemberName = name;
    editor.fIsShowModal = true;
    editor.ChuShiZhi();
    dialogs().execModal(&editor);
}

void TFrmCaoZuoYuanGuanLi::ChangePassword()
{
    const QString name = SelectedOperator();
    if (name.isEmpty())
        return;
    if (name == CurrentUser.Name)
        changeOwnPassword();
    else
        changeOtherPassword(name);
}

bool TFrmCaoZuoYuanGuanLi::changeOwnPassword()
{
    QString old;
    if (!InputPrompt(QStringLiteral("此为当前登录用户需要先输入旧密码!"), old, u'*'))
        return false;
    // The old password is checked against the digest held in memory, before anything is written.
    if (StrToMd5(old) != CurrentUser.Pass) {
        ShowPrompt(QStringLiteral("旧密码输入错误!"));
        return false;
    }
    QString password;
    if (!askNewPassword(QStringLiteral("请输入当前操作员新密码!"), password))
        return false;
    // Own password changes carry Cmd::None and pass the gate with Qx::WuXu instead of the
    // operator-management permission.
    TCommandInfo none;
    none.MessageID = Cmd::None;
    QString reStr;
    // the networked edition changes the server's password in the same transaction
    const QStringList sqls = FuWuQi.WangLuoBan() ? CaoZuoYuanSql::ZiJiMiMa(CurrentUser.Name, password)
                                                 : QStringList{CaoZuoYuanSql::MiMa(CurrentUser.Name, password)};
    if (!Dm1->dmExcSql(sqls, {}, reStr, none, Qx::WuXu)) {
        ShowError(QStringLiteral("修改用户密码失败!错误：") + reStr, reStr, AppInfo.LogFile,
                  CaoZuoYuanErr::SanCuHuoMiMa);
        return false;
    }
    // The held digest follows the new password, so a second change checks against it.
    CurrentUser.Pass = StrToMd5(password);
    Dm1->dmZiJiMiMaGaiBian(password);
    return true;
}

// Someone else's password is typed twice and masked: a typing slip would otherwise
// lock that operator out with a password nobody knows.
bool TFrmCaoZuoYuanGuanLi::changeOtherPassword(const QString &name)
{
    QString password;
    if (!askNewPassword(QStringLiteral("请输入新密码!"), password))
        return false;
    TCommandInfo none;
    none.MessageID = Cmd::None;
    QString reStr;
    bool done = false;
    if (FuWuQi.WangLuoBan()) {
        done = YongHuBuZhouZhiXing(
            CaoZuoYuanSql::YongHu(name),
            [&](const CaoZuoYuanHang &h) { return CaoZuoYuanSql::MiMaYongHu(name, h.dbyh, password); }, {}, none,
            reStr);
    } else {
        done = Dm1->dmExcSql({CaoZuoYuanSql::MiMa(name, password)}, {}, reStr, none, Qx::CaoZuoYuanGuanLi);
    }
    if (!done) {
        ShowError(QStringLiteral("修改用户密码错误!错误：") + reStr, reStr, AppInfo.LogFile,
                  CaoZuoYuanErr::SanCuHuoMiMa);
        return false;
    }
    ShowPrompt(QStringLiteral("密码修改成功!"));
    return true;
}

void TFrmCaoZuoYuanGuanLi::ExecuteCmd(const TCommandInfo &cmd)
{
    // Any other command leaves the list alone.
    if (cmd.MessageID != Cmd::CaoZuoYuanTianJia && cmd.MessageID != Cmd::CaoZuoYuanSanCu)
        return;
    // The selection is remembered by name, because adding or removing rows can move the current
    // row.
    const QString before = SelectedOperator();
    const QString name = cmd.Par1.toString();
    if (cmd.MessageID == Cmd::CaoZuoYuanTianJia) {
        // Added only when absent, so a repeated command leaves one entry; the name goes at the
        // end, not in sorted place.
        if (rowOf(name) < 0)
            LstCaoZuoYuan->addItem(name);
    } else if (const int row = rowOf(name); row >= 0) {
        // takeItem gives up ownership, so the item is deleted here.
        delete LstCaoZuoYuan->takeItem(row);
    }
    // When the remembered operator was the one removed, rowOf finds nothing and the list keeps
    // whatever row it now has.
    SelectOperator(before);
}
