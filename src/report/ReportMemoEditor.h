#pragma once
// The memo text editor: the text on the left, on the right a tree of the data
// sets with their field aliases, the variables and the functions by category
// (the engine's own and those the program registered, with declaration and
// description). Double-clicking an entry inserts it at the cursor: a field as
// [<DataSet."Alias">], a function as a call; inside an open [ ] the brackets
// are left out.
#include "ReportDataSource.h"
#include "ReportFunctions.h"
#include "ReportTemplate.h"

#include <QDialog>

class QLabel;
class QPlainTextEdit;
class QTreeWidget;
class QTreeWidgetItem;

namespace report {

// What the tree shows for the data: data set user names with their aliases.
struct DesignDataSet {
    QString name;
    QStringList aliases;
};

class ReportMemoEditor : public QDialog {
    Q_OBJECT
public:
    enum ItemRole { InsertRole = Qt::UserRole + 1, HelpRole };

    ReportMemoEditor(const QString &text, const QList<DesignDataSet> &dataSets, const ReportFunctions &functions,
                     const QList<ReportVariable> &variables, QWidget *parent = nullptr);

    QString text() const;
    QPlainTextEdit *editor() const { return m_edit; }
    QTreeWidget *tree() const { return m_tree; }
    // Inserts the entry's text at the cursor (what a double-click does).
    void insertItem(QTreeWidgetItem *item);
    // The texts a field and a function call insert.
    static QString fieldText(const QString &dataSet, const QString &alias);
    static QString callText(const QString &declaration);

private:
    void showHelp(QTreeWidgetItem *item);

    QPlainTextEdit *m_edit;
    QTreeWidget *m_tree;
    QLabel *m_help;
};

}  // namespace report
