// The in-memory search of the suggestion lists on a real account set: containing
// matches on name, help code and model without regard to case, the row limit, and
// the change commands that keep it current without reading the table again.
#include "../printing/PrintFixtures.h"
#include "DataPacket.h"
#include "ZiLiaoSouSuo.h"

class tst_ZiLiaoSouSuo : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void finds_data();
    void finds();
    void limitAndOrder();
    void changeCommandsKeepItCurrent();
    void exactSearchAfterCompaction();
    void otherAccountSetIsReadAgain();

private:
    QStringList find(const QString &text, int limit = 10);
    TCommandInfo command(Cmd kind, const QString &par1, const QVariant &par2, const QString &rowsSql);

    std::unique_ptr<TestInstall> m_install;
    std::unique_ptr<ScriptedDialogs> m_dialogs;
    std::unique_ptr<PrintAccountSet> m_zt;
    int m_n = 0;
};

void tst_ZiLiaoSouSuo::initTestCase()
{
    m_install = std::make_unique<TestInstall>();
    QVERIFY2(m_install->isValid(), qPrintable(m_install->errorText()));
}

void tst_ZiLiaoSouSuo::init()
{
    m_dialogs = std::make_unique<ScriptedDialogs>();
    m_zt = std::make_unique<PrintAccountSet>();
    QString why;
    QVERIFY2(m_zt->open(*m_install, QStringLiteral("ss%1").arg(++m_n), &why), qPrintable(why));
    for (const char *sql :
         {"insert into spzl (id, spmc, xhgg, jm) values ('s1', '六角螺栓', 'M8', 'LJLS')",
          "insert into spzl (id, spmc, xhgg, jm) values ('s2', '平垫圈', 'D8', 'PDQ')",
          "insert into spzl (id, spmc, xhgg, jm) values ('s3', '弹簧垫圈', 'D8x2', 'THDQ')",
          "insert into spzl (id, spmc, xhgg, jm) values ('s4', 'O''Brien 扳手', '', 'OB')",
          "insert into spzl (id, spmc, xhgg, jm) values ('s6', 'Tab' || ascii_char(9) || '钳', '', '')"}) {
        QVERIFY2(m_zt->write(QString::fromUtf8(sql), &why), qPrintable(why));
    }
}

void tst_ZiLiaoSouSuo::cleanup()
{
    TZiLiaoSouSuo::SangPin().Invalidate();
    m_zt.reset();
    m_dialogs.reset();
}

QStringList tst_ZiLiaoSouSuo::find(const QString &text, int limit)
{
    QStringList ids;
    if (!TZiLiaoSouSuo::SangPin().Find(text, limit, ids))
        return {QStringLiteral("<failed>")};
    return ids;
}

void tst_ZiLiaoSouSuo::finds_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("ids");
    QTest::newRow("part of a name") << "垫圈" << QStringList{"s3", "s2"};
    QTest::newRow("help code, other case") << "pdq" << QStringList{"s2"};
    QTest::newRow("model") << "d8x" << QStringList{"s3"};
    QTest::newRow("a quote searches for itself") << "o'b" << QStringList{"s4"};
    QTest::newRow("a control character in the record is skipped") << "tab钳" << QStringList{"s6"};
    QTest::newRow("nothing") << "不存在" << QStringList{};
    QTest::newRow("not across fields") << "栓m8" << QStringList{};
    QTest::newRow("blank") << "" << QStringList{};
}

void tst_ZiLiaoSouSuo::finds()
{
    QFETCH(QString, text);
    QFETCH(QStringList, ids);
    QStringList got = find(text);
    got.sort();
    ids.sort();
    QCOMPARE(got, ids);
}

void tst_ZiLiaoSouSuo::limitAndOrder()
{
    QStringList sqls;
    // stored against name order: the order comes from the names, not from storage
    for (int i = 29; i >= 0; --i)
        sqls << QStringLiteral("insert into spzl (id, spmc) values ('n%1', '螺母%2')")
                    .arg(i)
                    .arg(i, 2, 10, QLatin1Char('0'));
    QString reStr;
    TCommandInfo none;
    QVERIFY(Dm1->dmExcSql(sqls, {}, reStr, none, Qx::WuXu));
    const QStringList ids = find(QStringLiteral("螺母"), 10);
    QCOMPARE(ids.size(), 10);
    QCOMPARE(ids.first(), QStringLiteral("n0"));   // name order
    QCOMPARE(ids.last(), QStringLiteral("n9"));
}

TCommandInfo tst_ZiLiaoSouSuo::command(Cmd kind, const QString &par1, const QVariant &par2, const QString &rowsSql)
{
    TCommandInfo cmd;
    cmd.MessageID = kind;
    cmd.Par1 = par1;
    cmd.Par2 = par2;
    if (!rowsSql.isEmpty()) {
        QList<MemTable> t;
        if (Dm1->dmGetTables({rowsSql}, t, Qx::WuXu))
            cmd.NeiRon = QVariantList{DataPacket::toXml(t.first())};
    }
    return cmd;
}

void tst_ZiLiaoSouSuo::changeCommandsKeepItCurrent()
{
    TZiLiaoSouSuo &s = TZiLiaoSouSuo::SangPin();
    QCOMPARE(find(QStringLiteral("扳手")), QStringList{QStringLiteral("s4")});
    const int loaded = s.liveCount();
    // Rows changed behind the search's back are seen only through commands: so the
    // assertions below prove that the commands were applied, not the table re-read.
    QVERIFY(m_zt->write(QStringLiteral("insert into spzl (id, spmc, jm) values ('s5', '开口扳手', 'KKBS')")));
    s.ExecuteCmd(
        command(Cmd::JiLuTianJia, QStringLiteral("SPZL"), {}, QStringLiteral("select * from spzl where id = 's5'")));
    QCOMPARE(s.liveCount(), loaded + 1);
    QCOMPARE(find(QStringLiteral("kkbs")), QStringList{QStringLiteral("s5")});

    QVERIFY(m_zt->write(QStringLiteral("update spzl set spmc = '梅花扳手', jm = 'MHBS' where id = 's5'")));
    s.ExecuteCmd(
        command(Cmd::JiLuXiuGai, QStringLiteral("spzl"), {}, QStringLiteral("select * from spzl where id = 's5'")));
    QCOMPARE(find(QStringLiteral("开口")), QStringList{});
    QCOMPARE(find(QStringLiteral("梅花")), QStringList{QStringLiteral("s5")});
    QCOMPARE(s.liveCount(), loaded + 1);

    QVERIFY(m_zt->write(QStringLiteral("delete from spzl where id = 's4'")));
    s.ExecuteCmd(command(Cmd::JiLuSanCu, QStringLiteral("spzl"), QStringLiteral("s4"), QString()));
    QCOMPARE(find(QStringLiteral("扳手")), QStringList{QStringLiteral("s5")});

    // a command for partners leaves products alone
    s.ExecuteCmd(command(Cmd::JiLuSanCu, QStringLiteral("wldwzl"), QStringLiteral("s5"), QString()));
    QCOMPARE(find(QStringLiteral("扳手")), QStringList{QStringLiteral("s5")});

    // a category deletion cannot be applied row by row: the table is read again
    QVERIFY(m_zt->write(QStringLiteral("delete from spzl where id = 's1'")));
    s.ExecuteCmd(command(Cmd::FenLeiSanCu, QStringLiteral("x"), QStringLiteral("spfl"), QString()));
    QCOMPARE(find(QStringLiteral("螺栓")), QStringList{});
    QCOMPARE(find(QStringLiteral("扳手")), QStringList{QStringLiteral("s5")});
}

// The management window's exact search: case counts, one field only; and it still
// holds after deleted records were squeezed out.
void tst_ZiLiaoSouSuo::exactSearchAfterCompaction()
{
    TZiLiaoSouSuo &s = TZiLiaoSouSuo::SangPin();
    const auto exact = [&s](const QString &field, const QString &text) {
        QStringList ids;
        int count = -1;
        if (!s.FindExact(s.FieldIndex(field), text, 100, ids, count) || count != ids.size())
            return QStringList{QStringLiteral("<failed>")};
        ids.sort();
        return ids;
    };
    QCOMPARE(exact(QStringLiteral("JM"), QStringLiteral("ljls")), QStringList{});
    QCOMPARE(exact(QStringLiteral("jm"), QStringLiteral("LJLS")), QStringList{QStringLiteral("s1")});
    QCOMPARE(exact(QStringLiteral("spmc"), QStringLiteral("LJLS")), QStringList{});
    QCOMPARE(exact(QStringLiteral("xhgg"), QStringLiteral("8")), (QStringList{"s1", "s2", "s3"}));
    QCOMPARE(s.FieldIndex(QStringLiteral("dw")), -1);

    QStringList sqls;
    for (int i = 0; i < 1200; ++i)
        sqls << QStringLiteral("insert into spzl (id, spmc, xhgg, jm) values ('c%1', '批量%1', 'X%1', 'PL')").arg(i);
    QString reStr;
    TCommandInfo none;
    QVERIFY(Dm1->dmExcSql(sqls, {}, reStr, none, Qx::WuXu));
    s.Invalidate();
    QCOMPARE(exact(QStringLiteral("spmc"), QStringLiteral("批量1199")), QStringList{QStringLiteral("c1199")});
    for (int i = 0; i < 1200; ++i)
        if (i % 3)
            s.ExecuteCmd(command(Cmd::JiLuSanCu, QStringLiteral("spzl"), QStringLiteral("c%1").arg(i), QString()));
    QCOMPARE(s.liveCount(), 5 + 400);
    QStringList ids;
    int count = 0;
    QVERIFY(s.FindExact(s.FieldIndex(QStringLiteral("jm")), QStringLiteral("PL"), 0, ids, count));
    QCOMPARE(count, 400);
    QCOMPARE(exact(QStringLiteral("xhgg"), QStringLiteral("X1199")), QStringList{});
    QCOMPARE(exact(QStringLiteral("xhgg"), QStringLiteral("X1197")), QStringList{QStringLiteral("c1197")});
    QString name;
    qint64 before = -1;
    QVERIFY(s.NameAtRank(1, false, name, before));
    QCOMPARE(name, QStringLiteral("O'Brien 扳手"));   // Latin before Chinese
    QCOMPARE(before, 0);
    QVERIFY(s.NameAtRank(5, false, name, before));
    QCOMPARE(name, QStringLiteral("弹簧垫圈"));
    QCOMPARE(before, 4);
    QVERIFY(s.NameAtRank(1, true, name, before));
    QCOMPARE(name, QStringLiteral("批量999"));
    QVERIFY(s.NameAtRank(405, false, name, before));
    QCOMPARE(name, QStringLiteral("批量999"));
    QCOMPARE(before, 404);
    QVERIFY(!s.NameAtRank(406, false, name, before));
}

void tst_ZiLiaoSouSuo::otherAccountSetIsReadAgain()
{
    QCOMPARE(find(QStringLiteral("螺栓")), QStringList{QStringLiteral("s1")});
    m_zt.reset();
    m_zt = std::make_unique<PrintAccountSet>();
    QString why;
    QVERIFY2(m_zt->open(*m_install, QStringLiteral("ssother%1").arg(m_n), &why), qPrintable(why));
    QCOMPARE(find(QStringLiteral("螺栓")), QStringList{});
}

QTEST_MAIN(tst_ZiLiaoSouSuo)
#include "tst_ZiLiaoSouSuo.moc"
