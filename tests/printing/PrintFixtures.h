#pragma once
// A real account set for the printing tests: a copy of the installation's template
// folder (data.mdb and dymb.mdb with the default templates), the data service
// connected and logged in as "默认员工", the template database open, and the
// scripted dialog seam in force.
#include "AppInfo.h"
#include "AppState.h"
#include "DataPacket.h"
#include "FbConnection.h"
#include "KvClasses.h"
#include "Md5Routines.h"
#include "ScriptedDialogs.h"
#include "SqlQuote.h"
#include "SuJuMuKuai.h"
#include "TestInstall.h"

#include <QDir>
#include <QProcess>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QtTest>
#include <memory>

class PrintAccountSet {
public:
    // Opens a fresh account set in its own folder; false (with why) on failure.
    bool open(TestInstall &install, const QString &dir, QString *why)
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
        if (!dm->ConToDyMbDb()) {
            *why = QStringLiteral("dymb.mdb does not open");
            return false;
        }
        return true;
    }

    ~PrintAccountSet() { Dm1 = nullptr; }

    // One value of a query on data.mdb (main = true) or on dymb.mdb.
    QVariant scalar(const QString &sql, bool onData = false) const
    {
        QSqlQuery q(onData ? dm->SqlCon1() : dm->SqlConXiangGuanSeZhi());
        if (!q.exec(sql) || !q.next())
            return QStringLiteral("<none>");
        return q.value(0);
    }

    // A statement on data.mdb through the data service.
    bool write(const QString &sql, QString *why = nullptr)
    {
        QString reStr;
        TCommandInfo cmd;
        const bool ok = dm->dmExcSql({sql}, {}, reStr, cmd, Qx::WuXu);
        if (why)
            *why = reStr;
        return ok;
    }

    // Takes permission 39 "打印模板管理" away from the operator in the database.
    bool withdrawTemplatePermission()
    {
        QString text(300, u'1');
        text[38] = u'0';
        return write(QStringLiteral("update ygzl set qx = %1 where ygxm = '默认员工'").arg(QuotedStr(text)));
    }

    std::unique_ptr<TDm1> dm;
};

// The text layer of a PDF as pdftotext lays it out.
inline QString pdfText(const QString &pdf)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

inline bool havePdfToText()
{
    return !QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty();
}

// A template file that the engine loads: the default of a type, taken from the
// account set's template database.
inline QByteArray defaultTemplate(const PrintAccountSet &zt, const QString &mblx)
{
    return zt.scalar(QStringLiteral("select mb from dymb where mblx = %1 and mbm = '默认模板'").arg(QuotedStr(mblx)))
        .toByteArray();
}
