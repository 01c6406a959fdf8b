#pragma once
// What the print tests of the entry window share: a fresh account set with the
// scripted seam, the entry window opened in a mode and, for a new note, one line
// typed as a user types it (product by help code, quantity 12 at 1.25), and the
// check that a printout holds that note.
#include "EntryFixtures.h"
#include "MyStringGrid2.h"
#include "My_WenBenCuLi.h"
#include "SonHuoDanXinXi.h"
#include "ZiLiaoSouSuo.h"

#include <QLineEdit>
#include <QRegularExpression>

class EntryPrinting {
public:
    const QString company = QStringLiteral("栖桐商贸有限公司");
    const QString notPrinted = QStringLiteral(
        "单据已保存并审核，但没有打印！如需打印请到单据管理窗口找到本单据进行打印。");

    std::unique_ptr<TestInstall> install;
    std::unique_ptr<ScriptedDialogs> dialogs;
    std::unique_ptr<EntryAccountSet> zt;
    TFrmSonHuoDanXinXi *w = nullptr;

    bool initTestCase(QString *why)
    {
        install = std::make_unique<TestInstall>();
        *why = install->errorText();
        return install->isValid();
    }

    bool init(const QString &dir, QString *why)
    {
        dialogs = std::make_unique<ScriptedDialogs>();
        zt = std::make_unique<EntryAccountSet>();
        if (!zt->open(*install, dir, why))
            return false;
        XtszInfo.GonSiMin = company;
        XtszInfo.QiYonShiShiTiShi = true;
        XtszInfo.ShiShiTiShiHs = 10;
        setClock([] { return QDateTime(QDate(2024, 3, 5), QTime(9, 30)); });
        return true;
    }

    void cleanup()
    {
        delete w;
        w = nullptr;
        setClock({});
        TZiLiaoSouSuo::SangPin().Invalidate();
        TZiLiaoSouSuo::WangLaiDanWei().Invalidate();
        zt.reset();
        dialogs.reset();
    }

    bool openAndFill(XianShiFangShi mode = TFrmDanJuXinXiBase::TianJia, const QString &lsh = QString())
    {
        delete w;
        w = new TFrmSonHuoDanXinXi;
        w->DanJuXianShiFangShi = mode;
        w->fLSH = lsh;
        w->ChuShiZhi();
        w->show();
        QApplication::setActiveWindow(w);
        if (!QTest::qWaitFor([this] { return w->loaded(); }, 5000))
            return false;
        if (mode != TFrmDanJuXinXiBase::TianJia)
            return true;
        w->EdtWangLaiDanWei->setText(QStringLiteral("华东五金有限公司"));
        w->StrGrd1->setFocus();
        w->StrGrd1->setCurrentCell_(w->colOf(QStringLiteral("商品名称")), 1);
        for (const char *keys : {"ljls", "12"}) {
            for (const char *k = keys; *k; ++k) {
                QTest::keyClick(w->focusWidget(), *k);
                QCoreApplication::processEvents();
            }
            QTest::keyClick(w->focusWidget(), Qt::Key_Return);
            QCoreApplication::processEvents();
        }
        return w->StrGrd1->Cells(w->colOf(QStringLiteral("金额")), 1) == QStringLiteral("15.00");
    }

    // Company, number, customer, the line, the total and the amount in capitals.
    QString missingFromNote(const QString &text) const
    {
        const QStringList wanted{company, QStringLiteral("No-2024030001"), QStringLiteral("华东五金有限公司"),
                                 QStringLiteral("合计：15.00"), JinEDaXie(15)};
        for (const QString &s : wanted)
            if (!text.contains(s))
                return s + QStringLiteral(" in:\n") + text;
        static const QRegularExpression line(QStringLiteral("六角螺栓\\s+M8\\s+只\\s+12(\\.00)?\\s+1\\.25\\s+15\\.00"));
        return text.contains(line) ? QString() : QStringLiteral("the line in:\n") + text;
    }
};
