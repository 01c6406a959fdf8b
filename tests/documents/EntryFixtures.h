#pragma once
// A real account set for the entry tests: the printing fixture's account set (data
// service logged in as "默认员工", template database open) with a few partners,
// employees and products, and helpers that read the stored notes back.
#include "../printing/PrintFixtures.h"

#include "Clock.h"

#include <QSqlQuery>
#include <QSqlRecord>

class EntryAccountSet : public PrintAccountSet {
public:
    bool open(TestInstall &install, const QString &dir, QString *why)
    {
        if (!PrintAccountSet::open(install, dir, why))
            return false;
        for (const QString &sql :
             {QStringLiteral("insert into wldwfl (lbbh, lbmc, cc) values ('c', '客户', 1)"),
              QStringLiteral("insert into wldwzl (id, dwmc, lbbh, lxr, lxdh, lxdz, jm) values "
                             "('w1', '华东五金有限公司', 'c', '王五', '0571-1', '城东仓库', 'HDWJ')"),
              QStringLiteral("insert into wldwzl (id, dwmc, lbbh, jm) values ('w2', '顺风物流', 'c', 'SFWL')"),
              QStringLiteral("insert into ygfl (lbbh, lbmc, cc) values ('y', '业务', 1)"),
              QStringLiteral("insert into ygzl (id, ygxm, lbbh) values ('y1', '张三', 'y')"),
              QStringLiteral("insert into spfl (lbbh, lbmc, cc) values ('p', '五金', 1)"),
              QStringLiteral("insert into spzl (id, spmc, xhgg, dw, dj, lbbh, jm) values "
                             "('s1', '六角螺栓', 'M8', '只', 1.25, 'p', 'LJLS')"),
              QStringLiteral("insert into spzl (id, spmc, xhgg, dw, dj, lbbh, jm) values "
                             "('s2', '平垫圈', 'D8', '只', 0.1, 'p', 'PDQ')"),
              QStringLiteral("insert into spzl (id, spmc, xhgg, dw, dj, lbbh, jm) values "
                             "('s3', '弹簧垫圈', 'D8', '只', 0.12, 'p', 'THDQ')")}) {
            if (!write(sql, why))
                return false;
        }
        return true;
    }

    // Rows of a query on data.mdb, each as a list of values.
    QList<QVariantList> rows(const QString &sql) const
    {
        QList<QVariantList> out;
        QSqlQuery q(dm->SqlCon1());
        if (!q.exec(sql))
            return out;
        while (q.next()) {
            QVariantList r;
            for (int i = 0; i < q.record().count(); ++i)
                r << q.value(i);
            out << r;
        }
        return out;
    }
    int count(const QString &sql) const { return scalar(sql, true).toInt(); }
};
