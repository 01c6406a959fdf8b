#include "CanKaoDanJia.h"

#include "AppState.h"
#include "IniCaoZuo.h"
#include "JiSuanJinE.h"
#include "My_DlgBox.h"
#include "SonHuoDanSql.h"
#include "SqlQuote.h"
#include "SuJuMuKuai.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QVBoxLayout>

namespace {
const QString kNone = QStringLiteral("无");
const QString kNoPreset = QStringLiteral("(无)");
const QString kSection = QStringLiteral("LastSelectDanJia");
}   // namespace

TFrmCanKaoDanJia::TFrmCanKaoDanJia(QWidget *parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("参考价格"));
    auto *main = new QVBoxLayout(this);
    auto *title = new QLabel(QStringLiteral("商品参考价格"), this);
    QFont f = title->font();
    f.setBold(true);
    title->setFont(f);
    main->addWidget(title);
    auto *form = new QFormLayout;
    EdtSangPin = new QLineEdit(this);
    EdtDanWei = new QLineEdit(this);
    for (QLineEdit *e : {EdtSangPin, EdtDanWei})
        e->setReadOnly(true);
    form->addRow(QStringLiteral("当前商品"), EdtSangPin);
    form->addRow(QStringLiteral("当前单位"), EdtDanWei);
    const char *labels[3] = {"预设售价", "末次售价", "当前单位\n末次售价"};
    const char *names[3] = {"RBtnYuSeSouJia", "RBtnMociSouJia", "RBtnDangQianMoCiSouJia"};
    for (int i = 0; i < 3; ++i) {
        auto *row = new QWidget(this);   // one panel each: the radios do not group themselves
        auto *h = new QHBoxLayout(row);
        h->setContentsMargins(0, 0, 0, 0);
        DanJiaS[i].DanJiaRBtn = new QRadioButton(QString::fromUtf8(labels[i]), row);
        DanJiaS[i].DanJiaRBtn->setObjectName(QLatin1String(names[i]));
        DanJiaS[i].DanJiaRBtn->setAutoExclusive(false);
        DanJiaS[i].DanJiaEdt = new QLineEdit(row);
        DanJiaS[i].DanJiaEdt->setReadOnly(true);
        DanJiaS[i].DanJiaEdt->setAccessibleName(QString::fromUtf8(labels[i]).replace(u'\n', QString()));
        h->addWidget(DanJiaS[i].DanJiaRBtn);
        h->addWidget(DanJiaS[i].DanJiaEdt, 1);
        form->addRow(row);
        connect(DanJiaS[i].DanJiaRBtn, &QRadioButton::clicked, this, [this, i] { select(i); });
    }
    main->addLayout(form);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    auto *ok = new QPushButton(QStringLiteral("确定"), this);
    auto *cancel = new QPushButton(QStringLiteral("取消"), this);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    main->addLayout(buttons);
    connect(ok, &QPushButton::clicked, this, &TFrmCanKaoDanJia::onOk);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    PnlBusy = new QLabel(QStringLiteral("正在取得相关信息。。。"), this);
    PnlBusy->setAlignment(Qt::AlignCenter);
    PnlBusy->setAutoFillBackground(true);
    PnlBusy->hide();
    resize(420, 260);
}

void TFrmCanKaoDanJia::select(int index)
{
    for (int i = 0; i < 3; ++i)
        DanJiaS[i].DanJiaRBtn->setChecked(i == index);
}

void TFrmCanKaoDanJia::showSangPin()
{
    EdtSangPin->setText(Spzl.Spmc + u'\\' + Spzl.Xhgg + u'\\' + Spzl.Dw);
}

void TFrmCanKaoDanJia::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (m_started)
        return;
    m_started = true;
    EdtDanWei->setText(Wldw);
    showSangPin();
    int last = IniReadInt(sName, kSection, ZtInfo.IniFile, 1);
    if (last < 0 || last > 2)
        last = 1;
    select(last);
    QTimer::singleShot(0, this, [this] { QuDanJia(); });
}

bool TFrmCanKaoDanJia::QuDanJia()
{
    PnlBusy->setGeometry(rect());
    PnlBusy->show();
    PnlBusy->raise();
    setEnabled(false);
    const int P = XtszInfo.DanJiaXiaoSu;
    QStringList first{QStringLiteral("select id, dj, dw from spzl where spmc = ") + QuotedStr(Spzl.Spmc)
                      + QStringLiteral(" and xhgg = ") + QuotedStr(Spzl.Xhgg)};
    if (!Wldw.isEmpty())
        first << QStringLiteral("select id from wldwzl where dwmc = ") + QuotedStr(Wldw);
    QList<MemTable> t1;
    QList<MemTable> t2;
    bool ok = Dm1 && Dm1->dmGetTables(first, t1, Qx::WuXu);
    if (ok) {
        if (t1.first().rowCount() == 1) {
            Spzl.Dw = t1.first().value(0, QStringLiteral("dw")).toString();
            showSangPin();
            DanJiaS[0].DanJiaEdt->setText(JinE::GeShi(t1.first().value(0, QStringLiteral("dj")).value<Currency>(), P));
        } else {
            DanJiaS[0].DanJiaEdt->setText(kNoPreset);
        }
        // the history in the dialog's own order (the automatic price keeps its rule)
        QStringList second{ShdSql::CanKaoJiaSql(Spzl.Spmc, Spzl.Xhgg)};
        if (!Wldw.isEmpty())
            second << ShdSql::CanKaoJiaSql(Spzl.Spmc, Spzl.Xhgg, Wldw);
        ok = Dm1->dmGetTables(second, t2, Qx::WuXu);
    }
    if (!ok) {
        reject();
        return false;
    }
    const auto price = [&](int i) {
        if (i >= t2.size() || t2.at(i).rowCount() == 0)
            return kNone;
        return JinE::GeShi(t2.at(i).value(0, 0).value<Currency>(), P);
    };
    DanJiaS[1].DanJiaEdt->setText(price(0));
    DanJiaS[2].DanJiaEdt->setText(Wldw.isEmpty() ? kNone : price(1));
    setEnabled(true);
    PnlBusy->hide();
    m_loaded = true;
    return true;
}

void TFrmCanKaoDanJia::onOk()
{
    int index = 1;
    for (int i = 0; i < 3; ++i) {
        if (DanJiaS[i].DanJiaRBtn->isChecked()) {
            index = i;
            break;
        }
    }
    const QString text = DanJiaS[index].DanJiaEdt->text();
    const std::optional<Currency> value = Currency::parse(text);
    if (text == kNone || text == kNoPreset || !value) {
        ShowPrompt(QStringLiteral("所选择的单价无效！"));
        return;
    }
    SelDanJia = *value;
    IniWriteInt(sName, kSection, index, ZtInfo.IniFile);
    HadSelect = true;
    accept();
}
