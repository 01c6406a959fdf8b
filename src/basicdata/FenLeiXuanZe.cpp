/*
 * Runs the modal category chooser. The constructor lays out a header, the tree, a hidden progress
 * label and four buttons. The first show defers `load`, which reads the category table sorted by
 * cc, builds the tree with `FenLeiShu::Build` and preselects `SelectedFenLei`. `Choose` turns the
 * current node into `HadSelected` and `ChildFenLeiJi`, while the two add buttons go through
 * `FenLeiShu::AddCategory` and then insert the new node themselves. `XuanZeTiaoJianFenLei` wraps
 * the dialog: it sets `FlTb` and the code to preselect before `ChuShiZhi` and `execModal`, then
 * turns the outcome into a `TTiaoJianFenLei` or nothing.
 */
#include "FenLeiXuanZe.h"

#include "FenLeiShu.h"
#include "JiBenZiLiaoSql.h"
#include "DialogSeam.h"
#include "My_DlgBox.h"
#include "SqlQuote.h"
#include "SuJuMuKuai.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

using namespace FenLeiShu;

TfrmFenLeiXuanZe::TfrmFenLeiXuanZe(QWidget *parent) : TFrmBase(parent)
{
    setWindowTitle(QStringLiteral("分类选择"));
    auto *main = new QVBoxLayout(this);
    LblBiaoTi = new QLabel(this);
    QFont big = LblBiaoTi->font();
    big.setBold(true);
    LblBiaoTi->setFont(big);
    LblBiaoTi->setAlignment(Qt::AlignCenter);
    main->addWidget(LblBiaoTi);
    Tv1 = new QTreeWidget(this);
    Tv1->setHeaderHidden(true);
    Tv1->setAccessibleName(QStringLiteral("分类"));
    main->addWidget(Tv1, 1);
    LblJinDu = new QLabel(this);
    LblJinDu->hide();
    main->addWidget(LblJinDu);
    auto *bar = new QHBoxLayout;
    main->addLayout(bar);
    // Buttons are not auto-default, so none becomes the dialog's default button when it takes
    // focus. They appear left to right in the order this lambda is called.
    const auto add = [&](const QString &text) {
        auto *b = new QPushButton(text, this);
        b->setAutoDefault(false);
        bar->addWidget(b);
        return b;
    };
    BtnTongJi = add(QStringLiteral("新增同级分类"));
    BtnXiaJi = add(QStringLiteral("新增下级分类"));
    connect(BtnTongJi, &QPushButton::clicked, this, [this] { AddCategory(true); });
    connect(BtnXiaJi, &QPushButton::clicked, this, [this] { AddCategory(false); });
    connect(add(QStringLiteral("选择当前分类")), &QPushButton::clicked, this, &TfrmFenLeiXuanZe::Choose);
    // Clearing `HadSelected` on cancel makes `XuanZeTiaoJianFenLei` return nothing even after an
    // earlier choice in the same dialog.
    connect(add(QStringLiteral("取消并关闭")), &QPushButton::clicked, this, [this] {
        HadSelected = false;
        reject();
    });
    resize(320, 420);
}

void TfrmFenLeiXuanZe::FormShow()
{
    TFrmBase::FormShow();
    // `FlTjQx` is read at show time because callers set the public fields after construction.
    // `XuanZeTiaoJianFenLei` leaves it 0, which hides both add buttons.
    BtnTongJi->setVisible(int(FlTjQx) != 0);
    BtnXiaJi->setVisible(int(FlTjQx) != 0);
    // `m_loaded` keeps the tree from being read again when the dialog is shown a second time.
    if (m_loaded)
        return;
    m_loaded = true;
    // The zero-delay timer lets the dialog appear before the tree build, which can be long, runs.
    QTimer::singleShot(0, this, &TfrmFenLeiXuanZe::load);
}

void TfrmFenLeiXuanZe::load()
{
    QList<MemTable> tables;
    // On a failed read the tree stays empty and the dialog stays open with no current item.
    if (!Dm1->dmGetTables({QStringLiteral("select * from ") + FlTb + QStringLiteral(" order by cc asc")}, tables,
                          Qx::WuXu))
        return;
    LblJinDu->show();
    // `processEvents` without user input lets the progress label repaint during the build, while
    // clicks cannot act on a half-built tree.
    QTreeWidgetItem *root = Build(Tv1, tables.first(), [this](int n) {
        LblJinDu->setText(QStringLiteral("正在取得分类树，已到到（%1）个分类。").arg(n));
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    });
    LblJinDu->hide();
    // An empty preselected code, or a code with no node, leaves the root current. A found node has
    // its parent expanded so it is visible.
    QTreeWidgetItem *chosen = SelectedFenLei.isEmpty() ? nullptr : NodeOfCode(Tv1, SelectedFenLei);
    if (chosen && chosen->parent())
        chosen->parent()->setExpanded(true);
    Tv1->setCurrentItem(chosen ? chosen : root);
    LblBiaoTi->setText(windowTitle());
}

void TfrmFenLeiXuanZe::Choose()
{
    QTreeWidgetItem *node = Tv1->currentItem();
    if (!node) {
        ShowPrompt(QStringLiteral("请选择一个类别"));
        return;
    }
    // The node's descendants first, then the node itself, as an SQL value list.
    QStringList codes = CodesBelow(node);
    // `CodesBelow` lists the node first. Moving it to the end turns, for a node A with children B
    // and C, the list A, B, C into B, C, A.
    codes.append(codes.takeFirst());
    ChildFenLeiJi = QuotedList(codes);
    HadSelected = true;
    accept();
}

QString TfrmFenLeiXuanZe::SelectedPath() const
{
    return JbzlSql::CategoryPath(NamesFromRoot(Tv1->currentItem()));
}

QString TfrmFenLeiXuanZe::SelectedCode() const
{
    // The root's code is empty, which `XuanZeTiaoJianFenLei` takes as the refused choice "(所有)".
    return CodeOf(Tv1->currentItem());
}

void TfrmFenLeiXuanZe::AddCategory(bool sibling)
{
    QTreeWidgetItem *node = Tv1->currentItem();
    if (!node) {
        ShowPrompt(QStringLiteral("请选择一个类别"));
        return;
    }
    QString code, notice;
    // `FenLeiShu::AddCategory` checks the right, prompts for the name and inserts. False means
    // refused, cancelled or failed, with its own message.
    if (!FenLeiShu::AddCategory(node, sibling, FlTb, FlTjQx, handle(), &code, &notice))
        return;
    // The chooser is modal: it shows the new node at once instead of waiting for the command.
    QList<MemTable> tables;
    QString name = code;
    // The name falls back to the code when the row cannot be read back or the read does not give
    // exactly one row.
    if (Dm1->dmGetTables({JbzlSql::CategoryRowSql(FlTb, code)}, tables, Qx::WuXu) && tables.first().rowCount() == 1)
        name = tables.first().value(0, tables.first().indexOf(QStringLiteral("LBMC"))).toString();
    // A sibling goes under the current node's parent, a child under the node itself.
    QTreeWidgetItem *parent = sibling ? node->parent() : node;
    QTreeWidgetItem *added = NewCategoryNode(name, code);
    parent->addChild(added);
    parent->setExpanded(true);
    Tv1->setCurrentItem(added);
    ShowSaved(QStringLiteral("分类添加成功！"), notice);
}

std::optional<TTiaoJianFenLei> XuanZeTiaoJianFenLei(const QString &flTb, const QString &current, QWidget *parent)
{
    TfrmFenLeiXuanZe chooser(parent);
    chooser.FlTb = flTb;
    chooser.SelectedFenLei = current;
    chooser.fIsShowModal = true;
    chooser.ChuShiZhi();
    dialogs().execModal(&chooser);
    // Cancelling returns nothing silently; choosing the root below returns nothing after a
    // message.
    if (!chooser.HadSelected)
        return std::nullopt;
    if (chooser.SelectedCode().isEmpty()) {
        ShowPrompt(
            QStringLiteral("所选择分类为：(所有) ，请选择一个有效的分类，在为所有分类时，则无须选择按分类查看！"));
        return std::nullopt;
    }
    return TTiaoJianFenLei{chooser.SelectedCode(), chooser.ChildFenLeiJi, chooser.SelectedPath()};
}
