#pragma once
// The node "(查找结果)" that the tree of a management window shows while its list
// holds a search's rows: the last top-level node, marked by a role of its own so that
// the kinds a tree keeps on its nodes (categories, years, months) never mistake it
// for their root.
class QTreeWidget;
class QTreeWidgetItem;

namespace SouSuoJieDian {

// The search node of the tree, null when it has none.
QTreeWidgetItem *Of(const QTreeWidget *tree);
bool Is(const QTreeWidgetItem *node);
// The search node is there and current.
bool Shown(const QTreeWidget *tree);
// Appends the node when it is not there and makes it current.
QTreeWidgetItem *Show(QTreeWidget *tree);
// Takes the node away; the first top-level node becomes current when it was.
void Drop(QTreeWidget *tree);

}   // namespace SouSuoJieDian
