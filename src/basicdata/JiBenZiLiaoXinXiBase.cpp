#include "JiBenZiLiaoXinXiBase.h"

#include "AppInfo.h"
#include "AppState.h"
#include "Currency.h"
#include "DefaultColInfos.h"
#include "DialogSeam.h"
#include "FenLeiXuanZe.h"
#include "FormTexts.h"
#include "IniCaoZuo.h"
#include "My_DlgBox.h"
#include "My_WenBenCuLi.h"
#include "SuJuMuKuai.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace {

constexpr qint64 kErrFill = 201010080849;
const QDate kDefaultDate(2010, 1, 7);

QString modeSuffix(XianShiFangShi mode)
{
    switch (mode) {
    case XianShiFangShi::ChaKan:
        return QStringLiteral(" @ 查看");
    case XianShiFangShi::TianJia:
    case XianShiFangShi::FuZhiTianJia:
        return QStringLiteral(" @ 添加");
    case XianShiFangShi::XiuGai:
        return QStringLiteral(" @ 修改");
    }
    return QString();
}

}   // namespace

TFrmJiBenZiLiaoXinXiBase::TFrmJiBenZiLiaoXinXiBase(const TJiBenZiLiaoPeiZhi &row, QWidget *parent)
    : TFrmBase(parent), Pz(row)
{
    setWindowTitle(QString::fromUtf8(row.XxCaption));
    auto *main = new QVBoxLayout(this);
    LblBiaoTi = new QLabel(this);
    QFont big = LblBiaoTi->font();
    big.setPointSizeF(big.pointSizeF() * 1.4);
    big.setBold(true);
    LblBiaoTi->setFont(big);
    LblBiaoTi->setAlignment(Qt::AlignCenter);
    main->addWidget(LblBiaoTi);
    auto *form = new QFormLayout;
    main->addLayout(form);
    for (const TXxZiDuan &f : XxZiDuan(row.Lei)) {
        const QString caption = QString::fromUtf8(f.Caption);
        QWidget *control = nullptr;
        switch (f.kind) {
        case TXxZiDuan::Text:
        case TXxZiDuan::Price: {
            auto *edit = new QLineEdit(this);
            if (f.MaxLength > 0)
                edit->setMaxLength(f.MaxLength);
            if (f.kind == TXxZiDuan::Price)   // shown with the unit-price decimals on leaving it
                connect(edit, &QLineEdit::editingFinished, edit, [edit] {
                    // a text that is no number stays for the save to refuse by name
                    if (const auto price = Currency::parse(edit->text().trimmed()))
                        edit->setText(FormatNumStr(XtszInfo.DanJiaXiaoSu, *price));
                });
            control = edit;
            break;
        }
        case TXxZiDuan::Sex: {
            auto *combo = new QComboBox(this);
            combo->addItems({QStringLiteral("男"), QStringLiteral("女")});
            control = combo;
            break;
        }
        case TXxZiDuan::Date: {
            auto *date = new QDateEdit(kDefaultDate, this);
            date->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
            date->setCalendarPopup(true);
            control = date;
            break;
        }
        }
        control->setAccessibleName(caption);
        auto *label = new QLabel(caption, this);
        label->setBuddy(control);
        form->addRow(label, control);
        m_controls << control;
    }
    EdtLeiBie = new QLineEdit(this);
    EdtLeiBie->setReadOnly(true);
    EdtLeiBie->setAccessibleName(QStringLiteral("类别"));
    auto *lbLabel = new QLabel(QStringLiteral("类别"), this);
    lbLabel->setBuddy(EdtLeiBie);
    auto *lbRow = new QHBoxLayout;
    lbRow->addWidget(EdtLeiBie, 1);
    BtnFenLei = new QPushButton(QStringLiteral(">>"), this);
    BtnFenLei->setAutoDefault(false);
    lbRow->addWidget(BtnFenLei);
    form->addRow(lbLabel, lbRow);
    connect(BtnFenLei, &QPushButton::clicked, this, &TFrmJiBenZiLiaoXinXiBase::ChooseCategory);

    auto *bottom = new QHBoxLayout;
    main->addLayout(bottom);
    ChkJiXu = new QCheckBox(QStringLiteral("保存后不关闭继续添加新记录"), this);
    bottom->addWidget(ChkJiXu);
    bottom->addStretch();
    BtnBaoCun = new QPushButton(QStringLiteral("保存"), this);
    BtnBaoCun->setAutoDefault(false);
    auto *cancel = new QPushButton(QStringLiteral("取消"), this);
    cancel->setAutoDefault(false);
    bottom->addWidget(BtnBaoCun);
    bottom->addWidget(cancel);
    connect(BtnBaoCun, &QPushButton::clicked, this, &TFrmJiBenZiLiaoXinXiBase::SaveToDb);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

QWidget *TFrmJiBenZiLiaoXinXiBase::Control(const QString &caption) const
{
    const QList<TXxZiDuan> &fields = XxZiDuan(Pz.Lei);
    for (int i = 0; i < fields.size(); ++i)
        if (QString::fromUtf8(fields.at(i).Caption) == caption)
            return m_controls.at(i);
    return nullptr;
}

void TFrmJiBenZiLiaoXinXiBase::ChuShiZhi()
{
    sName = QString::fromLatin1(Pz.XxSname);
    fIniFile = ZtInfo.IniFile;
    EdtLeiBie->setText(CurentLbPath);
    m_lbbh = CurentLbbh;
    if (QWidget *price = Control(QStringLiteral("单价")))
        static_cast<QLineEdit *>(price)->setText(FormatNumStr(XtszInfo.DanJiaXiaoSu, Currency()));
    ChkJiXu->setChecked(IniReadBool(QStringLiteral("chkAfterSaveAdd"), sName, fIniFile, true));
    setWindowTitle(QString::fromUtf8(Pz.XxCaption) + modeSuffix(DanJuXianShiFangShi));
    if (DanJuXianShiFangShi == TianJia)   // nothing to load: the header shows the caption at once
        LblBiaoTi->setText(windowTitle());
    if (DanJuXianShiFangShi == ChaKan) {
        BtnBaoCun->hide();
        BtnFenLei->setEnabled(false);
        ChkJiXu->hide();
        SetFormReadOnly(this);
        for (QWidget *c : m_controls)
            if (!qobject_cast<QLineEdit *>(c))
                c->setEnabled(false);
    } else if (DanJuXianShiFangShi == XiuGai) {
        ChkJiXu->hide();
    }
}

void TFrmJiBenZiLiaoXinXiBase::FormShow()
{
    TFrmBase::FormShow();
    if (DanJuXianShiFangShi < ChaKan || DanJuXianShiFangShi > XiuGai) {
        ShowPrompt(QStringLiteral("载入参数选项错误！"));
        QTimer::singleShot(0, this, &QDialog::reject);
        return;
    }
    m_controls.at(Pz.Lei == JbzlLei::WangLaiDanWei ? 0 : m_controls.size() - 1)->setFocus();
    if (m_loaded || DanJuXianShiFangShi == TianJia)
        return;
    m_loaded = true;
    QTimer::singleShot(1, this, [this] {
        if (!FillCtrls())
            reject();
        else
            LblBiaoTi->setText(windowTitle());
    });
}

bool TFrmJiBenZiLiaoXinXiBase::FillCtrls()
{
    QList<MemTable> tables;
    if (!Dm1->dmGetTables({JbzlXxSql::DetailSql(Pz, IDValue)}, tables, Qx::WuXu))
        return false;
    const MemTable &t = tables.first();
    if (t.rowCount() != 1) {
        ShowPrompt(QStringLiteral("此记录在数据库中不存在！"));
        return false;
    }
    const QList<TXxZiDuan> &fields = XxZiDuan(Pz.Lei);
    for (int i = 0; i < fields.size(); ++i) {
        const int c = t.indexOf(QString::fromLatin1(fields.at(i).Column).toUpper());
        if (c < 0) {
            ShowError(QStringLiteral("数据读取错误!"), fields.at(i).Column, AppInfo.LogFile, kErrFill);
            return false;
        }
        const QVariant v = t.value(0, c);
        if (fields.at(i).kind == TXxZiDuan::Price)
            setValue(i, FormatNumStr(XtszInfo.DanJiaXiaoSu, v.value<Currency>()));
        else if (fields.at(i).kind == TXxZiDuan::Date)
            setValue(i, v.toDate().toString(Qt::ISODate));
        else
            setValue(i, v.toString());
    }
    const int path = t.indexOf(QStringLiteral("LBPATH"));
    const int code = t.indexOf(QStringLiteral("LBBH"));
    EdtLeiBie->setText(path < 0 ? QString() : t.value(0, path).toString());
    m_lbbh = code < 0 ? QString() : t.value(0, code).toString();
    return true;
}

void TFrmJiBenZiLiaoXinXiBase::setValue(int field, const QString &text)
{
    QWidget *c = m_controls.at(field);
    if (auto *edit = qobject_cast<QLineEdit *>(c))
        edit->setText(text);
    else if (auto *combo = qobject_cast<QComboBox *>(c))
        combo->setCurrentIndex(qMax(0, combo->findText(text)));
    else if (auto *date = qobject_cast<QDateEdit *>(c))
        date->setDate(QDate::fromString(text, Qt::ISODate).isValid() ? QDate::fromString(text, Qt::ISODate)
                                                                     : kDefaultDate);
}

QStringList TFrmJiBenZiLiaoXinXiBase::values() const
{
    QStringList out;
    for (QWidget *c : m_controls) {
        if (auto *edit = qobject_cast<QLineEdit *>(c))
            out << edit->text().trimmed();
        else if (auto *combo = qobject_cast<QComboBox *>(c))
            out << combo->currentText();
        else if (auto *date = qobject_cast<QDateEdit *>(c))
            out << date->date().toString(Qt::ISODate);
    }
    return out;
}

bool TFrmJiBenZiLiaoXinXiBase::BeforeSaveCheck()
{
    TrimFormTexts(this);
    if (values().first().isEmpty()) {
        ShowPrompt(QString::fromUtf8(Pz.BiTianTiShi));
        m_controls.first()->setFocus();
        return false;
    }
    return true;
}

bool TFrmJiBenZiLiaoXinXiBase::SaveToDb()
{
    if (DanJuXianShiFangShi < TianJia || DanJuXianShiFangShi > XiuGai) {
        ShowPrompt(QStringLiteral("传入参数错误，无法获得sql！"));
        return false;
    }
    if (!BeforeSaveCheck())
        return false;
    const bool change = DanJuXianShiFangShi == XiuGai;
    // The data service's key source: two saves in one millisecond get two ids.
    const QString id = change ? IDValue : TDm1::NewLsh();
    QString refusal;
    const QString sql = change ? JbzlXxSql::UpdateSql(Pz.Lei, id, values(), m_lbbh, XtszInfo.DanJiaXiaoSu, &refusal)
                               : JbzlXxSql::InsertSql(Pz.Lei, id, values(), m_lbbh, XtszInfo.DanJiaXiaoSu, &refusal);
    if (sql.isEmpty()) {
        ShowPrompt(refusal);
        return false;
    }
    TCols_kv cols;
    Pz.LbzdSetPro(cols);
    TCommandInfo cmd;
    cmd.MessageID = change ? Cmd::JiLuXiuGai : Cmd::JiLuTianJia;
    cmd.Par1 = Pz.ZlSt();
    cmd.CtrlFormHandle = CmdFormHwnd;
    QString reStr;
    if (!Dm1->dmExcSql({sql}, {JbzlXxSql::ReloadSql(Pz, cols.GetSql(), id)}, reStr, cmd,
                       change ? Pz.ZlXgQx : Pz.ZlTjQx)) {
        ShowPrompt(JbzlXxSql::SaveFailure(reStr));
        return false;
    }
    ShowSaved(QStringLiteral("保存成功！"), reStr);
    HadSave = true;
    IDValue = id;
    if (Pz.Lei == JbzlLei::YuanGon && CurrentUser.ID == IDValue)
        CurrentUser.Name = values().first();
    if (!change && ChkJiXu->isChecked()) {
        clearControls();
        return true;
    }
    accept();
    return true;
}

void TFrmJiBenZiLiaoXinXiBase::ChooseCategory()
{
    TfrmFenLeiXuanZe chooser(this);
    chooser.FlTb = Pz.FlSt();
    chooser.SelectedFenLei = m_lbbh;
    chooser.FlTjQx = Pz.FlTjQx;
    chooser.fIsShowModal = true;
    chooser.ChuShiZhi();
    dialogs().execModal(&chooser);
    if (!chooser.HadSelected)
        return;
    EdtLeiBie->setText(chooser.SelectedPath());
    m_lbbh = chooser.SelectedCode();
}

void TFrmJiBenZiLiaoXinXiBase::clearControls()
{
    for (int i = 0; i < m_controls.size(); ++i)
        setValue(i, QString());
    EdtLeiBie->clear();
    m_lbbh.clear();
    m_controls.first()->setFocus();
}

void TFrmJiBenZiLiaoXinXiBase::keyPressEvent(QKeyEvent *event)
{
    // Enter walks through the form as on a paper form; in the last box ("备注") it saves.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        if (focusWidget() == Control(QStringLiteral("备注")) && BtnBaoCun->isVisible())
            SaveToDb();
        else
            focusNextChild();
        return;
    }
    TFrmBase::keyPressEvent(event);
}

void TFrmJiBenZiLiaoXinXiBase::FormClose()
{
    if (!fIniFile.isEmpty())
        IniWriteBool(QStringLiteral("chkAfterSaveAdd"), sName, ChkJiXu->isChecked(), fIniFile);
    TFrmBase::FormClose();
}
