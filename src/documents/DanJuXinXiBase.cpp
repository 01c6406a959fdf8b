#include "DanJuXinXiBase.h"

#include "AppState.h"
#include "Clock.h"
#include "DanJuDaYin.h"
#include "DanJuGuanLiSql.h"
#include "FormTexts.h"
#include "IniCaoZuo.h"
#include "MyStringGrid2.h"
#include "My_DlgBox.h"
#include "ShiShiTiShiBase.h"
#include "SuJuMuKuai.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QVBoxLayout>

TFrmDanJuXinXiBase::TFrmDanJuXinXiBase(const TDanJuGuanLiPeiZhi &row, QWidget *parent) : TFrmBase(parent), Pz(row)
{
    resize(1008, 518);
    auto *main = new QVBoxLayout(this);
    main->setContentsMargins(4, 4, 4, 4);
    lbl1 = new QLabel(this);
    QFont f = lbl1->font();
    f.setBold(true);
    f.setPixelSize(20);
    lbl1->setFont(f);
    lbl1->setAlignment(Qt::AlignCenter);
    main->addWidget(lbl1);
    pnl3 = new QWidget(this);
    pnl3->setObjectName(QStringLiteral("pnl3"));
    main->addWidget(pnl3, 1);

    auto *bar = new QHBoxLayout;
    auto *grp = new QGroupBox(QStringLiteral("下次启动方式"), this);
    auto *grpLayout = new QHBoxLayout(grp);
    RBtnBqck = new QRadioButton(QStringLiteral("标签窗口"), grp);
    RBtnDhkck = new QRadioButton(QStringLiteral("对话窗口"), grp);
    grpLayout->addWidget(RBtnBqck);
    grpLayout->addWidget(RBtnDhkck);
    bar->addWidget(grp);
    chkAfterSaveAdd = new QCheckBox(QStringLiteral("保存后不关闭继续添加新记录"), this);
    bar->addWidget(chkAfterSaveAdd);
    bar->addStretch();
    btn1 = new QPushButton(QStringLiteral("保存"), this);
    btn3 = new QPushButton(QStringLiteral("保存/审核"), this);
    btn4 = new QPushButton(QStringLiteral("保存/审核/打印"), this);
    btn2 = new QPushButton(QStringLiteral("取消"), this);
    for (QPushButton *b : {btn1, btn3, btn4, btn2}) {
        // Enter belongs to the fields (it moves on); no button is pressed by it.
        b->setAutoDefault(false);
        b->setDefault(false);
        bar->addWidget(b);
    }
    main->addLayout(bar);
    connect(btn1, &QPushButton::clicked, this, &TFrmDanJuXinXiBase::btn1Click);
    connect(btn2, &QPushButton::clicked, this, &TFrmDanJuXinXiBase::btn2Click);
    connect(btn3, &QPushButton::clicked, this, &TFrmDanJuXinXiBase::btn3Click);
    connect(btn4, &QPushButton::clicked, this, &TFrmDanJuXinXiBase::btn4Click);
    connect(RBtnBqck, &QRadioButton::clicked, this, &TFrmDanJuXinXiBase::writeIsShowModal);
    connect(RBtnDhkck, &QRadioButton::clicked, this, &TFrmDanJuXinXiBase::writeIsShowModal);

    WldwSsTs = new TFraShiShiTiShiBase(SsTsLei::WangLaiDanWei, this);
    SpSsTs = new TFraShiShiTiShiBase(SsTsLei::SangPin, this);
    Timer1 = new QTimer(this);
    Timer1->setSingleShot(true);
    Timer1->setInterval(0);
    connect(Timer1, &QTimer::timeout, this, &TFrmDanJuXinXiBase::Timer1Timer);
}

TFrmDanJuXinXiBase::~TFrmDanJuXinXiBase() = default;

void TFrmDanJuXinXiBase::ChuShiZhi()
{
    sName = Pz.xinXiName();
    fIniFile = ZtInfo.IniFile;
    fConfigPath = ZtInfo.Path;
}

void TFrmDanJuXinXiBase::ChuShiUi()
{
    WldwSsTs->sName = QString::fromLatin1(Pz.WldwSsTsSname);
    SpSsTs->sName = QString::fromLatin1(Pz.SpSsTsSname);
}

void TFrmDanJuXinXiBase::SetSelfReadOnly()
{
    SetFormReadOnly(pnl3);
}

void TFrmDanJuXinXiBase::DelSelfText()
{
    ClearFormTexts(pnl3);
}

bool TFrmDanJuXinXiBase::suggestionsOn() const
{
    return XtszInfo.QiYonShiShiTiShi && DanJuXianShiFangShi != ChaKan;
}

void TFrmDanJuXinXiBase::FormShow()
{
    TFrmBase::FormShow();
    if (m_shown)
        return;   // a tab is shown again at every switch
    m_shown = true;
    RBtnBqck->setChecked(isChildWindow());
    RBtnDhkck->setChecked(!isChildWindow());
    if (Pz.CbzdSetPro)
        Pz.CbzdSetPro(Cbzd);
    Cbzd.SetFromFile(ZtInfo.Path + sName + QStringLiteral("db2.db"));
    if (Pz.ZbzdSetPro)
        Pz.ZbzdSetPro(Zbzd);
    ChuShiUi();
    chkAfterSaveAdd->setChecked(IniReadBool(QStringLiteral("chkAfterSaveAdd"), sName, ZtInfo.IniFile, true));
    m_baseCaption = windowTitle();
    switch (DanJuXianShiFangShi) {
    case TianJia:
        setWindowTitle(m_baseCaption + QStringLiteral(" @ 添加"));
        break;
    case ChaKan:
        setWindowTitle(m_baseCaption + QStringLiteral(" @ 查看"));
        btn1->hide();
        btn3->hide();
        chkAfterSaveAdd->hide();
        btn4->setText(QStringLiteral("打印"));
        SetSelfReadOnly();
        break;
    case XiuGai:
        setWindowTitle(m_baseCaption + QStringLiteral(" @ 修改"));
        chkAfterSaveAdd->hide();
        break;
    default:
        ShowPrompt(QStringLiteral("载入参数选项错误！"));
        QTimer::singleShot(0, this, [this] { close(); });
        return;
    }
    for (TFraShiShiTiShiBase *f : {WldwSsTs, SpSsTs}) {
        f->ChuShiHua();
        f->SetUi();
    }
    lbl1->setText(windowTitle());
    Timer1->start();
}

bool TFrmDanJuXinXiBase::loadNewNumber()
{
    const QString number = Dm1 ? Dm1->dmGetNewBianHao(Pz.zSt()) : QString();
    if (number.isEmpty()) {
        ShowPrompt(QStringLiteral("取得新单据编号失败！"));
        close();
        return false;
    }
    fDjBhEdt->setText(number);
    return true;
}

void TFrmDanJuXinXiBase::Timer1Timer()
{
    if (DanJuXianShiFangShi == ChaKan || DanJuXianShiFangShi == XiuGai) {
        if (!FillCtrls()) {
            close();
            return;
        }
    } else if (!loadNewNumber()) {
        return;
    }
    fDjBhEdt->setReadOnly(true);
    m_loaded = true;
    // The names behind the drop-downs are read while the user looks at the window,
    // not at the first keystroke.
    if (suggestionsOn()) {
        QTimer::singleShot(0, this, [this] {
            WldwSsTs->YuJiaZai();
            SpSsTs->YuJiaZai();
        });
    }
}

void TFrmDanJuXinXiBase::FormClose()
{
    TFrmBase::FormClose();
    IniWriteBool(QStringLiteral("chkAfterSaveAdd"), sName, chkAfterSaveAdd->isChecked(), ZtInfo.IniFile);
    writeIsShowModal();
    Cbzd.SaveToFile(ZtInfo.Path + sName + QStringLiteral("db2.db"));
}

void TFrmDanJuXinXiBase::writeIsShowModal()
{
    IniWriteBool(QStringLiteral("IsShowModal"), sName, RBtnDhkck->isChecked(), ZtInfo.IniFile);
}

// --- the button bar

void TFrmDanJuXinXiBase::btn1Click()
{
    if (BeforeSaveCheck() && SaveToDb())
        AfterSave();
}

void TFrmDanJuXinXiBase::btn2Click()
{
    close();
}

namespace {
QString auditFailed(const QString &error)
{
    return QStringLiteral("单据已保存成功，但审核时失败！如需审核请到单据管理窗口找到本单据进行审核。错误：") + error;
}
}   // namespace

void TFrmDanJuXinXiBase::btn3Click()
{
    if (!BeforeSaveCheck() || !SaveToDb())
        return;
    QString error;
    if (!DanJuSenHe(error))
        ShowPrompt(auditFailed(error));
    AfterSave();
}

void TFrmDanJuXinXiBase::btn4Click()
{
    if (DanJuXianShiFangShi == ChaKan) {
        if (DanJuDaYin())
            close();
        return;
    }
    if (!BeforeSaveCheck() || !SaveToDb())
        return;
    QString error;
    if (!DanJuSenHe(error)) {
        ShowPrompt(auditFailed(error));
    } else {
        bool cancelled = false;
        // The note stays saved and audited; the user must know when a print failed.
        // Cancelling the chooser is the user's own choice and asks nothing further.
        if (!DanJuDaYin(&cancelled) && !cancelled)
            ShowPrompt(QStringLiteral("单据已保存并审核，但没有打印！如需打印请到单据管理窗口找到本单据进行打印。"));
    }
    AfterSave();
}

void TFrmDanJuXinXiBase::AfterSave()
{
    if (chkAfterSaveAdd->isChecked() && DanJuXianShiFangShi == TianJia) {
        DelSelfText();
        loadNewNumber();
        return;
    }
    close();
}

// --- writing, auditing, printing

bool TFrmDanJuXinXiBase::SaveToDb()
{
    QStringList sqls;
    SetSaveSql(sqls);
    if (sqls.isEmpty())
        return false;   // the statements could not be built (already said)
    const bool editing = DanJuXianShiFangShi == XiuGai;
    // The saved note goes out with the change command, as the lists show it.
    const QStringList cmdSql{editing ? DjglSql::RowSql(Pz, Zbzd, fLSH) : DjglSql::NewRowSql(Pz, Zbzd)};
    TCommandInfo cmd;
    cmd.MessageID = editing ? Cmd::JiLuXiuGai : Cmd::JiLuTianJia;
    cmd.Par1 = Pz.zSt();
    cmd.CtrlFormHandle = CmdFormHwnd;
    QString error;
    bool ok = false;
    if (editing) {
        ok = Dm1->dmDjBcU(sqls, cmdSql, Pz.DjXgQx, cmd, Pz.zTb(), fLSH, error, &fBanBen);
    } else {
        QString lsh;
        ok = Dm1->dmDjbcA(sqls, cmdSql, Pz.DjTjQx, cmd, Pz.zSt(), error, lsh);
        if (ok)
            fLSH = lsh;
    }
    if (!ok) {
        ShowPrompt(DjXxSql::SaveFailureMessage(error));
        return false;
    }
    ShowPrompt(QStringLiteral("保存成功！"));
    return true;
}

QString TFrmDanJuXinXiBase::permissionRefusal(Qx index) const
{
    return QStringLiteral("当前用户没有“") + QuanXianMinCen(index) + QStringLiteral("”权限！");
}

bool TFrmDanJuXinXiBase::DanJuSenHe(QString &ErStr)
{
    if (!CurrentUser.GetQuanXian(Pz.DjShQx)) {
        ErStr = permissionRefusal(Pz.DjShQx);
        ShowPrompt(ErStr);
        return false;
    }
    TCommandInfo cmd;
    cmd.MessageID = Cmd::JiLuXiuGai;
    cmd.Par1 = Pz.zSt();
    cmd.CtrlFormHandle = CmdFormHwnd;
    return Dm1->dmDjsh(Pz.DjShQx, ErStr, {DjglSql::RowSql(Pz, Zbzd, fLSH)}, true, cmd, Pz.zTb(), fLSH);
}

bool TFrmDanJuXinXiBase::DanJuDaYin(bool *cancelled)
{
    return DaYinDanJu(Pz, Zbzd, Cbzd, fLSH, permissionRefusal(Pz.DjDyQx), this, cancelled);
}

// --- existence checks

bool TFrmDanJuXinXiBase::JianCaJinSouRen(QLineEdit *EdtJinSouRen, QLineEdit *EdtJinSouRenId)
{
    if (!XtszInfo.ZiDonJiXinYuanGon)
        return true;
    const QString name = EdtJinSouRen->text();
    const QString query = DjXxSql::JinSouRenChaXun(name);
    QList<MemTable> tables;
    if (!Dm1->dmGetTables({query}, tables, Qx::WuXu)) {
        ShowPrompt(QStringLiteral("检查经手人资料情况失败！"));
        return true;
    }
    if (tables.first().rowCount() == 1) {
        if (EdtJinSouRenId)
            EdtJinSouRenId->setText(tables.first().value(0, QStringLiteral("id")).toString());
        return true;
    }
    const QString id = DjXxSql::XinJianId(Now());
    TCommandInfo cmd;
    cmd.MessageID = Cmd::JiLuTianJia;
    cmd.Par1 = QStringLiteral("ygzl");
    QString error;
    if (!Dm1->dmExcSql({DjXxSql::JinSouRenChaRu(id, name)}, {query}, error, cmd, Qx::YuanGongTianJia)) {
        ShowPrompt(QStringLiteral("添加员工资料失败！") + error);
    } else if (EdtJinSouRenId) {
        EdtJinSouRenId->setText(id);
    }
    return true;
}

bool TFrmDanJuXinXiBase::JianCaWangLaiDanWei(TWldwInfo &Wldw, const QString &LeiXin)
{
    if (!XtszInfo.ZiDonJiXinDanWei)
        return true;
    const QString query = DjXxSql::WangLaiDanWeiChaXun(Wldw.dwmc);
    QList<MemTable> tables;
    if (!Dm1->dmGetTables({query}, tables, Qx::WuXu)) {
        ShowPrompt(QStringLiteral("检查") + LeiXin + QStringLiteral("资料情况失败！"));
        return true;
    }
    if (tables.first().rowCount() == 1) {
        Wldw.id = tables.first().value(0, QStringLiteral("id")).toString();
        return true;
    }
    Wldw.id = DjXxSql::XinJianId(Now());
    TCommandInfo cmd;
    cmd.MessageID = Cmd::JiLuTianJia;
    cmd.Par1 = QStringLiteral("wldwzl");
    QString error;
    if (!Dm1->dmExcSql({DjXxSql::WangLaiDanWeiChaRu(Wldw)}, {query}, error, cmd, Qx::WangLaiDanWeiTianJia))
        ShowPrompt(QStringLiteral("添加不存在的") + LeiXin + QStringLiteral("资料失败！") + error);
    return true;
}

bool TFrmDanJuXinXiBase::JianCaSangPin(TMyStringGrid2 *grid)
{
    const QStringList titles = grid->Rows(0);
    const int cName = int(titles.indexOf(QStringLiteral("商品名称")));
    const int cModel = int(titles.indexOf(QStringLiteral("型号规格")));
    const int cUnit = int(titles.indexOf(QStringLiteral("单位")));
    const int cQty = int(titles.indexOf(QStringLiteral("数量")));
    const auto cell = [grid](int col, int row) { return col < 0 ? QString() : grid->Cells(col, row).trimmed(); };
    QList<DjXxSql::SangPinHang> lines;
    for (int r = 1; r < grid->RowCount(); ++r) {
        if (cell(cName, r).isEmpty())
            continue;
        lines << DjXxSql::SangPinHang{r, cell(cName, r), cell(cModel, r), cell(cUnit, r), cell(cQty, r)};
    }
    // The line checks hold whatever the settings: a note needs a named line, and a
    // named line a quantity. Only the recording of new products follows the setting.
    const DjXxSql::SangPinJiHua plan = DjXxSql::SangPinJianCa(lines);
    if (!plan.error.isEmpty()) {
        ShowPrompt(plan.error);
        return false;
    }
    if (!XtszInfo.ZiDonJiXinSangPin)
        return true;
    QList<MemTable> tables;
    if (!Dm1->dmGetTables(plan.queries, tables, Qx::WuXu)) {
        ShowPrompt(QStringLiteral("检查商品资料情况时失败！"));
        return true;
    }
    const DjXxSql::SangPinChaRu inserts = DjXxSql::SangPinChaRuSql(
        plan.products, DjXxSql::SangPinZhaoDao(plan.products, tables), Now());
    if (inserts.inserts.isEmpty())
        return true;
    TCommandInfo cmd;
    cmd.MessageID = Cmd::JiLuTianJia;
    cmd.Par1 = QStringLiteral("spzl");
    QString error;
    if (!Dm1->dmExcSql(inserts.inserts, inserts.refresh, error, cmd, Qx::SangPinTianJia))
        ShowPrompt(QStringLiteral("添加不存在的商品资料时失败！") + error);
    return true;
}

// --- suggestions and keys

void TFrmDanJuXinXiBase::SetVisibleTrue(TFraShiShiTiShiBase *Grpt)
{
    TFraShiShiTiShiBase *other = Grpt == WldwSsTs ? SpSsTs : WldwSsTs;
    other->hide();
    Grpt->show();
    Grpt->raise();
}

void TFrmDanJuXinXiBase::PostSangPinTiShi()
{
    if (m_spPosted)
        return;
    m_spPosted = true;
    QMetaObject::invokeMethod(this, &TFrmDanJuXinXiBase::CuLiStrGrdSangPinShiShiTiShi, Qt::QueuedConnection);
}

void TFrmDanJuXinXiBase::PostWangLaiDanWeiTiShi()
{
    if (m_wldwPosted)
        return;
    m_wldwPosted = true;
    QMetaObject::invokeMethod(this, &TFrmDanJuXinXiBase::CuLiStrGrdWangLaiDanWeiShiShiTiShi, Qt::QueuedConnection);
}

namespace {
void runSuggestion(TFrmDanJuXinXiBase *w, TFraShiShiTiShiBase *frame, bool needed, const QString &text, int left,
                   int width, int top)
{
    if (!needed || text.isEmpty()) {
        frame->hide();
        return;
    }
    frame->setGeometry(left, top, width, frame->height());
    w->SetVisibleTrue(frame);
    frame->ShiShiTiShi(text);
}
}   // namespace

void TFrmDanJuXinXiBase::CuLiStrGrdSangPinShiShiTiShi()
{
    m_spPosted = false;
    if (!suggestionsOn())
        return;
    QString text;
    int left = 0, width = 0, top = 0;
    const bool needed = GetGrpSangPinNeedTiShi(text, left, width, top);
    runSuggestion(this, SpSsTs, needed, text, left, width, top);
}

void TFrmDanJuXinXiBase::CuLiStrGrdWangLaiDanWeiShiShiTiShi()
{
    m_wldwPosted = false;
    if (!suggestionsOn())
        return;
    QString text;
    int left = 0, width = 0, top = 0;
    const bool needed = GetGrpWangLaiDanWeiNeedTiShi(text, left, width, top);
    runSuggestion(this, WldwSsTs, needed, text, left, width, top);
}

bool TFrmDanJuXinXiBase::DropDownKey(QKeyEvent *event)
{
    if (event->key() != Qt::Key_Up && event->key() != Qt::Key_Down)
        return false;
    TFraShiShiTiShiBase *frame = WldwSsTs->isVisible() ? WldwSsTs : SpSsTs->isVisible() ? SpSsTs : nullptr;
    if (!frame)
        return false;   // no drop-down: the key moves as usual
    if (event->key() == Qt::Key_Up)
        frame->prior();
    else
        frame->Next();
    return true;
}

void TFrmDanJuXinXiBase::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        focusNextChild();
        event->accept();
        return;
    case Qt::Key_Escape:
        // Escape must not throw away the note being written.
        WldwSsTs->hide();
        SpSsTs->hide();
        event->accept();
        return;
    default:
        TFrmBase::keyPressEvent(event);
    }
}
