#pragma once
// Expressions in memo texts: "[...]" pieces holding data set fields
// (<主表."单据编号"> or 主表."单据编号"), variables, system values (Page#,
// TotalPages#, Line#, Date, Time), operators, built-in functions, aggregates and
// the functions the program registers.
#include "NumberFormat.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QVariant>
#include <memory>

namespace report {

struct ExprNode;
using ExprPtr = std::shared_ptr<const ExprNode>;

struct ExprNode {
    enum Kind { Literal, Field, Name, Unary, Binary, Call, Aggregate };
    Kind kind = Literal;
    QVariant value;    // literal
    QString name;      // operator, function, variable or system name; aggregate function
    QString dataSet;   // field reference
    QString field;
    QString band;      // aggregate: band name given, may be empty
    QList<ExprPtr> args;
    int height = 1;    // levels of the tree below and including this node
};

struct ParsedExpression {
    ExprPtr expr;
    QString error;
};

// Expressions nest at most this deep (brackets, unary operators, function
// arguments and chains of binary operators alike); a deeper one is a parse error,
// so neither parsing nor evaluating can exhaust the stack.
constexpr int MaxExpressionDepth = 256;

ParsedExpression parseExpression(const QString &text);

// What an expression reads from the report while it is being prepared.
class EvalContext {
public:
    virtual ~EvalContext() = default;
    // Sets *error when the data set or field does not exist.
    virtual QVariant fieldValue(const QString &dataSet, const QString &field, QString *error) = 0;
    // Page#, TotalPages#, Line#, variables of the report; false when unknown.
    virtual bool nameValue(const QString &name, QVariant *value) = 0;
    // Sets *error when the aggregate's band does not exist.
    virtual QVariant aggregateValue(const ExprNode &node, QString *error) = 0;
    // Functions the program registered; false when the name is not registered.
    virtual bool callUserFunction(const QString &name, const QVariantList &args, QVariant *result) = 0;
};

// Returns an invalid QVariant and sets *error when evaluation fails.
QVariant evaluate(const ExprNode &node, EvalContext &ctx, QString *error);

// Memo text split into literal pieces and expression pieces.
struct MemoPart {
    QString literal;       // when expr is null and error is empty
    QString source;        // the expression text between the brackets
    ExprPtr expr;
    QString error;         // parse error of the expression
    // A format written after the expression ("[x #n%2,2n]", "[Date #dd.mm.yyyy]"):
    // 'n' number, 'd' date and time, 'b' boolean ("No,Yes"); null when none.
    QChar formatKind;
    QString format;
};
QList<MemoPart> parseMemoText(const QString &text);
// The text of a value in a bracket format; the decimal separator of a number
// format is the character between width and precision ("%2,2n").
QString formatWithSuffix(QChar kind, const QString &format, const QVariant &value);

// Every aggregate node of a tree, in order.
void collectAggregates(const ExprPtr &node, QList<const ExprNode *> &out);
// Data set names that a tree reads fields from.
void collectDataSets(const ExprPtr &node, QStringList &out);

// Value helpers shared by the layout and the exporters.
double toNumber(const QVariant &v, bool *ok = nullptr);
bool isNumeric(const QVariant &v);
QString valueToText(const QVariant &v);
// A date and time for a value: dates, times, ISO texts ("2024-03-05") and day
// numbers counted from 1899-12-30; invalid for anything else.
QDateTime dateTimeOf(const QVariant &v);
// Date and time formats with yyyy, mm, dd, hh, nn, ss, zzz.
QString formatDateTime(const QString &format, const QDateTime &value);

}  // namespace report
