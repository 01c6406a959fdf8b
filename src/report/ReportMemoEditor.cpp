/*
 * Presents a modal editor for a memo's text, beside a tree of insertable entries with a help label
 * under it. The constructor fills the tree once. Data set fields, system and report variables, and
 * built-in and registered functions each become leaves carrying two roles: the text to insert
 * (InsertRole) and the help shown when the entry becomes current (HelpRole). A double-click calls
 * insertItem, which drops the outer brackets when the cursor already sits inside an open [ and
 * places the cursor inside a call's parentheses when the declaration has parameters. Callers read
 * the result back through text() after the dialog is accepted.
 */
#include "ReportMemoEditor.h"

#include "ReportFonts.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSplitter>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace report {

namespace {

// One table row: category names the tree node the function is grouped under, declaration supplies
// both the inserted name and the parameter check in insertItem, and description is shown after it
// in the help.
struct BuiltIn {
    const char *category;
    const char *declaration;
    const char *description;
};

// The engine's own functions, as the expression evaluator knows them.
const BuiltIn builtIns[] = {
    {"聚合", "function SUM(Expr: Variant; Band: TfrxDataBand): Variant;", "数据栏中表达式的合计"},
    {"聚合", "function COUNT(Band: TfrxDataBand): Integer;", "数据栏的记录数"},
    {"聚合", "function MIN(Expr: Variant; Band: TfrxDataBand): Variant;", "数据栏中表达式的最小值"},
    {"聚合", "function MAX(Expr: Variant; Band: TfrxDataBand): Variant;", "数据栏中表达式的最大值"},
    {"聚合", "function AVG(Expr: Variant; Band: TfrxDataBand): Variant;", "数据栏中表达式的平均值"},
    {"格式化", "function FormatFloat(Fmt: String; Value: Extended): String;", "按格式显示数字，如 '#,##0.00'"},
    {"格式化", "function FormatDateTime(Fmt: String; Value: TDateTime): String;", "按格式显示日期时间，如 'yyyy-mm-dd'"},
    {"格式化", "function IntToStr(i: Integer): String;", "整数转为文字"},
    {"格式化", "function FloatToStr(e: Extended): String;", "数字转为文字"},
    {"格式化", "function DateToStr(e: Extended): String;", "日期转为文字"},
    {"格式化", "function TimeToStr(e: Extended): String;", "时间转为文字"},
    {"格式化", "function StrToFloat(s: String): Extended;", "文字转为数字"},
    {"格式化", "function StrToInt(s: String): Integer;", "文字转为整数"},
    {"字符串", "function Copy(s: String; Index, Count: Integer): String;", "从第 Index 个字符起取 Count 个字符"},
    {"字符串", "function Length(s: String): Integer;", "文字的长度"},
    {"字符串", "function Pos(Substr, s: String): Integer;", "子串在文字中的位置，没有为 0"},
    {"字符串", "function UpperCase(s: String): String;", "转为大写"},
    {"字符串", "function LowerCase(s: String): String;", "转为小写"},
    {"字符串", "function Trim(s: String): String;", "去掉两端的空格"},
    {"数学", "function Abs(e: Extended): Extended;", "绝对值"},
    {"数学", "function Int(e: Extended): Extended;", "整数部分"},
    {"数学", "function Frac(X: Extended): Extended;", "小数部分"},
    {"数学", "function Round(e: Extended): Integer;", "四舍五入为整数"},
    {"日期时间", "function Date: TDateTime;", "当前日期"},
    {"日期时间", "function Time: TDateTime;", "当前时间"},
    {"日期时间", "function Now: TDateTime;", "当前日期和时间"},
    {"条件", "function IIF(Expr: Boolean; TrueValue, FalseValue: Variant): Variant;", "条件成立取第一个值，否则取第二个值"},
};

// Name and description pairs; each name is inserted wrapped as [name].
const char *const systemVariables[][2] = {
    {"Page#", "当前页号"},
    {"TotalPages#", "总页数"},
    {"Line#", "数据栏中的行号"},
    {"Date", "当前日期"},
    {"Time", "当前时间"},
};

// Only leaves get InsertRole and HelpRole; group nodes made elsewhere carry neither, so insertItem
// ignores them and showHelp clears the label for them.
QTreeWidgetItem *leaf(QTreeWidgetItem *parent, const QString &label, const QString &insert, const QString &help)
{
    auto *item = new QTreeWidgetItem(parent, {label});
    item->setData(0, ReportMemoEditor::InsertRole, insert);
    item->setData(0, ReportMemoEditor::HelpRole, help);
    return item;
}

// Finds the category node by its visible text, creating it at the end on first use, so built-in
// and registered functions sharing a category land under one node.
QTreeWidgetItem *categoryOf(QTreeWidgetItem *functions, const QString &category)
{
    for (int i = 0; i < functions->childCount(); ++i)
        if (functions->child(i)->text(0) == category)
            return functions->child(i);
    return new QTreeWidgetItem(functions, {category});
}

void addFunction(QTreeWidgetItem *functions, const QString &category, const QString &declaration,
                 const QString &description)
{
    // A declaration from which no name can be taken adds no entry at all.
    const QString name = ReportFunctions::nameOf(declaration);
    if (name.isEmpty())
        return;
    // Help is the declaration on its first line, then the description; insertItem reads that first
    // line back to decide where the cursor goes.
    leaf(categoryOf(functions, category), name, ReportMemoEditor::callText(declaration),
         declaration + QLatin1Char('\n') + description);
}

}  // namespace

ReportMemoEditor::ReportMemoEditor(const QString &text, const QList<DesignDataSet> &dataSets,
                                   const ReportFunctions &functions, const QList<ReportVariable> &variables,
                                   QWidget *parent)
    : QDialog(parent)
{
    setWindowTitle(tr("文本编辑"));
    resize(760, 460);
    auto *splitter = new QSplitter(this);

    // The splitter takes ownership of the editor and the right-hand panel; stretch factors 3:2
    // give the text the larger share when resizing.
    m_edit = new QPlainTextEdit(splitter);
    m_edit->setPlainText(text);
    m_edit->setAccessibleName(tr("文本"));
    QFont f(resolveFontFamily(QString()));
    f.setPixelSize(14);
    m_edit->setFont(f);

    auto *right = new QWidget(splitter);
    auto *rightLayout = new QVBoxLayout(right);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    m_tree = new QTreeWidget(right);
    m_tree->setHeaderHidden(true);
    m_tree->setAccessibleName(tr("数据和函数"));
    m_help = new QLabel(right);
    m_help->setWordWrap(true);
    // Keeps room for a couple of wrapped help lines so the layout does not jump as the current
    // entry changes.
    m_help->setMinimumHeight(48);
    m_help->setTextInteractionFlags(Qt::TextSelectableByMouse);
    rightLayout->addWidget(m_tree, 1);
    rightLayout->addWidget(m_help);
    splitter->setStretchFactor(0, 3);
    splitter->setStretchFactor(1, 2);

    auto *data = new QTreeWidgetItem(m_tree, {tr("数据集")});
    for (const DesignDataSet &ds : dataSets) {
        auto *set = new QTreeWidgetItem(data, {ds.name});
        // Each alias inserts as [<Set."Alias">], while its help shows the reference without
        // brackets.
        for (const QString &alias : ds.aliases)
            leaf(set, alias, fieldText(ds.name, alias), QStringLiteral("%1.\"%2\"").arg(ds.name, alias));
    }
    auto *vars = new QTreeWidgetItem(m_tree, {tr("变量")});
    for (const auto &v : systemVariables)
        leaf(vars, QString::fromUtf8(v[0]), QStringLiteral("[%1]").arg(QString::fromUtf8(v[0])), QString::fromUtf8(v[1]));
    // Report variables follow the system ones; their help is the variable's expression.
    for (const ReportVariable &v : variables)
        leaf(vars, v.name, QStringLiteral("[%1]").arg(v.name), v.expression);
    auto *funcs = new QTreeWidgetItem(m_tree, {tr("函数")});
    for (const BuiltIn &b : builtIns)
        addFunction(funcs, QString::fromUtf8(b.category), QString::fromUtf8(b.declaration), QString::fromUtf8(b.description));
    // Registered functions come after the built-ins and can add to the same category nodes or open
    // new ones.
    for (const ReportFunctionInfo &fn : functions.functions())
        addFunction(funcs, fn.category, fn.declaration, fn.description);
    // The data sets, each data set and the function root start expanded; the variables node starts
    // collapsed.
    data->setExpanded(true);
    funcs->setExpanded(true);
    for (int i = 0; i < data->childCount(); ++i)
        data->child(i)->setExpanded(true);

    // Double-clicking inserts; moving the current item, by mouse or keyboard, only updates the
    // help label.
    connect(m_tree, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem *item) { insertItem(item); });
    connect(m_tree, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem *item) { showHelp(item); });

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(tr("确定"));
    buttons->button(QDialogButtonBox::Cancel)->setText(tr("取消"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(splitter, 1);
    layout->addWidget(buttons);
    m_edit->setFocus();
}

QString ReportMemoEditor::text() const
{
    return m_edit->toPlainText();
}

QString ReportMemoEditor::fieldText(const QString &dataSet, const QString &alias)
{
    return QStringLiteral("[<%1.\"%2\">]").arg(dataSet, alias);
}

QString ReportMemoEditor::callText(const QString &declaration)
{
    return QStringLiteral("[%1()]").arg(ReportFunctions::nameOf(declaration));
}

void ReportMemoEditor::insertItem(QTreeWidgetItem *item)
{
    if (!item)
        return;
    QString insert = item->data(0, InsertRole).toString();
    if (insert.isEmpty())
        return;
    QTextCursor c = m_edit->textCursor();
    // Inside an expression already: no second pair of brackets.
    const QString before = m_edit->toPlainText().left(c.selectionStart());
    // The cursor counts as inside an expression when the last [ before it comes after the last ].
    // With neither present both searches give -1 and nothing is stripped. For "[Page#] x [" the [
    // wins, so "[Line#]" goes in as "Line#".
    if (before.lastIndexOf(QLatin1Char('[')) > before.lastIndexOf(QLatin1Char(']')))
        insert = insert.mid(1, insert.size() - 2);
    c.insertText(insert);
    // A call with parameters leaves the cursor between its parentheses.
    const QString help = item->data(0, HelpRole).toString();
    const QString decl = help.section(QLatin1Char('\n'), 0, 0);
    const int open = decl.indexOf(QLatin1Char('(')), close = decl.indexOf(QLatin1Char(')'));
    // Moves only when the inserted text has "()" and the declaration has at least one character
    // between its parentheses. SUM inserts "[SUM()]" and steps back two, landing between ( and );
    // stripped to "SUM()" it steps back one. "function Date: TDateTime;" has no parentheses, so
    // both indexes are -1 and the cursor stays after the text.
    if (insert.contains(QLatin1String("()")) && open >= 0 && close > open + 1) {
        c.movePosition(QTextCursor::Left, QTextCursor::MoveAnchor, insert.endsWith(QLatin1Char(']')) ? 2 : 1);
    }
    m_edit->setTextCursor(c);
    m_edit->setFocus();
}

void ReportMemoEditor::showHelp(QTreeWidgetItem *item)
{
    // A null item, as when the tree loses its current entry, clears the help.
    m_help->setText(item ? item->data(0, HelpRole).toString() : QString());
}

}  // namespace report
