#pragma once
// The category tree as the management window and the category chooser show it: the
// root "(所有)" first, each category under the node of its parent code (or under
// the root when that node does not exist yet), the code kept on the node.
#include "MemTable.h"
#include "QuanXian.h"

#include <QStringList>
#include <functional>

class QTreeWidget;
class QTreeWidgetItem;

namespace FenLeiShu {

enum NodeKind { RootNode = 0, CategoryNode = 1, SearchNode = 2 };

extern const char *const RootText;   // "(所有)"

// Rebuilds the tree from category rows (LBBH, LBMC, FLBH in order of level); each
// row read is reported to progress (rows so far). Returns the root.
QTreeWidgetItem *Build(QTreeWidget *tree, const MemTable &categories, const std::function<void(int)> &progress = {});
QTreeWidgetItem *NewCategoryNode(const QString &name, const QString &code);
QString CodeOf(const QTreeWidgetItem *node);
// SearchNode for the list's search node (SouSuoJieDian).
int KindOf(const QTreeWidgetItem *node);
// 0 for the root and the search node, 1 for a top-level category, and so on.
int LevelOf(const QTreeWidgetItem *node);
// The category node with a code; the root for an empty code; null if none.
QTreeWidgetItem *NodeOfCode(QTreeWidget *tree, const QString &code);
// The node's code and the codes of every node below it, the node's first.
QStringList CodesBelow(const QTreeWidgetItem *node);
// The names from the root down to the node.
QStringList NamesFromRoot(const QTreeWidgetItem *node);

// "新建同级分类" / "新建下级分类" from a node, as the management window and the
// chooser both offer it: refusals, the name prompt, the insert with its change
// command (1131) and the failure messages. True with the new code (and the data
// service's notice of a failed synchronisation, the category being stored) when added.
bool AddCategory(const QTreeWidgetItem *node, bool sibling, const QString &flTb, Qx flTjQx, quintptr handle,
                 QString *newCode, QString *notice);

}   // namespace FenLeiShu
