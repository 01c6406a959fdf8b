#pragma once
// A fresh account set for one test: a copy of the installation's template folder in
// data/<dir>, the data service logged in as "默认员工" (and the template database
// open when asked), and the reads, writes and command distribution tests run on it.
#include "AppState.h"
#include "Currency.h"
#include "KvClasses.h"
#include "Md5Routines.h"
#include "MemTable.h"
#include "SuJuMuKuai.h"
#include "TestInstall.h"

#include <memory>

class TestZangTao {
public:
    // False, with why, when the copy, the login or the template database fails.
    bool open(TestInstall &install, const QString &dir, QString *why, bool withTemplates = false)
    {
        if (!install.useNewZangTao(dir)) {
            *why = install.errorText();
            return false;
        }
        XtszInfo = DefaultXtszInfo();
        dm = std::make_unique<TDm1>();
        Dm1 = dm.get();
        QString reStr;
        if (!dm->dmDenLuYanZen(QStringLiteral("默认员工"), StrToMd5(QString()), reStr)) {
            *why = reStr;
            return false;
        }
        if (withTemplates && !dm->ConToDyMbDb()) {
            *why = QStringLiteral("dymb.mdb does not open");
            return false;
        }
        return true;
    }
    ~TestZangTao() { Dm1 = nullptr; }

    // Statements through the data service, committed together; the refusal in why.
    bool write(const QStringList &sqls, QString *why = nullptr)
    {
        QString reStr;
        TCommandInfo none;
        const bool ok = dm->dmExcSql(sqls, {}, reStr, none, Qx::WuXu);
        if (why)
            *why = reStr;
        return ok;
    }

    // A query's rows; an empty table when it fails.
    MemTable read(const QString &sql)
    {
        QList<MemTable> t;
        if (!dm->dmGetTables({sql}, t, Qx::WuXu) || t.size() != 1)
            return MemTable();
        return t.first();
    }

    // The first value as text (money as its decimal text); "<none>" without a row.
    QString scalar(const QString &sql)
    {
        const MemTable t = read(sql);
        if (!t.rowCount())
            return QStringLiteral("<none>");
        const QVariant v = t.value(0, 0);
        return v.metaType() == QMetaType::fromType<Currency>() ? v.value<Currency>().toString() : v.toString();
    }

    // Hands every queued change command to the open windows, as the timer would.
    void drain()
    {
        while (dm->commands().CmdCount() > 0)
            dm->DistributeOneCommand();
    }

    std::unique_ptr<TDm1> dm;
};
