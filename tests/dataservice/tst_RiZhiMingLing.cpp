// Journal rows of other workstations as change commands: the rows of one reading
// folded per key, the registered readings per table, a burst of one table as one
// command.
#include "RiZhiMingLing.h"

#include <QtTest>

namespace {
QList<TRiZhiHang> rowsOf(const QString &spec)
{
    // "shdzb:A:I shdzb:A:U spzl:P:D": table, key, kind
    QList<TRiZhiHang> rows;
    qint64 id = 0;
    for (const QString &r : spec.split(u' ', Qt::SkipEmptyParts)) {
        const QStringList f = r.split(u':');
        rows << TRiZhiHang{++id, f.at(0), f.at(1), f.at(2).at(0), QStringLiteral("U"), 7};
    }
    return rows;
}

QString specOf(const QList<TRiZhiHang> &rows)
{
    QStringList out;
    for (const TRiZhiHang &r : rows)
        out << r.tbl + u':' + r.key + u':' + r.op;
    return out.join(u' ');
}
}   // namespace

class tst_RiZhiMingLing : public QObject {
    Q_OBJECT
private slots:
    void foldsPerKey_data();
    void foldsPerKey();
    void readingsPerTable();
    void aListsRecords();
};

void tst_RiZhiMingLing::foldsPerKey_data()
{
    QTest::addColumn<QString>("rows");
    QTest::addColumn<QString>("folded");
    QTest::newRow("one of each") << "shdzb:A:I spzl:P:U wldwzl:W:D"
                                 << "shdzb:A:I spzl:P:U wldwzl:W:D";
    QTest::newRow("insert, then its triggers' updates") << "shdzb:A:I shdzb:A:U shdzb:A:U"
                                                        << "shdzb:A:I";
    QTest::newRow("made and deleted again") << "shdzb:A:I shdzb:B:U shdzb:A:D"
                                            << "shdzb:B:U";
    QTest::newRow("changed, then deleted") << "shdzb:A:U shdzb:A:D"
                                           << "shdzb:A:D";
    QTest::newRow("deleted, made again") << "shdzb:A:D shdzb:A:I"
                                         << "shdzb:A:U";
    QTest::newRow("same key, two tables") << "shdzb:A:I spzl:A:I shdzb:A:U"
                                          << "shdzb:A:I spzl:A:I";
}

void tst_RiZhiMingLing::foldsPerKey()
{
    QFETCH(QString, rows);
    QFETCH(QString, folded);
    const QList<TRiZhiHang> out = HeBingRiZhi(rowsOf(rows));
    QCOMPARE(specOf(out), folded);
}

// A registered table's rows read as its commands, in order; an unregistered table
// stays silent; more than ManyRiZhiRows rows of a table read as its one command, as
// they do for a workstation that missed rows.
void tst_RiZhiMingLing::readingsPerTable()
{
    TRiZhiDuFa duFa;
    duFa.one = [](const TRiZhiHang &r) -> std::optional<TRiZhiMingLing> {
        if (r.key == u"skip")
            return std::nullopt;
        TRiZhiMingLing ml;
        ml.cmd.MessageID = r.op == u'D' ? Cmd::JiLuSanCu : Cmd::JiLuXiuGai;
        ml.cmd.Par2 = r.key;
        ml.syncSqls << QStringLiteral("select ") + r.key;
        return ml;
    };
    duFa.many = [] { return TCommandInfo{Cmd::PiLiangJieZang, QStringLiteral("T"), {}, {}, 0, {}}; };
    SetRiZhiFanYi(QStringLiteral("T"), duFa);

    QList<TRiZhiMingLing> out = RiZhiFanYi(rowsOf("t:a:U other:x:I t:skip:U t:b:D"));
    QCOMPARE(out.size(), 2);
    QCOMPARE(out.at(0).cmd.Par2.toString(), QStringLiteral("a"));
    QCOMPARE(out.at(0).syncSqls, QStringList{QStringLiteral("select a")});
    QCOMPARE(out.at(1).cmd.MessageID, Cmd::JiLuSanCu);

    QString burst;
    for (int i = 0; i <= ManyRiZhiRows; ++i)
        burst += QStringLiteral(" t:k%1:U").arg(i);
    out = RiZhiFanYi(rowsOf(burst + QStringLiteral(" other:x:I")));
    QCOMPARE(out.size(), 1);
    QCOMPARE(out.first().cmd.MessageID, Cmd::PiLiangJieZang);
    QVERIFY(out.first().syncSqls.isEmpty());
    out = RiZhiFanYi(rowsOf(burst.trimmed().section(u' ', 0, ManyRiZhiRows - 1)));
    QCOMPARE(out.size(), ManyRiZhiRows);

    // a workstation that missed rows reads every registered table again
    SetRiZhiFanYi(QStringLiteral("nomany"), {duFa.one, {}});
    const QList<TCommandInfo> again = RiZhiChongDu();
    QCOMPARE(again.size(), 1);
    QCOMPARE(again.first().MessageID, Cmd::PiLiangJieZang);
    SetRiZhiFanYi(QStringLiteral("nomany"), {});

    SetRiZhiFanYi(QStringLiteral("t"), {});
    QVERIFY(RiZhiFanYi(rowsOf("t:a:U")).isEmpty());
    QVERIFY(RiZhiChongDu().isEmpty());
}

// The reading of a list's records: what the list's own windows queue for an added,
// changed and deleted record.
void tst_RiZhiMingLing::aListsRecords()
{
    SetRiZhiFanYi(QStringLiteral("rec"),
                  JiLuDuFa(
                      QStringLiteral("RecView"), [](const QString &k) { return QStringLiteral("row of ") + k; },
                      TCommandInfo{Cmd::ExcelDaoRu, QStringLiteral("RecView"), {}, {}, 0, {}}));
    const QList<TRiZhiMingLing> out = RiZhiFanYi(rowsOf("rec:a:I rec:b:U rec:c:D"));
    QCOMPARE(out.size(), 3);
    QCOMPARE(out.at(0).cmd.MessageID, Cmd::JiLuTianJia);
    QCOMPARE(out.at(1).cmd.MessageID, Cmd::JiLuXiuGai);
    QCOMPARE(out.at(2).cmd.MessageID, Cmd::JiLuSanCu);
    for (const TRiZhiMingLing &ml : out)
        QCOMPARE(ml.cmd.Par1.toString(), QStringLiteral("RecView"));
    QCOMPARE(out.at(1).syncSqls, QStringList{QStringLiteral("row of b")});
    QCOMPARE(out.at(2).cmd.Par2.toString(), QStringLiteral("c"));
    QVERIFY(out.at(2).syncSqls.isEmpty());
    SetRiZhiFanYi(QStringLiteral("rec"), {});
}

QTEST_GUILESS_MAIN(tst_RiZhiMingLing)
#include "tst_RiZhiMingLing.moc"
