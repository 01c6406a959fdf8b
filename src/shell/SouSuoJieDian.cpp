/*
 * Of scans the top-level items for the one holding true under kSearchRole in column 0, and Show,
 * Shown and Drop all go through that scan. Show reuses the node it finds and creates one only when
 * the scan comes back empty, so repeated calls keep a single search node in the tree.
 */
#include "SouSuoJieDian.h"

#include <QTreeWidget>

namespace SouSuoJieDian {

namespace {
// Above the roles the trees use for their own kinds and codes.
constexpr int kSearchRole = Qt::UserRole + 32;
}   // namespace

bool Is(const QTreeWidgetItem *node)
{
    return node && node->data(0, kSearchRole).toBool();
}

QTreeWidgetItem *Of(const QTreeWidget *tree)
{
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
        if (Is(tree->topLevelItem(i)))
            return tree->topLevelItem(i);
    return nullptr;
}

bool Shown(const QTreeWidget *tree)
{
    const QTreeWidgetItem *s = Of(tree);
    return s && tree->currentItem() == s;
}

QTreeWidgetItem *Show(QTreeWidget *tree)
{
    QTreeWidgetItem *s = Of(tree);
    if (!s) {
        s = new QTreeWidgetItem(tree, {QStringLiteral("(查找结果)")});
        s->setData(0, kSearchRole, true);
    }
    tree->setCurrentItem(s);
    return s;
}

void Drop(QTreeWidget *tree)
{
    QTreeWidgetItem *s = Of(tree);
    if (!s)
        return;
    if (tree->currentItem() == s)
        tree->setCurrentItem(tree->topLevelItem(0));
    delete s;
}

}   // namespace SouSuoJieDian
