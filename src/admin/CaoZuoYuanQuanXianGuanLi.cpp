/*
 * Builds one check box per permission item, grouped under QuanXianZuMinCen's group names in grids
 * of four per row, and keeps them in m_boxes keyed by position. LoadPermissions reads the
 * operator's qx text and ticks the boxes; SavePermissions packs the ticked positions into a text
 * and writes it by the plain or the networked path. CtrlMemberName must be set before the dialog
 * is shown.
 */
#include "CaoZuoYuanQuanXianGuanLi.h"

#include "AppState.h"
#include "CaoZuoYuanGuanLi.h"
#include "CaoZuoYuanSql.h"
#include "My_DlgBox.h"
#include "QuanXianXiang.h"
#include "SuJuMuKuai.h"
#include "WangLuoBan.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// The fifth box of a group (n = 4) lands in row 1, column 0.
constexpr int kBoxesPerRow = 4;

}   // namespace

TFrmCaoZuoYuanQuanXianGuanLi::TFrmCaoZuoYuanQuanXianGuanLi(QWidget *parent) : TFrmBase(parent)
{
    sName = QStringLiteral("CaoZuoYuanQuanXianGuanLi");
    setWindowTitle(QStringLiteral("操作员权限设置"));
    auto *layout = new QVBoxLayout(this);
    LblTou = new QLabel;
    LblTou->setStyleSheet(QStringLiteral("font-weight: bold; padding: 6px;"));
    layout->addWidget(LblTou);
    for (const QString &group : QuanXianZuMinCen()) {
        auto *box = new QGroupBox(group);
        auto *grid = new QGridLayout(box);
        int n = 0;
        // The whole item table is scanned for each group; an item whose group is not listed gets
        // no box.
        for (const TQuanXianXiang &x : QuanXianXiangBiao()) {
            if (QString::fromUtf8(x.group) != group)
                continue;
            auto *chk = new QCheckBox(QString::fromUtf8(x.caption));
            // the same caption stands in several groups: the group tells them apart
            chk->setAccessibleName(group + u'/' + chk->text());
            chk->setObjectName(QStringLiteral("chkQx%1").arg(int(x.position)));
            if (x.red)
                chk->setStyleSheet(QStringLiteral("color: red;"));
            grid->addWidget(chk, n / kBoxesPerRow, n % kBoxesPerRow);
            // A second item at the same position would replace the first in m_boxes.
            m_boxes.insert(x.position, chk);
            ++n;
        }
        layout->addWidget(box);
    }
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    BtnBaoCun = new QPushButton(QStringLiteral("保存设置"));
    BtnQuXiao = new QPushButton(QStringLiteral("取消"));
    buttons->addWidget(BtnBaoCun);
    buttons->addWidget(BtnQuXiao);
    layout->addLayout(buttons);
    connect(BtnBaoCun, &QPushButton::clicked, this, &TFrmCaoZuoYuanQuanXianGuanLi::SavePermissions);
    connect(BtnQuXiao, &QPushButton::clicked, this, &QDialog::reject);
}

void TFrmCaoZuoYuanQuanXianGuanLi::FormShow()
{
    TFrmBase::FormShow();
    QTimer::singleShot(2, this, [this] { LoadPermissions(); });
}

bool TFrmCaoZuoYuanQuanXianGuanLi::LoadPermissions()
{
    const QString caption = QStringLiteral("操作员权限设置  操作员：") + CtrlMemberName;
    setWindowTitle(caption);
    LblTou->setText(QStringLiteral("     ") + caption);
    QList<MemTable> tables;
    // DuQu matches only rows with kdl = 1, so a removed operator reads as missing.
    if (!Dm1 || !Dm1->dmGetTables({CaoZuoYuanSql::DuQu(CtrlMemberName)}, tables, Qx::CaoZuoYuanGuanLi)) {
        reject();
        return false;
    }
    const MemTable &t = tables.first();
    if (t.rowCount() != 1) {
        ShowPrompt(QStringLiteral("操作员不存在！"));
        reject();
        return false;
    }
    const QString qx = QuanXianBuQi(t.value(0, t.fieldIndex(QStringLiteral("QX"))).toString());
    for (auto it = m_boxes.cbegin(); it != m_boxes.cend(); ++it)
        it.value()->setChecked(QuanXianGranted(qx, it.key()));
    return true;
}

bool TFrmCaoZuoYuanQuanXianGuanLi::SavePermissions()
{
    // Keeps the current operator from taking away their own access to this dialog.
    if (CtrlMemberName == CurrentUser.Name && !m_boxes.value(Qx::CaoZuoYuanGuanLi)->isChecked()) {
        ShowPrompt(QStringLiteral("修改当前操作员的权限时，“操作员管理权限”必须选择！"));
        return false;
    }
    QSet<Qx> ticked;
    for (auto it = m_boxes.cbegin(); it != m_boxes.cend(); ++it)
        if (it.value()->isChecked())
            ticked.insert(it.key());
    // Built only from the boxes; positions without a box cannot be set in the new text.
    const QString qx = QuanXianWenBen(ticked);
    TCommandInfo cmd;
    cmd.MessageID = Cmd::QuanXianXiuGai;
    cmd.Par1 = CtrlMemberName;
    cmd.Par2 = qx;
    QString reStr;
    bool done = false;
    if (FuWuQi.WangLuoBan()) {
        // the server's grants follow the text in the same step
        done = YongHuBuZhouZhiXing(
            CaoZuoYuanSql::YongHu(CtrlMemberName),
            [&](const CaoZuoYuanHang &h) { return CaoZuoYuanSql::QuanXianYongHu(CtrlMemberName, h.dbyh, qx); }, {},
            cmd, reStr);
    } else {
        done = Dm1->dmExcSql({CaoZuoYuanSql::QuanXian(CtrlMemberName, qx)}, {}, reStr, cmd, Qx::CaoZuoYuanGuanLi);
    }
    if (!done) {
        ShowPrompt(QStringLiteral("修改权限出错！") + reStr);
        return false;
    }
    ShowPrompt(QStringLiteral("修改权限成功！"));
    // The dialog closes only on success; after a failure it stays open with the ticks as they
    // were.
    accept();
    return true;
}
