#pragma once
// Answering the employee chooser that "添加" of operator management opens.
#include "JiBenZiLiaoChuangKou.h"
#include "KvDbGrid.h"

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
