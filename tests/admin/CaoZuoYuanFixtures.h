#pragma once
// Operator management from a test: the dialog opened from the main menu, the
// employee chooser its "添加" opens and its permission editor.
#include "CaoZuoYuanGuanLi.h"
#include "CaoZuoYuanQuanXianGuanLi.h"
#include "JiBenZiLiaoChuangKou.h"
#include "KvDbGrid.h"
#include "ScriptedDialogs.h"
#include "ZuCuangKou.h"

#include <QDialog>
#include <QPushButton>
#include <QTableView>
#include <QtTest>

// The employee chooser: the row of name picked with Enter, or with "选择".
inline int pickEmployee(QDialog *dlg, const QString &name, bool withButton)
{
    auto *chooser = qobject_cast<TFrmJiBenZiLiaoGuanLiBase *>(dlg);
    if (!chooser)
        return QDialog::Rejected;
    chooser->show();
    if (!QTest::qWaitFor([&] { return chooser->ClientDataSetZb().rowCount() >= 2; }, 5000))
        return QDialog::Rejected;
    const MemTable &t = chooser->ClientDataSetZb();
    for (int r = 0; r < t.rowCount(); ++r)
        if (t.value(r, t.indexOf(QStringLiteral("YGXM"))).toString() == name)
            chooser->DbGrd1->setCurrentRow(r);
    if (withButton)
        chooser->BtnXuanZe->click();
    else
        QTest::keyClick(chooser->DbGrd1->view(), Qt::Key_Return);
    return chooser->result();
}

// The permission editor "权限" opens, shown and loaded with an operator's boxes; null
// when the dialog is another or never loads.
inline TFrmCaoZuoYuanQuanXianGuanLi *shownPermissionEditor(QDialog *dlg)
{
    auto *e = qobject_cast<TFrmCaoZuoYuanQuanXianGuanLi *>(dlg);
    if (!e)
        return nullptr;
    e->show();
    return QTest::qWaitFor([e] { return e->windowTitle().contains(QStringLiteral("操作员：")); }, 5000) ? e : nullptr;
}

// Opens "操作员管理" from the main menu; the dialog runs what work() does with it once
// its list has loaded.
inline void runOperatorDialog(ScriptedDialogs &dialogs, TFrmZuCuangKou &frame,
                              const std::function<void(TFrmCaoZuoYuanGuanLi *)> &work)
{
    bool ran = false;
    dialogs.modalHandlers.enqueue([&](QDialog *dlg) {
        auto *w = qobject_cast<TFrmCaoZuoYuanGuanLi *>(dlg);
        if (!w)
            return int(QDialog::Rejected);
        w->show();
        // the list loads right after showing
        if (!QTest::qWaitFor([w] { return !w->Operators().isEmpty(); }, 5000))
            return int(QDialog::Rejected);   // never loaded: "ran" stays false
        work(w);
        ran = true;
        return int(QDialog::Rejected);
    });
    const TFrmZuCuangKou::MenuEntry *entry = frame.menuEntry(QStringLiteral("系统维护"), QStringLiteral("操作员管理"));
    QVERIFY(entry && entry->create);
    frame.openMenuEntry(*entry);
    QVERIFY(ran);
}
