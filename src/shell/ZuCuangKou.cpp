#include "ZuCuangKou.h"

#include "AppInfo.h"
#include "AppState.h"
#include "DataPacket.h"
#include "DenLu.h"
#include "DialogSeam.h"
#include "IniCaoZuo.h"
#include "InstallLayout.h"
#include "MyPageControl.h"
#include "My_DlgBox.h"
#include "QuanXian.h"
#include "StartUp.h"
#include "SuJuKuCaoZuo.h"
#include "SuJuMuKuai.h"
#include "TabWindowAccessible.h"
#include "TuXinCuangKou.h"
#include "UpdateForm.h"
#include "ZangTaoGuanLi.h"
#include "ZangTaoXuanZe.h"
#include "WangLuoBan.h"
#include "ZtShengJi.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QStatusBar>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
constexpr qint64 kErrCloseTab = 201010141743;
const QString kWebSite = QStringLiteral("http://www.qitong-soft.example");
const QString kChatContact = QStringLiteral("tencent://message/?uin=800000000");
} // namespace

TFrmZuCuangKou::TFrmZuCuangKou(QWidget *parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("FrmZuCuangKou"));
    setMinimumSize(1024, 500);
    TabWindowAccessible::Install();
    CurrentUser = TUser();

    auto *central = new QWidget(this);
    auto *layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    Pgc1 = new TMyPageControl(central);
    Pgc1->ActivePageColor = QColor(Qt::yellow);
    Pgc1->DeActivePageColor = palette().color(QPalette::Light);
    Pgc1->setFixedHeight(30);
    layout->addWidget(Pgc1);
    pnl1 = new QLabel(central);
    pnl1->setObjectName(QStringLiteral("pnl1"));
    pnl1->setAlignment(Qt::AlignCenter);
    pnl1->setFixedHeight(45);
    QFont busy = pnl1->font();
    busy.setBold(true);
    busy.setPixelSize(20);
    pnl1->setFont(busy);
    pnl1->setStyleSheet(QStringLiteral("color: red;"));
    pnl1->hide();   // placed over the child area when shown (showBusy)
    mdi = new QMdiArea(central);
    mdi->setViewMode(QMdiArea::SubWindowView);
    layout->addWidget(mdi, 1);
    setCentralWidget(central);

    const int widths[3] = {250, 200, 50};
    for (int i = 0; i < 3; ++i) {
        stat1[i] = new QLabel(this);
        stat1[i]->setObjectName(QStringLiteral("stat1_%1").arg(i + 1));
        stat1[i]->setFixedWidth(widths[i]);
        statusBar()->addWidget(stat1[i]);
    }
    stat1[2]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

    connect(Pgc1, &TMyPageControl::OnBtnClick, this, &TFrmZuCuangKou::Pgc1BtnClick);
    connect(Pgc1, &QTabBar::currentChanged, this, &TFrmZuCuangKou::Pgc1Change);

    chooseZangTao = [](QWidget *owner) {
        TFrmZangTaoXuanZe chooser(owner);
        chooser.ChuShiZhi();
        dialogs().execModal(&chooser);
        return chooser.HadSelect;
    };
    login = [](QWidget *owner) {
        TFrmDenLu dlg(Dm1, owner);
        dialogs().execModal(&dlg);
        return dlg.CanLogin;
    };
    buildMenu();
    TFrmBase::setHost(this);
    if (Dm1) {
        connect(Dm1, &TDm1::closeRequested, this, &QWidget::close);
        connect(Dm1, &TDm1::yiZaiQiTaWeiZhiDenLu, this, &TFrmZuCuangKou::YiZaiQiTaWeiZhiDenLu, Qt::QueuedConnection);
    }
}

void TFrmZuCuangKou::YiZaiQiTaWeiZhiDenLu()
{
    ShowPrompt(QStringLiteral("当前操作员已在其他位置登录！"));
    if (!login || !login(this)) {
        endProgram();
        return;
    }
    SetState();
}

TFrmZuCuangKou::~TFrmZuCuangKou()
{
    if (TFrmBase::host() == this)
        TFrmBase::setHost(nullptr);
    CurrentUser = TUser();
}

// --- menu

namespace {
QHash<CaiDanXiang, TFrmZuCuangKou::WindowFactory> &windowFactories()
{
    static QHash<CaiDanXiang, TFrmZuCuangKou::WindowFactory> factories;
    return factories;
}

QHash<CaiDanXiang, QString> &windowSections()
{
    static QHash<CaiDanXiang, QString> sections;
    return sections;
}
}   // namespace

void TFrmZuCuangKou::setWindowFactory(CaiDanXiang id, WindowFactory create, const QString &section)
{
    windowFactories().insert(id, std::move(create));
    windowSections().insert(id, section);
}

QString TFrmZuCuangKou::windowSection(CaiDanXiang id)
{
    return windowSections().value(id);
}

TFrmZuCuangKou::WindowFactory TFrmZuCuangKou::windowFactory(CaiDanXiang id)
{
    return windowFactories().value(id);
}

void TFrmZuCuangKou::addEntry(MenuEntry entry)
{
    // a window item without its own factory takes the one registered under its id
    if (!entry.create && entry.kind != MenuEntry::Command)
        entry.create = windowFactory(entry.id);
    m_entries.append(std::move(entry));
}

void TFrmZuCuangKou::buildMenu()
{
    using K = MenuEntry::Kind;
    using C = CaiDanXiang;
    const QString xt = QStringLiteral("系统维护");
    addEntry({.menu = xt,
              .item = QStringLiteral("相关设置/系统设置"),
              .id = C::XiTonSeZhi,
              .permission = Qx::XiTonSeZhi,
              .kind = K::Modal});
    addEntry({.menu = xt, .item = QStringLiteral("相关设置/杂项设置"), .id = C::ZaXiangSeZhi, .kind = K::Modal});
    addEntry({.menu = xt,
              .item = QStringLiteral("操作员管理"),
              .id = C::CaoZuoYuanGuanLi,
              .permission = Qx::CaoZuoYuanGuanLi,
              .kind = K::Modal});
    addEntry({.menu = xt, .item = QStringLiteral("修改当前用户密码"), .run = [] { XiuGaiDangQianYongHuMiMa(*Dm1); }});
    addEntry({.menu = xt,
              .item = QStringLiteral("单据编号规则设置"),
              .id = C::BianHaoGuiZeSeZhi,
              .permission = Qx::BianHaoGuiZeSeZhi,
              .kind = K::Modal});
    addEntry({.menu = xt});
    addEntry({.menu = xt, .item = QStringLiteral("账套数据备份"), .run = [] { Ztbf(*Dm1); }});
    addEntry({.menu = xt, .item = QStringLiteral("账套数据恢复"), .run = [] { ZtHf(*Dm1); }});
    addEntry({.menu = xt});
    addEntry({.menu = xt, .item = QStringLiteral("清除所有数据"), .run = [this] { ClearAllData(); }});
    addEntry({.menu = xt});
    addEntry({.menu = xt, .item = QStringLiteral("软件在线升级"), .run = [this] {
                  if (RunUpdate(this))
                      endProgram();
              }});
    addEntry({.menu = xt, .item = QStringLiteral("退出系统"), .run = [this] { close(); }});

    // The windows of these menus live above the shell; addEntry finds the ones the
    // program registered under their ids.
    const QString yw = QStringLiteral("业务管理");
    addEntry({.menu = yw, .item = QStringLiteral("送货单据管理"), .id = C::SonHuoDanJuGuanLi, .kind = K::Tab});
    addEntry({.menu = yw});
    addEntry({.menu = yw, .item = QStringLiteral("商品资料管理"), .id = C::SangPinZiLiaoGuanLi, .kind = K::Tab});
    addEntry({.menu = yw, .item = QStringLiteral("客户资料管理"), .id = C::KeHuZiLiaoGuanLi, .kind = K::Tab});
    addEntry({.menu = yw, .item = QStringLiteral("员工资料管理"), .id = C::YuanGongZiLiaoGuanLi, .kind = K::Tab});

    const QString dz = QStringLiteral("送货对账");
    addEntry({.menu = dz,
              .item = QStringLiteral("送货明细对账"),
              .id = C::SonHuoMinXiDuiZang,
              .permission = Qx::SenChenDuiZangDan,
              .kind = K::Tab});
    addEntry({.menu = dz,
              .item = QStringLiteral("送货单据对账"),
              .id = C::SonHuoDanJuDuiZang,
              .permission = Qx::SenChenDuiZangDan,
              .kind = K::Tab});

    struct TonJiXiang {
        const char *item;
        CaiDanXiang zenTi;
        CaiDanXiang minXi;
    };
    constexpr TonJiXiang kTonJi[] = {
        {"日报表", C::ZenTiRi, C::MinXiRi},       {"月报表", C::ZenTiYue, C::MinXiYue},
        {"年报表", C::ZenTiNian, C::MinXiNian},   {"", C::Wu, C::Wu},
        {"客户报表", C::ZenTiKeHu, C::MinXiKeHu}, {"经手人报表", C::ZenTiJinSouRen, C::MinXiJinSouRen}};
    for (const bool zenTi : {true, false}) {
        const QString menu = zenTi ? QStringLiteral("整体统计") : QStringLiteral("明细统计");
        for (const TonJiXiang &x : kTonJi)
            addEntry({.menu = menu,
                      .item = QString::fromUtf8(x.item),
                      .id = zenTi ? x.zenTi : x.minXi,
                      .permission = Qx::XiaoSouQingKuangTonJi,
                      .kind = K::Tab});
    }
    addEntry({.menu = QStringLiteral("明细统计")});
    addEntry({.menu = QStringLiteral("明细统计"),
              .item = QStringLiteral("商品报表"),
              .id = C::MinXiSangPin,
              .permission = Qx::XiaoSouQingKuangTonJi,
              .kind = K::Tab});

    const QString lx = QStringLiteral("联系我们");
    addEntry({.menu = lx, .item = QStringLiteral("栖桐网站"), .run = [] { dialogs().openUrl(kWebSite); }});
    addEntry({.menu = lx});
    addEntry({.menu = lx, .item = QStringLiteral("在线QQ（要求本机装有QQ)"), .run = [] {
                  dialogs().openUrl(kChatContact);
              }});
    addEntry({.menu = lx, .item = QStringLiteral("联系我们"), .run = [] {
                  const TXtszInfo maker = DefaultXtszInfo();
                  ShowPrompt(maker.GonSiMin + u'\n' + maker.GonSiDiZhi + QStringLiteral("\n电话：") + maker.DianHua
                             + QStringLiteral("\n网址：") + maker.WangZan + QStringLiteral("\n邮件：") + maker.YouJian);
              }});

    QMap<QString, QMenu *> menus;
    QMap<QString, QMenu *> subMenus;
    for (MenuEntry &e : m_entries) {
        QMenu *menu = menus.value(e.menu);
        if (!menu) {
            menu = menuBar()->addMenu(e.menu);
            menus.insert(e.menu, menu);
        }
        if (e.item.isEmpty()) {
            menu->addSeparator();
            continue;
        }
        QString text = e.item;
        const int slash = text.indexOf(u'/');
        if (slash > 0) {
            const QString key = e.menu + u'/' + text.left(slash);
            QMenu *sub = subMenus.value(key);
            if (!sub) {
                sub = menu->addMenu(text.left(slash));
                subMenus.insert(key, sub);
            }
            menu = sub;
            text = text.mid(slash + 1);
        }
        e.action = menu->addAction(text);
        const bool available = (e.kind == MenuEntry::Command && e.run) || (e.kind != MenuEntry::Command && e.create);
        e.action->setEnabled(available);
        const int index = int(&e - m_entries.data());
        connect(e.action, &QAction::triggered, this, [this, index] { openMenuEntry(m_entries.at(index)); });
    }
}

const TFrmZuCuangKou::MenuEntry *TFrmZuCuangKou::menuEntry(CaiDanXiang id) const
{
    for (const MenuEntry &e : m_entries)
        if (e.id == id && id != CaiDanXiang::Wu)
            return &e;
    return nullptr;
}

const TFrmZuCuangKou::MenuEntry *TFrmZuCuangKou::menuEntry(const QString &menu, const QString &item) const
{
    for (const MenuEntry &e : m_entries)
        if (e.menu == menu && e.item == item)
            return &e;
    return nullptr;
}

void TFrmZuCuangKou::openMenuEntry(const MenuEntry &entry)
{
    switch (entry.kind) {
    case MenuEntry::Command:
        if (entry.run)
            entry.run();
        return;
    case MenuEntry::Tab:
        OpenChild(entry.create, entry.permission);
        return;
    case MenuEntry::Modal:
        showModal(entry);
        return;
    }
}

TFrmBase *TFrmZuCuangKou::OpenChild(const std::function<TFrmBase *(QWidget *)> &create, Qx permission)
{
    if (!CurrentUser.GetQuanXian(permission)) {
        ShowPrompt(QStringLiteral("该操作需要“") + QuanXianMinCen(permission) + QStringLiteral("”权限"));
        return nullptr;
    }
    if (!create)
        return nullptr;
    TFrmBase *form = create(this);
    form->fIsShowModal = false;
    form->ChuShiZhi();
    QMdiSubWindow *sub = mdi->addSubWindow(form, Qt::FramelessWindowHint);
    sub->setAttribute(Qt::WA_DeleteOnClose);
    sub->showMaximized();
    form->show();
    return form;
}

void TFrmZuCuangKou::showModal(const MenuEntry &entry)
{
    if (!CurrentUser.GetQuanXian(entry.permission)) {
        ShowPrompt(QStringLiteral("此操作需要：“") + QuanXianMinCen(entry.permission) + QStringLiteral("”权限"));
        return;
    }
    if (entry.create)
        ExecModalForm(entry.create, this);
}

void TFrmZuCuangKou::ExecModalForm(const WindowFactory &create, QWidget *owner)
{
    std::unique_ptr<TFrmBase> form(create(owner));
    form->fIsShowModal = true;
    form->ChuShiZhi();
    dialogs().execModal(form.get());
}

void TFrmZuCuangKou::OpenDialogOrTab(const WindowFactory &create, const QString &section, QWidget *owner)
{
    auto *frame = dynamic_cast<TFrmZuCuangKou *>(TFrmBase::host());
    if (frame && !IniReadBool(QStringLiteral("IsShowModal"), section, ZtInfo.IniFile, true))
        frame->OpenChild(create, Qx::WuXu);
    else
        ExecModalForm(create, owner);
}

// --- tabs

void TFrmZuCuangKou::tsAdd(const QString &vName, const QString &tsCaption)
{
    Pgc1->AddPage(vName, tsCaption);
}

void TFrmZuCuangKou::TsActive(const QString &name)
{
    const int i = Pgc1->indexOfName(name);
    if (i >= 0)
        Pgc1->setCurrentIndex(i);
}

void TFrmZuCuangKou::TsFree(const QString &tsName)
{
    const int i = Pgc1->indexOfName(tsName);
    if (i >= 0)
        Pgc1->FreePage(i);
}

QSize TFrmZuCuangKou::childAreaSize() const
{
    return mdi->viewport()->size();
}

QList<TFrmBase *> TFrmZuCuangKou::childForms() const
{
    QList<TFrmBase *> out;
    for (QMdiSubWindow *sub : mdi->subWindowList())
        if (auto *f = qobject_cast<TFrmBase *>(sub->widget()))
            out.append(f);
    return out;
}

void TFrmZuCuangKou::Pgc1BtnClick(QToolButton *button)
{
    const QString tsName = button->objectName().remove(QStringLiteral("btn"));
    for (TFrmBase *f : childForms()) {
        if (f->TabSheetName == tsName) {
            if (f == m_tuXin)
                return;   // the home screen has no way to close
            if (!f->close())
                ShowPrompt(QStringLiteral("关闭子窗体时出错，但不影响程序使用，错误号：") + QString::number(kErrCloseTab));
            return;
        }
    }
}

void TFrmZuCuangKou::Pgc1Change(int index)
{
    const QString name = Pgc1->tabName(index);
    setUpdatesEnabled(false);
    for (TFrmBase *f : childForms())
        if (f->TabSheetName == name)
            mdi->setActiveSubWindow(qobject_cast<QMdiSubWindow *>(f->parentWidget()));
    setUpdatesEnabled(true);
}

void TFrmZuCuangKou::closeChild()
{
    for (TFrmBase *f : childForms())
        f->close();
}

// --- start-up

void TFrmZuCuangKou::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    if (!m_started && autoStart) {
        m_started = true;
        QTimer::singleShot(1, this, &TFrmZuCuangKou::RunStartUp);
    }
}

void TFrmZuCuangKou::ExecuteCmd(const TCommandInfo &cmd)
{
    if (cmd.MessageID != Cmd::LianJieDuanKai || m_relogin)
        return;
    m_relogin = true;
    ShowPrompt(LianJieDuanKaiText);
    const bool again = login && login(this);
    m_relogin = false;
    if (!again)
        endProgram();
}

void TFrmZuCuangKou::endProgram()
{
    CloseConfirm = false;
    QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
}

void TFrmZuCuangKou::RunStartUp()
{
    FillAppInfo(AppInfo, AppInfo.AppPath.isEmpty() ? QCoreApplication::applicationDirPath() : AppInfo.AppPath,
                WorkPathOf(AppInfo));
    if (!IsSystemInstall(AppInfo))
        QFile::remove(AppInfo.AppPath + QStringLiteral("app.tmp4"));
    QDir::setCurrent(AppInfo.SetPath);
    setWindowTitle(AppInfo.Name + QStringLiteral(" V") + AppInfo.Version);
    OpenTuXinCanDan();
    // Databases an earlier version made are upgraded before anything reads them.
    if (!ShengJiZangTaoLieBiao() || !chooseZangTao || !chooseZangTao(this) || !ShengJiDangQianZangTao()) {
        endProgram();
        return;
    }
    if (!login || !login(this)) {
        endProgram();
        return;
    }
    if (!GetXtSz()) {
        endProgram();
        return;
    }
    SetState();
    qCInfo(lcStartUp, "account set open");
}

TFrmTuXinCanDan *TFrmZuCuangKou::OpenTuXinCanDan()
{
    if (!m_tuXin)
        m_tuXin = static_cast<TFrmTuXinCanDan *>(
            OpenChild([this](QWidget *parent) { return new TFrmTuXinCanDan(this, parent); }, Qx::WuXu));
    return m_tuXin;
}

void TFrmZuCuangKou::showBusy(const QString &text)
{
    // Stretched across the window, its top at the client height divided by 2.3.
    QWidget *area = centralWidget();
    const int clientHeight = height() - (menuBar()->isVisible() ? menuBar()->height() : 0);
    pnl1->setText(text);
    pnl1->setGeometry(0, int(clientHeight / 2.3), area->width(), 45);
    pnl1->raise();
    pnl1->show();
}

bool TFrmZuCuangKou::GetXtSz()
{
    showBusy(QStringLiteral("正在载入用户配置。。。"));
    setEnabled(false);
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);

    bool ok = false;
    QVariantList packets;
    MemTable Cds1;
    if (Dm1->dmGetSj1({QStringLiteral("select * from xtsz")}, packets, Qx::WuXu)
        && DataPacket::fromVariant(packets.value(0), &Cds1)) {
        // without a row: two decimals everywhere, our own details, the switches on
        XtszInfo = DefaultXtszInfo();
        FillXtszInfo(Cds1, XtszInfo, true);
        if (Dm1->ConToDyMbDb()) {
            XtszInfo.QiYonShiShiTiShi = IniReadBool(QStringLiteral("QiYonShiShiTiShi"), QStringLiteral("sys"),
                                                    ZtInfo.IniFile, false);
            XtszInfo.ShiShiTiShiHs = IniReadInt(QStringLiteral("ShiShiTiShiHangSu"), QStringLiteral("sys"),
                                                ZtInfo.IniFile, 10);
            ok = true;
        }
    }
    pnl1->hide();
    setEnabled(true);
    return ok;
}

void TFrmZuCuangKou::SetState()
{
    stat1[0]->setText(QStringLiteral("当前账套： ") + ZtInfo.Name);
    stat1[1]->setText(QStringLiteral("登录操作员： ") + CurrentUser.Name);
    stat1[2]->setText(BanBenMin(FuWuQi));
}

// --- commands

void TFrmZuCuangKou::ClearAllData()
{
    if (AskYesNo(QStringLiteral("此操作将清除所有单据记录和基本资料，不可挽回，请谨慎使用！！！")) == Answer::No)
        return;
    TCommandInfo cmd;
    cmd.MessageID = Cmd::Invalid;
    QString reStr;
    if (!Dm1->dmExcSql(ZangTaoChuShiHua(), {}, reStr, cmd, Qx::QingChuSuoYouSuJu)) {
        ShowPrompt(QStringLiteral("清除数据失败！") + reStr);
        return;
    }
    ShowPrompt(QStringLiteral("数据清除成功，软件将自动关闭！"));
    CloseConfirm = false;
    close();
}

// --- closing

void TFrmZuCuangKou::closeEvent(QCloseEvent *event)
{
    if (CloseConfirm && AskYesNo(QStringLiteral("确认要关闭软件吗？")) == Answer::No) {
        event->ignore();
        return;
    }
    if (Dm1)
        Dm1->CloseDm();
    closeChild();
    m_closed = true;
    event->accept();
}
