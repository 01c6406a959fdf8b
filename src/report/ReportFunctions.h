#pragma once
// Functions the program adds to templates: each registered under a category with
// its declaration and description (for the designer's list) and answered by one
// callback. Names compare without regard to case; an unregistered name gives 0.
#include <QList>
#include <QString>
#include <QVariant>
#include <functional>

namespace report {

struct ReportFunctionInfo {
    QString category;
    QString name;         // taken from the declaration
    QString declaration;  // "function f数字转大写金额(xx: extended): string;"
    QString description;
};

class ReportFunctions {
public:
    using Callback = std::function<QVariant(const QString &name, const QVariantList &args)>;

    // Returns false when the declaration names no function.
    bool add(const QString &category, const QString &declaration, const QString &description);
    void setCallback(Callback callback) { m_callback = std::move(callback); }
    void clear() { m_functions.clear(); }

    const QList<ReportFunctionInfo> &functions() const { return m_functions; }
    bool isRegistered(const QString &name) const;
    // The callback's answer for a registered name (called with the name as
    // registered); 0 for an unregistered one or when no callback is set.
    QVariant call(const QString &name, const QVariantList &args) const;

    // "function f(x: Integer): string;" -> "f"
    static QString nameOf(const QString &declaration);

private:
    QList<ReportFunctionInfo> m_functions;
    Callback m_callback;
};

}  // namespace report
