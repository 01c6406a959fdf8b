/*
 * Builds a category tree under one root item from a table read by its columns LBBH, LBMC and FLBH,
 * and keeps each node's code and kind in item data roles. The other functions read those roles
 * back to find a node by code, collect the codes under a node, or give its level and path of
 * names. AddCategory checks the permission and node kind, asks for a name, and sends the insert
 * with a code from TDm1::NewLsh under the parent chosen from the node.
 */
#include "FenLeiShu.h"

#include "AppState.h"
#include "JiBenZiLiaoSql.h"
#include "My_DlgBox.h"
#include "SouSuoJieDian.h"
#include "SuJuMuKuai.h"

#include <QHash>
#include <QTreeWidget>

namespace FenLeiShu {

const char *const RootText = "(所有)";

namespace {
constexpr int kCodeRole = Qt::UserRole;
constexpr int kKindRole = Qt::UserRole + 1;
}   // namespace

QTreeWidgetItem *NewCategoryNode(const QString &name, const QString &code)
{
    auto *node = new QTreeWidgetItem({name});
    node->setData(0, kCodeRole, code);
    node->setData(0, kKindRole, CategoryNode);
    return node;
}

// A row whose parent code has not been seen in an earlier row goes under the root, so parents must
// come first. An empty parent code also goes under the root, unless an earlier row had an empty
// code. A repeated code points later children at its last row. Without the LBBH or LBMC column
// only the root is built.
QTreeWidgetItem *Build(QTreeWidget *tree, const MemTable &categories, const std::function<void(int)> &progress)
{
    tree->clear();
    auto *root = new QTreeWidgetItem(tree, {QString::fromUtf8(RootText)});
    root->setData(0, kKindRole, RootNode);
    QHash<QString, QTreeWidgetItem *> byCode;
    const int cCode = categories.indexOf(QStringLiteral("LBBH"));
    const int cName = categories.indexOf(QStringLiteral("LBMC"));
    const int cParent = categories.indexOf(QStringLiteral("FLBH"));
    if (cCode >= 0 && cName >= 0) {
        for (int r = 0; r < categories.rowCount(); ++r) {
            const QString code = categories.value(r, cCode).toString();
            const QString parent = cParent < 0 ? QString() : categories.value(r, cParent).toString();
            QTreeWidgetItem *node = NewCategoryNode(categories.value(r, cName).toString(), code);
            byCode.value(parent, root)->addChild(node);
            byCode.insert(code, node);
            if (progress)
                progress(r + 1);
        }
    }
    root->setExpanded(true);
    return root;
}

QString CodeOf(const QTreeWidgetItem *node)
{
    return node ? node->data(0, kCodeRole).toString() : QString();
}

int KindOf(const QTreeWidgetItem *node)
{
    // Search nodes are recognised before the stored kind is read. A null node counts as the root.
    if (SouSuoJieDian::Is(node))
        return SearchNode;
    return node ? node->data(0, kKindRole).toInt() : RootNode;
}

int LevelOf(const QTreeWidgetItem *node)
{
    // Counts ancestors: the root is 0 and its children are 1.
    int level = 0;
    for (const QTreeWidgetItem *p = node ? node->parent() : nullptr; p; p = p->parent())
        ++level;
    return level;
}

QTreeWidgetItem *NodeOfCode(QTreeWidget *tree, const QString &code)
{
    // An empty code means the root, which Build makes the first top-level item.
    if (code.isEmpty())
        return tree->topLevelItemCount() ? tree->topLevelItem(0) : nullptr;
    for (QTreeWidgetItemIterator it(tree); *it; ++it)
        if (KindOf(*it) == CategoryNode && CodeOf(*it) == code)
            return *it;
    return nullptr;
}

QStringList CodesBelow(const QTreeWidgetItem *node)
{
    // Preorder, starting with the node's own code, which is empty for the root. node must not be
    // null.
    QStringList codes{CodeOf(node)};
    for (int i = 0; i < node->childCount(); ++i)
        codes << CodesBelow(node->child(i));
    return codes;
}

QStringList NamesFromRoot(const QTreeWidgetItem *node)
{
    QStringList names;
    for (; node; node = node->parent())
        names.prepend(node->text(0));
    return names;
}

bool AddCategory(const QTreeWidgetItem *node, bool sibling, const QString &flTb, Qx flTjQx, quintptr handle,
                 QString *newCode, QString *notice)
{
    constexpr int kMaxName = 10;
    if (!CurrentUser.GetQuanXian(flTjQx)) {
        ShowPrompt(QStringLiteral("当前用户没有“") + QuanXianMinCen(flTjQx) + QStringLiteral("”权限！"));
        return false;
    }
    const int kind = KindOf(node);
    if (sibling && kind != CategoryNode) {
        ShowPrompt(QStringLiteral("此为系统分类，不可添加同级分类！"));
        return false;
    }
    if (!sibling && kind == SearchNode) {
        ShowPrompt(QStringLiteral("此为查找结果，不可添加下级分类！"));
        return false;
    }
    QString name;
    if (!InputPrompt(QStringLiteral("请输入分类名："), name, QChar(), kMaxName))
        return false;
    // Trimmed and cut to 10 characters, so a name of only spaces is dropped by the next check.
    name = name.trimmed().left(kMaxName);
    if (name.isEmpty())
        return false;
    // The one key source of the data service: two adds in one millisecond still get
    // different codes.
    const QString code = TDm1::NewLsh();
    // A sibling of a level-2 node gets its parent's code and level 2. A child gets this node's
    // code and level 3.
    const QString parent = sibling ? CodeOf(node->parent()) : CodeOf(node);
    const int level = sibling ? LevelOf(node) : LevelOf(node) + 1;
    TCommandInfo cmd;
    cmd.MessageID = Cmd::FenLeiTianJia;
    cmd.Par1 = parent;
    cmd.Par2 = flTb;
    cmd.CtrlFormHandle = handle;
    QString reStr;
    if (!Dm1->dmExcSql({JbzlSql::AddCategorySql(flTb, code, name, parent, level)},
                       {JbzlSql::CategoryRowSql(flTb, code)}, reStr, cmd, flTjQx)) {
        ShowPrompt(JbzlSql::AddCategoryFailure(reStr, sibling));
        return false;
    }
    *newCode = code;
    *notice = reStr;
    return true;
}

}   // namespace FenLeiShu
