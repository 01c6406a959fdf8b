#include "ZangTaoFuWuQi.h"

#include "AppInfo.h"
#include "AppState.h"
#include "CaoZuoYuanSql.h"
#include "CaoZuoYuanYongHu.h"
#include "FbConnection.h"
#include "My_DlgBox.h"
#include "SqlQuote.h"
#include "SuJuMuKuai.h"
#include "ZangTaoGuanLi.h"
#include "ZtFuWuJinDu.h"
#include "ZtFuWuQi.h"

#include <QSqlQuery>
#include <optional>

namespace ZangTaoFuWuQi {

namespace {

// The administrator's password, checked by attaching the list with it.
std::optional<FbServerLogin> askAdmin()
{
    QString password;
    if (!InputPrompt(QStringLiteral("请输入服务器管理员（SYSDBA）的密码："), password, u'*'))
        return std::nullopt;
    FbServerLogin admin{FuWuQi, QStringLiteral("SYSDBA"), password};
    QString error;
    if (!FbServerDatabaseExists(admin, FuWuQiZangTaoLieBiao(FuWuQi), &error)) {
        ShowPrompt(QStringLiteral("服务器管理员密码错误，或不能连接到服务器！") + u'\n' + error);
        return std::nullopt;
    }
    return admin;
}

// The account-set list on the server, attached as the administrator.
class LieBiao {
public:
    explicit LieBiao(const FbServerLogin &admin) : m_asAdmin(admin.user, admin.password)
    {
        if (!m_con.open(FuWuQiZangTaoLieBiao(FuWuQi)))
            ShowError(QStringLiteral("连接账套数据库失败!错误信息如下:"), m_con.errorText(), AppInfo.LogFile,
                      ErrLieBiao);
    }
    bool isOpen() const { return m_con.isOpen(); }

    // rows of (ztm, ztdir, sjk)
    bool read(QList<QStringList> *rows)
    {
        QSqlQuery q(m_con.database());
        q.setForwardOnly(true);
        if (!q.exec(QStringLiteral("select ztm, ztdir, sjk from ztlb")))
            return failed(q, QStringLiteral("取得账套列表时失败！"));
        while (q.next())
            rows->append({q.value(0).toString(), q.value(1).toString(), q.value(2).toString()});
        return true;
    }
    // Where an account set's books lie on the server: the file the list names, or
    // data.mdb in a folder of its own for one set up so. Empty (with the failure
    // shown) when the row cannot be read; *sjk receives the list's file name.
    QString serverDb(const QString &column, const QString &value, QString *sjk = nullptr)
    {
        QSqlQuery q(m_con.database());
        if (!q.exec(QStringLiteral("select ztdir, sjk from ztlb where %1 = %2").arg(column, QuotedStr(value)))
            || !q.next()) {
            failed(q, QStringLiteral("取得账套列表时失败！"));
            return {};
        }
        const QString file = q.value(1).toString();
        if (sjk)
            *sjk = file;
        return file.isEmpty() ? FuWuQi.Folder + u'/' + q.value(0).toString() + QStringLiteral("/data.mdb")
                              : ZtFuWuQi::LuJing(FuWuQi, file);
    }
    bool exec(const QString &sql, QString *error)
    {
        QSqlQuery q(m_con.database());
        if (q.exec(sql))
            return true;
        *error = sqlErrorText(q.lastError());
        return false;
    }

private:
    bool failed(const QSqlQuery &q, const QString &text)
    {
        ShowError(text, sqlErrorText(q.lastError()), AppInfo.LogFile, ErrLieBiao);
        return false;
    }

    FbConnection::AdminLogin m_asAdmin;
    FbConnection m_con;
};

// The progress window of a step, fed with the bytes moved; its "取消" stops the step.
struct JinDu {
    explicit JinDu(const QString &title) : window(ShowZtJinDu(title)) {}
    FbStreamProgress onBytes(const QString &stage)
    {
        return [this, stage](qint64 done, qint64 total) {
            if (window.stage)
                window.stage(stage + QStringLiteral("（%1 MB）").arg(done / (1024.0 * 1024.0), 0, 'f', 1),
                             total > 0 ? int(done * 100 / total) : 0);
            return window.tick && window.tick();
        };
    }
    ZtProgress window;
};

// A password for a new account set's operator, typed twice. Not empty: on a server
// the empty password stands as a text every copy of the program knows, and the first
// operator holds every permission. Asked again after a refusal; false when cancelled.
bool askFirstPassword(const QString &ygxm, QString *password)
{
    for (;;) {
        QString first, second;
        if (!InputPrompt(QStringLiteral("请为账套的操作员“%1”设置登录密码：").arg(ygxm), first, u'*')
            || !InputPrompt(QStringLiteral("请确认您的新密码!"), second, u'*'))
            return false;
        if (first.isEmpty())
            ShowPrompt(QStringLiteral("服务器上账套的操作员密码不能为空！"));
        else if (first != second)
            ShowPrompt(QStringLiteral("两次所输入的密码不相同!"));
        else {
            *password = first;
            return true;
        }
    }
}

// The database users of a new account set's operators, made with the passwords typed
// now, as operator management makes them (the row's digest goes with the password), in
// one transaction. *users receives their names, for undoing. False when cancelled or
// failed (shown).
bool firstOperators(const FbServerLogin &admin, const QString &folder, const QString &serverDb, QStringList *users)
{
    QList<ZtFuWuQi::CaoZuoYuan> operators;
    QString error;
    if (!ZtFuWuQi::CaoZuoYuanLieBiao(admin, serverDb, &operators, &error)) {
        ShowPrompt(QStringLiteral("创建账套数据库失败！") + u'\n' + error);
        return false;
    }
    QStringList sqls;
    for (const ZtFuWuQi::CaoZuoYuan &czy : operators) {
        QString password;
        if (!askFirstPassword(czy.ygxm, &password))
            return false;
        sqls << CaoZuoYuanSql::ShouCiYongHu(folder, czy.id, czy.ygxm, czy.qx, password);
        users->append(CaoZuoYuanYongHu::YongHuMin(folder, czy.id));
    }
    if (ZtFuWuQi::YiShiWu(admin, serverDb, sqls, &error))
        return true;
    LogError(error, AppInfo.LogFile, ZangTaoGuanLi::ErrZtListCreate);
    ShowPrompt(QStringLiteral("创建账套的操作员失败！") + u'\n' + error);
    return false;
}

// Restored books name the users of the folder their backup was made in, or none (a
// backup of the standalone edition). Each operator without a user of this folder gets
// one, with a password typed now, as a new account set's operators do; the grants the
// books hold for users of other folders go, and so do rows naming them. Those users
// belong to their own account sets and stay as they are. One transaction: all or
// nothing. *made receives the users that did not exist before, for undoing. Nothing
// is asked or changed for books of this folder whose operators have their users.
enum class HuiFuCaoZuoYuan { Done, Cancelled, Failed };
HuiFuCaoZuoYuan restoredOperators(const FbServerLogin &admin, const QString &folder, const QString &serverDb,
                                  QStringList *made, QString *error)
{
    QList<ZtFuWuQi::CaoZuoYuan> operators;
    QStringList named, ours, existing;
    if (!ZtFuWuQi::CaoZuoYuanLieBiao(admin, serverDb, &operators, error)
        || !ZtFuWuQi::YongHuLieBiao(admin, serverDb, &named, error))
        return HuiFuCaoZuoYuan::Failed;
    for (const ZtFuWuQi::CaoZuoYuan &czy : std::as_const(operators))
        ours << CaoZuoYuanYongHu::YongHuMin(folder, czy.id);
    if (!ZtFuWuQi::YiYouYongHu(admin, serverDb, ours, &existing, error))
        return HuiFuCaoZuoYuan::Failed;
    QStringList sqls;
    for (qsizetype i = 0; i < operators.size(); ++i) {
        const ZtFuWuQi::CaoZuoYuan &czy = operators.at(i);
        if (czy.dbyh == ours.at(i) && existing.contains(ours.at(i)))
            continue;
        QString password;
        if (!askFirstPassword(czy.ygxm, &password))
            return HuiFuCaoZuoYuan::Cancelled;
        sqls << CaoZuoYuanSql::ShouCiYongHu(folder, czy.id, czy.ygxm, czy.qx, password);
        if (!existing.contains(ours.at(i)))
            made->append(ours.at(i));
    }
    for (const QString &user : std::as_const(named))
        if (!ours.contains(user) && CaoZuoYuanYongHu::ShiYongHuMin(user))
            sqls << CaoZuoYuanYongHu::CheHuiQuanBu(user);
    if (sqls.isEmpty())
        return HuiFuCaoZuoYuan::Done;
    sqls << CaoZuoYuanSql::WuZhuYongHu();
    if (ZtFuWuQi::YiShiWu(admin, serverDb, sqls, error))
        return HuiFuCaoZuoYuan::Done;
    made->clear();   // the transaction took them back
    return HuiFuCaoZuoYuan::Failed;
}

// The users of this folder the replaced books' operators log in as and the restored
// books do not name: they go with the replaced books, as an account set's users go
// with it. Users of other folders are never among them. Read while both books exist;
// a failed read leaves the users (logged).
QStringList replacedUsers(const FbServerLogin &admin, const QString &folder, const QString &oldDb, const QString &newDb)
{
    QList<ZtFuWuQi::CaoZuoYuan> before;
    QStringList kept;
    QString why;
    if (!ZtFuWuQi::CaoZuoYuanLieBiao(admin, oldDb, &before, &why)
        || !ZtFuWuQi::YongHuLieBiao(admin, newDb, &kept, &why)) {
        LogError(why, AppInfo.LogFile, ZangTaoGuanLi::ErrRestore);
        return {};
    }
    QStringList gone;
    for (const ZtFuWuQi::CaoZuoYuan &czy : std::as_const(before))
        if (czy.dbyh == CaoZuoYuanYongHu::YongHuMin(folder, czy.id) && !kept.contains(czy.dbyh))
            gone << czy.dbyh;
    return gone;
}

// A new account set that cannot be finished: its users and its database go.
void undoNew(const FbServerLogin &admin, const QString &serverDb, const QStringList &users)
{
    QStringList drops;
    for (const QString &user : users)
        drops << CaoZuoYuanYongHu::ShanChu(user);
    QString ignored;
    if (!drops.isEmpty())
        ZtFuWuQi::YiShiWu(admin, serverDb, drops, &ignored);
    FbServerDrop(admin, serverDb, &ignored);
}

}   // namespace

bool XinJian(TDm1 &)
{
    const std::optional<FbServerLogin> admin = askAdmin();
    if (!admin)
        return false;
    LieBiao list(*admin);
    QList<QStringList> rows;
    if (!list.isOpen() || !list.read(&rows))
        return false;

    const std::optional<XinZangTao> form = XinZangTaoBiaoDan(rows);
    if (!form)
        return false;
    const QString &name = form->name;
    const QString &folder = form->folder;
    const QString &remark = form->remark;

    const QString sjk = ZtFuWuQi::KuMin(folder, 1);
    const QString serverDb = ZtFuWuQi::LuJing(FuWuQi, sjk);
    QString error;
    {
        JinDu progress(QStringLiteral("正在建立账套……"));
        if (!ZtFuWuQi::XinJian(*admin, AppInfo.AppPath + QStringLiteral("defzt/data.mdb"), serverDb,
                               progress.onBytes(QStringLiteral("正在服务器上建立账套数据库")), &error)) {
            ShowPrompt(QStringLiteral("创建账套数据库失败！") + u'\n' + error);
            return false;
        }
    }
    // nobody could log in to books without their operators' users
    QStringList users;
    if (!firstOperators(*admin, folder, serverDb, &users)) {
        undoNew(*admin, serverDb, {});   // the transaction took any user back with it
        return false;
    }
    const QString sql = QStringLiteral(
                            "insert into ztlb(ztm, ztdir, bz, jlrq, sjk) values (%1,%2,%3,current_timestamp,%4)")
                            .arg(QuotedStr(name), QuotedStr(folder), QuotedStr(remark), QuotedStr(sjk));
    if (!list.exec(sql, &error)) {
        LogError(error + QStringLiteral(" sql:") + sql, AppInfo.LogFile, ZangTaoGuanLi::ErrZtListCreate);
        undoNew(*admin, serverDb, users);   // no account set without its row
        ShowPrompt(QStringLiteral("创建失败！"));
        return false;
    }
    ShowPrompt(QStringLiteral("创建成功！"));
    return true;
}

bool SanCu(TDm1 &, const QString &ztm)
{
    const std::optional<FbServerLogin> admin = askAdmin();
    if (!admin)
        return false;
    if (AskYesNo(QStringLiteral("此操作将会彻底删除所选择账套的一切数据，且不可撤消，请谨慎操作！！")) == Answer::No)
        return false;
    LieBiao list(*admin);
    const QString db = list.isOpen() ? list.serverDb(QStringLiteral("ztm"), ztm) : QString();
    if (db.isEmpty())
        return false;
    // the operators' users are read before the file goes, and go after it
    QString error;
    QStringList users;
    if (!ZtFuWuQi::YongHuLieBiao(*admin, db, &users, &error))
        LogError(error, AppInfo.LogFile, ZangTaoGuanLi::ErrSanCuZangTao);   // an account set from elsewhere
    // the file first: one that is still in use stays, and so does its row
    if (!FbServerDrop(*admin, db, &error)
        || !list.exec(QStringLiteral("delete from ztlb where ztm = ") + QuotedStr(ztm), &error)) {
        ShowError(QStringLiteral("删除账套失败！"), error, AppInfo.LogFile, ZangTaoGuanLi::ErrSanCuZangTao);
        return false;
    }
    // no login stays for books that are gone; a user that cannot go is logged
    for (const QString &user : std::as_const(users))
        if (CaoZuoYuanYongHu::ShiYongHuMin(user) && !list.exec(CaoZuoYuanYongHu::ShanChu(user), &error))
            LogError(error, AppInfo.LogFile, ZangTaoGuanLi::ErrSanCuZangTao);
    ShowPrompt(QStringLiteral("删除账套成功！"));
    return true;
}

void BeiFen()
{
    const std::optional<FbServerLogin> admin = askAdmin();
    if (!admin)
        return;
    QString message;
    const QString file = ChooseBackupFile(ZtInfo.DirName, message);
    if (file.isEmpty()) {
        if (!message.isEmpty())
            ShowPrompt(message);
        return;
    }
    LieBiao list(*admin);
    const QString db = list.isOpen() ? list.serverDb(QStringLiteral("ztdir"), ZtInfo.DirName) : QString();
    if (db.isEmpty())
        return;
    QString error;
    bool ok = false;
    {
        JinDu progress(QStringLiteral("正在备份账套数据……"));
        ok = FbServerBackup(*admin, db, file,
                            progress.onBytes(QStringLiteral("正在从服务器取回备份")), &error);
    }
    if (!ok) {
        LogError(error + QStringLiteral(" db:") + db + QStringLiteral(" file:") + file, AppInfo.LogFile,
                 ZangTaoGuanLi::ErrBackup);
        ShowPrompt(QStringLiteral("账套数据备份失败！错误信息如下:") + u'\n' + error);
        return;
    }
    ShowPrompt(QStringLiteral("账套数据备份成功！"));
}

void HuiFu(TDm1 &dm)
{
    const std::optional<FbServerLogin> admin = askAdmin();
    if (!admin)
        return;
    QString message;
    const QString file = ChooseRestoreFile(ZtInfo.Name, message);
    if (file.isEmpty()) {
        if (!message.isEmpty())
            ShowPrompt(message);
        return;
    }
    LieBiao list(*admin);
    QString sjk;
    const QString old = list.isOpen() ? list.serverDb(QStringLiteral("ztdir"), ZtInfo.DirName, &sjk) : QString();
    if (old.isEmpty())
        return;
    const QString next = ZtFuWuQi::XiaYiGe(ZtInfo.DirName, sjk);
    QString error;
    bool ok = false;
    {
        JinDu progress(QStringLiteral("正在恢复账套数据……"));
        ok = ZtFuWuQi::HuiFu(*admin, file, ZtFuWuQi::LuJing(FuWuQi, next),
                             progress.onBytes(QStringLiteral("正在把备份送到服务器")), &error);
    }
    const auto failure = [&](const QString &detail) {
        LogError(detail + QStringLiteral(" file:") + file + QStringLiteral(" db:") + next, AppInfo.LogFile,
                 ZangTaoGuanLi::ErrRestore);
        ShowPrompt(QStringLiteral("账套数据恢复失败，原账套数据没有改动！错误信息如下:") + u'\n' + detail);
    };
    if (!ok)
        return failure(error);
    // nobody could log in to books whose operators have no users of this folder
    QStringList made;
    QString ignored;
    switch (restoredOperators(*admin, ZtInfo.DirName, ZtFuWuQi::LuJing(FuWuQi, next), &made, &error)) {
    case HuiFuCaoZuoYuan::Done:
        break;
    case HuiFuCaoZuoYuan::Cancelled:
        FbServerDrop(*admin, ZtFuWuQi::LuJing(FuWuQi, next), &ignored);
        ShowPrompt(QStringLiteral("账套数据恢复已取消，原账套数据没有改动。"));
        return;
    case HuiFuCaoZuoYuan::Failed:
        FbServerDrop(*admin, ZtFuWuQi::LuJing(FuWuQi, next), &ignored);
        return failure(error);
    }
    const QStringList replaced = replacedUsers(*admin, ZtInfo.DirName, old, ZtFuWuQi::LuJing(FuWuQi, next));
    // the list names the restored books from here on; the old ones go after it
    if (!list.exec(
            QStringLiteral("update ztlb set sjk = %1 where ztdir = %2").arg(QuotedStr(next), QuotedStr(ZtInfo.DirName)),
            &error)) {
        undoNew(*admin, ZtFuWuQi::LuJing(FuWuQi, next), made);
        return failure(error);
    }
    dm.CloseDm();
    if (!FbServerDrop(*admin, old, &error))
        LogError(QStringLiteral("恢复前的账套数据库未能删除：") + old + u' ' + error, AppInfo.LogFile,
                 ZangTaoGuanLi::ErrRestore);
    else
        for (const QString &user : replaced)
            if (!list.exec(CaoZuoYuanYongHu::ShanChu(user), &error))
                LogError(error, AppInfo.LogFile, ZangTaoGuanLi::ErrRestore);
    ShowPrompt(QStringLiteral("账套数据恢复成功！软件将自动关闭，请重新启动本软件！"));
    CloseConfirm = false;
    emit dm.closeRequested();
}

}   // namespace ZangTaoFuWuQi
