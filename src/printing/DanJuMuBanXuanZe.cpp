#include "DanJuMuBanXuanZe.h"

#include "AppInfo.h"
#include "AppState.h"
#include "IniCaoZuo.h"
#include "MuBanCunChu.h"
#include "My_DlgBox.h"
#include "PrinterChoice.h"
#include "ReportEngine.h"
#include "SuJuMuKuai.h"
#include "WangLuoBan.h"

#include <QComboBox>
#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QShowEvent>
#include <QTimer>
#include <QVBoxLayout>

namespace {
constexpr qint64 kErrList = 201104140956;
constexpr qint64 kErrChange = 201104171008;
constexpr int kNameMax = 10;
const QString kSection = QString::fromLatin1(TfrmDanJuMuBanXuanZe::FormName);
const QString kPrinterKey = QStringLiteral("Cbb1Text");
}   // namespace

TfrmDanJuMuBanXuanZe::TfrmDanJuMuBanXuanZe(QWidget *parent) : QDialog(parent)
{
    setObjectName(kSection);
    setWindowTitle(QStringLiteral("请选择打印模板"));
    auto *printerLabel = new QLabel(QStringLiteral("当前打印机"), this);
    m_printers = new QComboBox(this);
    m_printers->setAccessibleName(printerLabel->text());
    printerLabel->setBuddy(m_printers);
    m_list = new QListWidget(this);
    m_list->setAccessibleName(QStringLiteral("模板列表"));
    m_loading = new QLabel(QStringLiteral("正在取得模板列表"), this);
    m_loading->setStyleSheet(QStringLiteral("background: red; color: white; padding: 6px;"));
    m_loading->setAlignment(Qt::AlignCenter);
    m_loading->hide();

    auto *top = new QHBoxLayout;
    top->addWidget(printerLabel);
    top->addWidget(m_printers, 1);
    auto *buttons = new QVBoxLayout;
    const auto addButton = [&](const QString &text, void (TfrmDanJuMuBanXuanZe::*slot)()) {
        auto *b = new QPushButton(text, this);
        b->setAutoDefault(false);
        connect(b, &QPushButton::clicked, this, slot);
        buttons->addWidget(b);
    };
    addButton(QStringLiteral("打印"), &TfrmDanJuMuBanXuanZe::onPrint);
    addButton(QStringLiteral("预览"), &TfrmDanJuMuBanXuanZe::onPreview);
    addButton(QStringLiteral("取消"), &TfrmDanJuMuBanXuanZe::onCancel);
    buttons->addSpacing(12);
    addButton(QStringLiteral("修改名称"), &TfrmDanJuMuBanXuanZe::onRename);
    addButton(QStringLiteral("删除模板"), &TfrmDanJuMuBanXuanZe::onDelete);
    addButton(QStringLiteral("加入模板"), &TfrmDanJuMuBanXuanZe::onImport);
    buttons->addStretch();
    auto *middle = new QHBoxLayout;
    middle->addWidget(m_list, 1);
    middle->addLayout(buttons);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(m_loading);
    layout->addLayout(middle, 1);
    resize(420, 320);
}

void TfrmDanJuMuBanXuanZe::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (m_started)
        return;
    m_started = true;
    QTimer::singleShot(1, this, &TfrmDanJuMuBanXuanZe::LoadList);
}

void TfrmDanJuMuBanXuanZe::LoadList()
{
    m_loading->show();
    m_list->clear();
    QStringList found;
    QString error;
    if (!Dm1 || !ReadMuBanList(Dm1->SqlConXiangGuanSeZhi(), MuBanLeiXin, &found, &error)) {
        ShowError(QStringLiteral("取得模板列表失败！"), error, AppInfo.LogFile, kErrList);
    } else if (found.isEmpty()) {
        ShowPrompt(QStringLiteral("没有可用打印模板！"));
    }
    m_list->addItems(found);
    const QString last = IniReadStr(lastTempKey(), kSection, ZtInfo.IniFile, QString());
    const QList<QListWidgetItem *> hit = m_list->findItems(last, Qt::MatchExactly);
    if (!hit.isEmpty())
        m_list->setCurrentItem(hit.first());
    else if (m_list->count() > 0)
        m_list->setCurrentRow(0);

    m_printers->clear();
    m_printers->addItems(DaYinJiLieBiao());
    int at = m_printers->findText(IniReadStr(kPrinterKey, kSection, ZtInfo.IniFile, QString()));
    if (at < 0)
        at = m_printers->findText(DangQianDaYinJi());
    if (at < 0 && m_printers->count() > 0)
        at = 0;
    m_printers->setCurrentIndex(at);
    if (m_printers->count() == 0)
        ShowPrompt(QStringLiteral("您电脑未安装打印机！"));
    m_loading->hide();
    m_loaded = true;
}

bool TfrmDanJuMuBanXuanZe::needSelection() const
{
    if (m_list->currentItem())
        return true;
    dialogs().message(QStringLiteral("提示"), QStringLiteral("请选择一个模板"), MessageIcon::Information);
    return false;
}

QStringList TfrmDanJuMuBanXuanZe::names() const
{
    QStringList all;
    for (int i = 0; i < m_list->count(); ++i)
        all << m_list->item(i)->text();
    return all;
}

void TfrmDanJuMuBanXuanZe::choose(TMuBanXuanZeJieGuo how)
{
    if (m_printers->count() == 0) {
        ShowPrompt(QStringLiteral("本电脑没有安装打印机！"));
        return;
    }
    if (!needSelection())
        return;
    const QString printer = m_printers->currentText();
    if (how == MbXzDy && printer.isEmpty()) {
        ShowPrompt(QStringLiteral("请选择打印机!"));
        return;
    }
    const QString name = m_list->currentItem()->text();
    const QString file = MuBanTempFile();
    if (!GetDyMb(Dm1->SqlConXiangGuanSeZhi(), MuBanLeiXin, name, file))
        return;
    SheZhiDangQianDaYinJi(printer);
    IniWriteStr(kPrinterKey, kSection, printer, ZtInfo.IniFile);
    IniWriteStr(lastTempKey(), kSection, how == MbXzYl ? name.trimmed() : name, ZtInfo.IniFile);
    MubanFileName = file;
    MuBanMin = name;
    XuanZeJieGuo = how;
    accept();
}

void TfrmDanJuMuBanXuanZe::onCancel()
{
    MubanFileName.clear();
    reject();
}

void TfrmDanJuMuBanXuanZe::onRename()
{
    if (!needSelection() || !MuBanGuanLiQuanXian())
        return;
    QListWidgetItem *item = m_list->currentItem();
    const QString oldName = item->text();
    QString newName = oldName;
    if (!InputPrompt(QStringLiteral("请输入新的模板名："), newName, QChar(), kNameMax))
        return;
    if (newName == oldName)
        return;
    const QString refusal = MuBanGaiMinJuJue(newName, oldName, names());
    if (!refusal.isEmpty()) {
        ShowPrompt(refusal);
        return;
    }
    const QString sql = MuBanSql::rename(MuBanLeiXin, oldName, newName);
    if (!onServerFirst(sql, QStringLiteral("模板修改操作出错！")))
        return;
    QString error;
    if (!ExecMuBanSql(Dm1->SqlConXiangGuanSeZhi(), sql, nullptr, &error)) {
        ShowError(FuWuQi.WangLuoBan() ? QStringLiteral("服务器中的模板名已修改，但在修改本机模板时出错！")
                                      : QStringLiteral("模板修改操作出错！"),
                  error, AppInfo.LogFile, kErrChange);
        return;
    }
    item->setText(newName);
}

bool TfrmDanJuMuBanXuanZe::onServerFirst(const QString &sql, const QString &failure)
{
    // the networked edition's local store is a cache of the server's: the server's
    // copy changes first, so a cache that fails to follow is mended at the next login
    if (!FuWuQi.WangLuoBan())
        return true;
    QString reStr;
    if (Dm1->dmMbGx(sql, reStr, Qx::DaYinMuBanGuanLi))
        return true;
    ShowError(failure, reStr, AppInfo.LogFile, kErrChange);
    return false;
}

void TfrmDanJuMuBanXuanZe::onDelete()
{
    if (!needSelection() || !MuBanGuanLiQuanXian())
        return;
    if (AskYesNo(QStringLiteral("模板被删除后将无法恢复！")) == Answer::No)
        return;
    QListWidgetItem *item = m_list->currentItem();
    const QString sql = MuBanSql::remove(MuBanLeiXin, item->text());
    if (!onServerFirst(sql, QStringLiteral("模板删除操作出错！")))
        return;
    QString error;
    if (!ExecMuBanSql(Dm1->SqlConXiangGuanSeZhi(), sql, nullptr, &error)) {
        ShowError(FuWuQi.WangLuoBan() ? QStringLiteral("模板已从服务器删除，但在删除本机模板时出错！")
                                      : QStringLiteral("模板删除操作出错！"),
                  error, AppInfo.LogFile, kErrChange);
        return;
    }
    delete item;
}

void TfrmDanJuMuBanXuanZe::onImport()
{
    if (!MuBanGuanLiQuanXian())
        return;
    const QString path = dialogs().openFileName(this, QStringLiteral("加入模板"), QString(),
                                                QStringLiteral("打印模板文件 (*.fr3)"));
    if (path.isEmpty())
        return;
    QFile file(path);
    report::ReportEngine engine;
    QByteArray bytes;
    if (file.open(QIODevice::ReadOnly))
        bytes = file.readAll();
    if (bytes.isEmpty() || !engine.loadFromData(bytes)) {
        ShowPrompt(QStringLiteral("此文件不是合法的打印模板文件！"));
        return;
    }
    const QString name = MuBanDaoRuMin(path, names());
    QString error;
    switch (BaoCunMuBan(true, MuBanLeiXin, name, bytes, &error)) {
    case MuBanBaoCunJieGuo::ZhuKuShiBai:
        ShowPrompt(QStringLiteral("保存模板失败！") + error);
        return;
    case MuBanBaoCunJieGuo::BenDiShiBai:
        ShowPrompt(QStringLiteral("更新本地模板失败！") + error);
        return;
    case MuBanBaoCunJieGuo::ChengGong:
        break;
    }
    m_list->addItem(name);
}

MuBanXuanZe XuanZeMuBan(const QString &mblx, QWidget *parent)
{
    TfrmDanJuMuBanXuanZe chooser(parent);
    chooser.MuBanLeiXin = mblx;
    dialogs().execModal(&chooser);
    return {chooser.XuanZeJieGuo, chooser.MuBanMin, chooser.MubanFileName};
}
