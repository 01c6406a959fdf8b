#pragma once
// Notes of several customers, handlers, months and states on a real account set, for
// the tests of the note management window and its SQL. Every note is written through
// the data service's document save, as the entry window writes it.
#include "AppState.h"
#include "Clock.h"
#include "KvClasses.h"
#include "Md5Routines.h"
#include "MemTable.h"
#include "ScriptedDialogs.h"
#include "SqlQuote.h"
#include "SuJuMuKuai.h"
#include "TestZangTao.h"

#include <QDate>
#include <QtTest>
#include <memory>

struct GuanLiNote {
    QString wldw;
    QString jsr;
    QDate ywrq;
    int lines;
    QString amount;   // of each line
    QString yjje;
    int yx;
};

class GuanLiAccountSet : public TestZangTao {
public:
    // Partners A1, A2 (category "甲" and its child "甲一"), B1 (category "乙"), C1 (no
    // category); handlers H1 (category "员甲"), H2; products P1, P2.
    bool addBasicData(QString *why)
    {
        return write({QStringLiteral("insert into wldwfl (lbbh, lbmc, flbh, cc) values ('ca', '甲', null, 1)"),
                      QStringLiteral("insert into wldwfl (lbbh, lbmc, flbh, cc) values ('ca1', '甲一', 'ca', 2)"),
                      QStringLiteral("insert into wldwfl (lbbh, lbmc, flbh, cc) values ('cb', '乙', null, 1)"),
                      QStringLiteral("insert into wldwzl (id, dwmc, lbbh) values ('w1', 'A1', 'ca')"),
                      QStringLiteral("insert into wldwzl (id, dwmc, lbbh) values ('w2', 'A2', 'ca1')"),
                      QStringLiteral("insert into wldwzl (id, dwmc, lbbh) values ('w3', 'B1', 'cb')"),
                      QStringLiteral("insert into wldwzl (id, dwmc, lbbh) values ('w4', 'C1', null)"),
                      QStringLiteral("insert into ygfl (lbbh, lbmc, flbh, cc) values ('ya', '员甲', null, 1)"),
                      QStringLiteral("insert into ygzl (id, ygxm, lbbh, kdl) values ('y1', 'H1', 'ya', 0)"),
                      QStringLiteral("insert into ygzl (id, ygxm, lbbh, kdl) values ('y2', 'H2', null, 0)"),
                      QStringLiteral("insert into spzl (id, spmc, xhgg, dw, dj) values ('s1', 'P1', '', '只', 2)"),
                      QStringLiteral("insert into spzl (id, spmc, xhgg, dw, dj) values ('s2', 'P2', 'X', '箱', 3)")},
                     why);
    }

    // Saves a note through dmDjbcA; its serial key, or empty.
    QString save(const GuanLiNote &n, const TCommandInfo &cmd = TCommandInfo(), const QStringList &sync = {})
    {
        QStringList sqls{QStringLiteral("insert into shdzb (lsh, djbh, wldw, jsr, ywrq, djje, yjje, yhje, yx, lry) "
                                        "values (||L|S|H||, ||D|J|B|H||, %1, %2, '%3', %4 * %5, %6, 0, %7, '默认员工')")
                             .arg(QuotedStr(n.wldw), QuotedStr(n.jsr), n.ywrq.toString(QStringLiteral("yyyy-M-d")))
                             .arg(n.amount)
                             .arg(n.lines)
                             .arg(n.yjje)
                             .arg(n.yx)};
        for (int i = 1; i <= n.lines; ++i)
            sqls << QStringLiteral("insert into shdcb (lsh, xh, spmc, xhgg, dw, dj, sl, je) values "
                                   "(||L|S|H||, %1, '%2', '%3', '只', %4, 1, %4)")
                        .arg(i)
                        .arg(i % 2 ? QStringLiteral("P1") : QStringLiteral("P2"))
                        .arg(i % 2 ? QString() : QStringLiteral("X"))
                        .arg(n.amount);
        QString reStr, lsh;
        if (!dm->dmDjbcA(sqls, sync, Qx::SonHuoDanTianJia, cmd, QStringLiteral("Shdzbst"), reStr, lsh)) {
            qWarning("note not saved: %s", qPrintable(reStr));
            return {};
        }
        return lsh;
    }

    // A spread of notes: four customers, two handlers, months of 2023 to 2025,
    // audited or not, settled or not, a few void. Returns how many were saved.
    int addNotes(int count)
    {
        const QStringList customers{QStringLiteral("A1"), QStringLiteral("A2"), QStringLiteral("B1"),
                                    QStringLiteral("C1")};
        int saved = 0;
        // Saved over many days, so that the serial keys fall on many days too.
        int day = 0;
        setClock([&day] { return QDateTime(QDate(2023, 1, 1).addDays(day / 2), QTime(9, 0).addSecs(day * 61)); });
        for (int i = 0; i < count; ++i) {
            day = i * 3;
            GuanLiNote n;
            n.wldw = customers.at(i % 4);
            n.jsr = i % 3 ? QStringLiteral("H1") : QStringLiteral("H2");
            n.ywrq = QDate(2023 + i % 3, 1 + (i * 5) % 12, 1 + i % 28);
            n.lines = 1 + i % 3;
            n.amount = QString::number(10 + (i * 37) % 50);   // repeats: the sort needs its tie-breaker
            n.yjje = i % 4 == 1 ? QStringLiteral("0")
                                : (i % 4 == 2 ? QStringLiteral("5") : QString::number((10 + (i * 37) % 50) * n.lines));
            n.yx = i % 11 == 5 ? 0 : 1;
            if (!save(n).isEmpty())
                ++saved;
        }
        setClock({});
        // every third note audited
        write({QStringLiteral("update shdzb set ysh = 1, shr = '默认员工' where mod(cast(substring(djbh from 10) as "
                              "integer), 3) = 0")});
        return saved;
    }

};

// The serial keys of a table's rows, in order.
inline QStringList lshOf(const MemTable &t)
{
    QStringList out;
    const int c = t.indexOf(QStringLiteral("LSH"));
    for (int r = 0; c >= 0 && r < t.rowCount(); ++r)
        out << t.value(r, c).toString();
    return out;
}
