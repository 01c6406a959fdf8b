#pragma once
// Steps the statistics window tests share: a toolbar action by its text, printing
// through the default template saved as PDF, money as the templates print it.
#include "DaYinBase.h"
#include "DanJuMuBanXuanZe.h"
#include "ScriptedDialogs.h"

#include <QAction>
#include <QListWidget>
#include <QMenu>
#include <QtTest>

inline QAction *byText(const QList<QAction *> &actions, const QString &text)
{
    for (QAction *a : actions)
        if (a->text() == text)
            return a;
    return nullptr;
}

// The template chooser: the default template, then its preview or (print) the print.
inline std::function<int(QDialog *)> previewDefaultTemplate(bool print = false)
{
    return [print](QDialog *dlg) {
        dlg->show();
        auto *c = static_cast<TfrmDanJuMuBanXuanZe *>(dlg);
        if (!QTest::qWaitFor([&] { return c->listLoaded(); }, 5000))
            return int(QDialog::Rejected);
        const QList<QListWidgetItem *> hit = c->templateList()->findItems(QStringLiteral("默认模板"), Qt::MatchExactly);
        if (!hit.isEmpty())
            c->templateList()->setCurrentItem(hit.first());
        if (print)
            c->onPrint();
        else
            c->onPreview();
        return dlg->result();
    };
}

// The preview: saved as PDF through the export menu, then closed.
inline std::function<int(QDialog *)> saveAsPdf(ScriptedDialogs *dialogs, const QString &pdf)
{
    return [dialogs, pdf](QDialog *dlg) {
        dlg->show();
        auto *w = static_cast<TFrmDaYinBase *>(dlg);
        dialogs->fileNames.enqueue(pdf);
        if (QAction *a = byText(w->exportMenu()->actions(), QStringLiteral("保存PDF格式")))
            a->trigger();
        dlg->reject();
        return dlg->result();
    };
}

// "#,##0.00" as the templates print money.
inline QString thousands(Currency c)
{
    QString s = c.toString(2);
    const int dot = int(s.indexOf(u'.'));
    for (int i = dot - 3; i > (s.startsWith(u'-') ? 1 : 0); i -= 3)
        s.insert(i, u',');
    return s;
}
