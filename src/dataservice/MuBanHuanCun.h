#pragma once
// The networked edition keeps an account set's templates on the server (table dymb of
// its data.mdb) and a copy on each workstation that the chooser and the print windows
// read. The copy is a cache: it is made again at every login from the server's rows,
// so a template renamed, deleted or imported on another workstation is seen after the
// next login, and a damaged cache mends itself.
//
// The copy is built in a fresh file beside the cache and takes the cache's name only
// when every template arrived: a failure leaves the cache of the last login as it was,
// so printing still works with the templates it holds.
#include <QSqlDatabase>
#include <QString>

namespace MuBanHuanCun {

// Where a copy stops and the number its message is shown with.
enum class BuZhou {
    QingKong,   // the empty copy could not be made ("从服务器取回打印模板时出错！" 201104140920)
    ChaRu,      // a template could not be read from the server or written (201104140936)
};
constexpr qint64 ErrQingKong = 201104140920;
constexpr qint64 ErrChaRu = 201104140936;
qint64 errorNo(BuZhou step);

struct JieGuo {
    bool ok = false;
    BuZhou step = BuZhou::QingKong;
    QString error;
    int count = 0;   // templates copied
};

// The cache of the account set whose local folder is ztPath ("…/dymb.mdb").
QString WenJian(const QString &ztPath);

// Makes the cache cacheFile from emptyDymb (a template database of this version, whose
// shipped rows are removed first) and every row of server's dymb. The cache file and
// its folder are private to the user.
JieGuo QuHui(QSqlDatabase server, const QString &emptyDymb, const QString &cacheFile);

}   // namespace MuBanHuanCun
