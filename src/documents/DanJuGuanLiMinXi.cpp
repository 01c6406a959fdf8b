#include "DanJuGuanLiMinXi.h"

#include "IniCaoZuo.h"
#include "KvDbGrid.h"

#include <QPushButton>
#include <QSplitter>
#include <QVBoxLayout>

TFraDanJuMinXi::TFraDanJuMinXi(QWidget *parent) : QWidget(parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    BtnCb = new QPushButton(QStringLiteral("∨"), this);
    BtnCb->setAutoDefault(false);
    BtnCb->setAccessibleName(QStringLiteral("明细显示"));
    BtnCb->setFixedHeight(14);
    layout->addWidget(BtnCb, 0, Qt::AlignHCenter);
    DbGrd2 = new TKvDbGrid(this);
    DbGrd2->setAccessibleName(QStringLiteral("单据明细"));
    DbGrd2->setMinimumHeight(49);
    DbGrd2->setFooterVisible(true);
    DbGrd2->setTitleButtons(false);
    layout->addWidget(DbGrd2, 1);
    connect(BtnCb, &QPushButton::clicked, this, &TFraDanJuMinXi::Toggle);
}

bool TFraDanJuMinXi::LinesShown() const
{
    return DbGrd2->isVisibleTo(this);
}

void TFraDanJuMinXi::Toggle()
{
    const bool show = !LinesShown();
    DbGrd2->setVisible(show);
    BtnCb->setText(show ? QStringLiteral("∨") : QStringLiteral("∧"));
    setMaximumHeight(show ? QWIDGETSIZE_MAX : BtnCb->height() + 2);
    if (show)
        emit unfolded();
}

void TFraDanJuMinXi::Restore(QSplitter *split, const QString &section, const QString &iniFile)
{
    const int h = IniReadInt(QStringLiteral("DbGrdCbHeight"), section, iniFile, 400);
    split->setSizes({qMax(1, split->height() - h), h});
    if (!IniReadBool(QStringLiteral("DbGrdCbVisible"), section, iniFile, true))
        Toggle();
}

bool TFraDanJuMinXi::Save(const QString &section, const QString &iniFile) const
{
    const bool shown = LinesShown();
    bool ok = IniWriteBool(QStringLiteral("DbGrdCbVisible"), section, shown, iniFile);
    if (shown)
        ok = IniWriteInt(QStringLiteral("DbGrdCbHeight"), section, height(), iniFile) && ok;
    return ok;
}
