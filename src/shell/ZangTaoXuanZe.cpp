#include "ZangTaoXuanZe.h"

#include "AppInfo.h"
#include "AppState.h"
#include "DataPacket.h"
#include "DefaultColInfos.h"
#include "GonYouMuKuai.h"
#include "IniCaoZuo.h"
#include "KvDbGrid.h"
#include "My_DlgBox.h"
#include "StartUp.h"
#include "SuJuKuCaoZuo.h"
#include "SuJuMuKuai.h"
#include "WangLuoBan.h"
#include "ZangTaoGuanLi.h"
#include "ZtFuWuQi.h"

#include <QDir>
#include <QFileInfo>
#include <QFont>
#include <QHBoxLayout>
#include <QLabel>
#include <QScreen>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace {
const QString kLast = QStringLiteral("LastZangTao");
}

TFrmZangTaoXuanZe::TFrmZangTaoXuanZe(QWidget *parent)
    : TFrmLieBiaoBase(parent), DbGrd1(new TKvDbGrid(this)), btn1(new QPushButton(QStringLiteral("进入当前账套"), this)),
      btn2(new QPushButton(QStringLiteral("建立新的账套"), this)),
      btn3(new QPushButton(QStringLiteral("删除所选账套"), this)),
      btn4(new QPushButton(QStringLiteral("修改管理密码"), this)), btn5(new QPushButton(QStringLiteral("关闭"), this)),
      Button1(new QPushButton(QStringLiteral("刷新"), this)), tmr1(new QTimer(this))
{
    setWindowTitle(QStringLiteral("账套选择"));
    setObjectName(QStringLiteral("FrmZangTaoXuanZe"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    DbGrd1->setObjectName(QStringLiteral("DbGrd1"));
    DbGrd1->setAccessibleName(QStringLiteral("账套列表"));
    AddListGrid(DbGrd1, &ZangTaoLbzdSet, QStringLiteral("dg1.db"), true);
    btn1->setObjectName(QStringLiteral("btn1"));
    btn2->setObjectName(QStringLiteral("btn2"));
    btn3->setObjectName(QStringLiteral("btn3"));
    btn4->setObjectName(QStringLiteral("btn4"));
    btn5->setObjectName(QStringLiteral("btn5"));
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setVisible(false);
    btn1->setDefault(true);

    auto *title = new QLabel(QStringLiteral("账套选择"), this);
    QFont bold = title->font();
    bold.setBold(true);
    bold.setPointSize(bold.pointSize() + 4);
    title->setFont(bold);

    auto *buttons = new QHBoxLayout;
    for (QPushButton *b : {btn1, btn2, btn3, btn4})
        buttons->addWidget(b);
    buttons->addStretch();
    buttons->addWidget(btn5);
    buttons->addWidget(Button1);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(title);
    layout->addWidget(DbGrd1, 1);
    layout->addLayout(buttons);
    setFixedSize(640, 400);

    tmr1->setSingleShot(true);
    connect(tmr1, &QTimer::timeout, this, [this] {
        tmr1->stop();
        close();
    });
    connect(btn1, &QPushButton::clicked, this, &TFrmZangTaoXuanZe::btn1Click);
    connect(btn2, &QPushButton::clicked, this, &TFrmZangTaoXuanZe::btn2Click);
    connect(btn3, &QPushButton::clicked, this, &TFrmZangTaoXuanZe::btn3Click);
    connect(btn4, &QPushButton::clicked, this, &TFrmZangTaoXuanZe::btn4Click);
    connect(btn5, &QPushButton::clicked, this, &QDialog::close);
    connect(Button1, &QPushButton::clicked, this, &TFrmZangTaoXuanZe::FillDbGrd1);
}

TFrmZangTaoXuanZe::~TFrmZangTaoXuanZe()
{
    if (Dm1)
        Dm1->dmTingZtLieBiao(false);
}

void TFrmZangTaoXuanZe::ChuShiZhi()
{
    sName = QStringLiteral("ztxzSname");
    fIniFile = AppInfo.IniFile;
    fConfigPath = AppInfo.SetPath;
    Cds1DspName = QStringLiteral("DspZangTaoLieBiao");
    CdsZtCaoZuoDspName = QStringLiteral("DspZangTaoLieBiaoCaoZuo");
    // the standalone edition offers every list operation
    for (QPushButton *b : {btn1, btn2, btn3, btn4, btn5})
        b->setVisible(true);
}

void TFrmZangTaoXuanZe::FormShow()
{
    TFrmLieBiaoBase::FormShow();
    HadSelect = false;
    centreOnScreen();
    // listening first: an account set added while the list is read is heard
    if (Dm1)
        Dm1->dmTingZtLieBiao(true);
    if (!FillDbGrd1())
        tmr1->start(1);
    qCInfo(lcStartUp, "chooser shown");
}

void TFrmZangTaoXuanZe::centreOnScreen()
{
    // On the screen, not on the main window: the chooser comes before the frame is in use.
    if (const QScreen *s = screen()) {
        QRect frame = frameGeometry();
        frame.moveCenter(s->availableGeometry().center());
        move(frame.topLeft());
    }
}

int TFrmZangTaoXuanZe::currentRow() const
{
    if (Cds1.rowCount() == 0)
        return -1;
    const int row = DbGrd1->currentRow();
    return row >= 0 && row < Cds1.rowCount() ? row : 0;
}

void TFrmZangTaoXuanZe::showList()
{
    ShowTable(0, Cds1);
}

bool TFrmZangTaoXuanZe::FillDbGrd1()
{
    QString xml;
    if (!Dm1 || !Dm1->dmGetZtList(xml)) {
        ShowPrompt(QStringLiteral("取得账套列表失败!"));
        return false;
    }
    MemTable list;
    QString error;
    if (!DataPacket::fromXml(xml, &list, &error)) {
        ShowPrompt(QStringLiteral("取得账套列表失败!"));
        return false;
    }
    Cds1 = list;

    // Folders that no account set names: left by a failed creation or a deletion.
    QStringList folders;
    GetSubFolders(AppInfo.DataPath, folders);
    for (const QString &folder : folders) {
        const QString name = QFileInfo(folder).fileName();
        if (Cds1.findRow(QStringLiteral("ZTDIR"), name, LocateOption::CaseInsensitive) < 0)
            DelFolder(this, folder);
    }

    showList();
    const QString def = Cds1.rowCount() > 0 ? Cds1.value(0, QStringLiteral("ZTM")).toString() : QString();
    const QString last = IniReadStr(kLast, kLast, AppInfo.IniFile, def);
    const int row = Cds1.findRow(QStringLiteral("ZTM"), last, LocateOption::CaseInsensitive);
    DbGrd1->setCurrentRow(row >= 0 ? row : (Cds1.rowCount() > 0 ? 0 : -1));
    return true;
}

void TFrmZangTaoXuanZe::ExecuteCmd(const TCommandInfo &cmd)
{
    TFrmLieBiaoBase::ExecuteCmd(cmd);
    if (cmd.MessageID != Cmd::ZhangTaoTianJia || !isVisible())
        return;
    const int row = currentRow();
    const QString chosen = row >= 0 ? Cds1.value(row, QStringLiteral("ZTM")).toString() : QString();
    if (!FillDbGrd1() || chosen.isEmpty())
        return;
    const int again = Cds1.findRow(QStringLiteral("ZTM"), chosen, LocateOption::CaseInsensitive);
    if (again >= 0)
        DbGrd1->setCurrentRow(again);
}

void TFrmZangTaoXuanZe::btn1Click()
{
    const int row = currentRow();
    if (row < 0) {
        ShowPrompt(QStringLiteral("没有登录的账套"));
        return;
    }
    TZtInfo info = ZtInfoOf(Cds1.value(row, QStringLiteral("ZTM")).toString(),
                            Cds1.value(row, QStringLiteral("ZTDIR")).toString());
    // on a server the list names the file of an account set the program made there
    const QString sjk = Cds1.indexOf(QStringLiteral("SJK")) >= 0 ? Cds1.value(row, QStringLiteral("SJK")).toString()
                                                                 : QString();
    if (FuWuQi.WangLuoBan() && !sjk.isEmpty())
        info.Con = ZtFuWuQi::LuJing(FuWuQi, sjk);
    // A folder removed by hand comes back as a copy of the template.
    if (!QFileInfo(info.Path).isDir() && !CopyZtFolder(AppInfo.AppPath + QStringLiteral("defzt"), info.Path)) {
        ShowPrompt(QStringLiteral("写入文件失败，请查看软件是否具有当前目录读写权限！"));
        return;
    }
    ZtInfo = info;
    IniWriteStr(kLast, kLast, info.Name, AppInfo.IniFile);
    HadSelect = true;
    accept();
}

void TFrmZangTaoXuanZe::btn2Click()
{
    if (Dm1 && dmXinJianZangTao(*Dm1))
        FillDbGrd1();
}

void TFrmZangTaoXuanZe::btn3Click()
{
    const int row = currentRow();
    if (row < 0 || !Dm1)
        return;
    if (!dmSanCuZangTao(*Dm1, Cds1.value(row, QStringLiteral("ZTM")).toString()))
        return;
    Cds1.deleteRow(row);
    showList();
    DbGrd1->setCurrentRow(qMin(row, Cds1.rowCount() - 1));
}

void TFrmZangTaoXuanZe::btn4Click()
{
    if (Dm1)
        dmXiuGaiGuanLiMiMa(*Dm1);
}
