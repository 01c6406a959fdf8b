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
#include "PdfText.h"
#include "TestZangTao.h"

#include <QDir>
#include <QSqlQuery>
#include <QtTest>
#include <memory>

class PrintAccountSet : public TestZangTao {
public:
    // Opens a fresh account set in its own folder; false (with why) on failure.
    bool open(TestInstall &install, const QString &dir, QString *why)
    {
        return TestZangTao::open(install, dir, why, true);
    }

    // One value of a query on data.mdb (main = true) or on dymb.mdb.
    QVariant scalar(const QString &sql, bool onData = false) const
    {
        QSqlQuery q(onData ? dm->SqlCon1() : dm->SqlConXiangGuanSeZhi());
        if (!q.exec(sql) || !q.next())
            return QStringLiteral("<none>");
        return q.value(0);
    }

    // A statement on data.mdb through the data service.
    bool write(const QString &sql, QString *why = nullptr) { return TestZangTao::write({sql}, why); }

    // Takes permission 39 "打印模板管理" away from the operator in the database.
    bool withdrawTemplatePermission()
    {
        QString text(300, u'1');
        text[38] = u'0';
        return write(QStringLiteral("update ygzl set qx = %1 where ygxm = '默认员工'").arg(QuotedStr(text)));
    }

};

// A template file that the engine loads: the default of a type, taken from the
// account set's template database.
inline QByteArray defaultTemplate(const PrintAccountSet &zt, const QString &mblx)
{
    return zt.scalar(QStringLiteral("select mb from dymb where mblx = %1 and mbm = '默认模板'").arg(QuotedStr(mblx)))
        .toByteArray();
}
