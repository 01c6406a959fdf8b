// The progress window of the account set's check and rebuild: the stage and its
// share done as the user reads them, and "取消" taken while the engine works.
#include "ZtFuWuJinDu.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QtTest>

class tst_ZtFuWuJinDu : public QObject {
    Q_OBJECT
private slots:
    void stagesAndCancel();
};

void tst_ZtFuWuJinDu::stagesAndCancel()
{
    TFrmFuWuJinDu window(QStringLiteral("上次没有正常退出，正在检查账套数据……"));
    window.show();
    QVERIFY(window.BtnCancel->isHidden());   // a plain backup shows lines only
    window.showStage(QStringLiteral("备份数据"), 37);
    QVERIFY(window.isVisible());
    QCOMPARE(window.LblStage->text(), QStringLiteral("备份数据  37%"));
    QCOMPARE(window.Pb->value(), 37);
    QCOMPARE(window.Pb->accessibleName(), QStringLiteral("进度"));
    QVERIFY(window.BtnCancel->isVisible());
    QVERIFY(!window.tick());

    QTest::mouseClick(window.BtnCancel, Qt::LeftButton);
    QVERIFY(window.tick());
    QVERIFY(!window.BtnCancel->isEnabled());
    // the stage runs to its end; the window says what happens meanwhile
    window.showStage(QStringLiteral("备份数据"), 55);
    QCOMPARE(window.Pb->value(), 55);
    QCOMPARE(window.LblStage->text(), QStringLiteral("正在取消，当前步骤结束后停止……"));
}

QTEST_MAIN(tst_ZtFuWuJinDu)
#include "tst_ZtFuWuJinDu.moc"
