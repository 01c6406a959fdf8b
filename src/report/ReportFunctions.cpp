/*
 * Keeps the functions a program registers for report expressions, matched by name without regard
 * to case. add takes the name from the declaration text and replaces an earlier entry of that
 * name; call hands the arguments to the stored callback, and gives 0 when the name is unknown or
 * no callback is set.
 */
#include "ReportFunctions.h"

namespace report {

QString ReportFunctions::nameOf(const QString &declaration)
{
    QString d = declaration.trimmed();
    for (const char *kw : {"function", "procedure"}) {
        const QLatin1StringView k(kw);
        // The keyword counts only when whitespace follows it, so "functionX(a)" keeps its whole
        // name.
        if (d.startsWith(k, Qt::CaseInsensitive) && d.size() > k.size() && d.at(k.size()).isSpace()) {
            d = d.mid(k.size()).trimmed();
            break;
        }
    }
    // The name ends at the first character that is not a letter, digit or underscore: "Sum(a:
    // Integer)" gives "Sum".
    qsizetype end = 0;
    while (end < d.size() && (d.at(end).isLetterOrNumber() || d.at(end) == QLatin1Char('_')))
        ++end;
    return d.left(end);
}

bool ReportFunctions::add(const QString &category, const QString &declaration, const QString &description)
{
    const QString name = nameOf(declaration);
    if (name.isEmpty())
        return false;
    for (ReportFunctionInfo &f : m_functions) {
        // Adding a name again in any case replaces the entry in its old position, so no duplicates
        // arise.
        if (f.name.compare(name, Qt::CaseInsensitive) == 0) {
            f = {category, name, declaration, description};
            return true;
        }
    }
    m_functions << ReportFunctionInfo{category, name, declaration, description};
    return true;
}

bool ReportFunctions::isRegistered(const QString &name) const
{
    for (const ReportFunctionInfo &f : m_functions)
        if (f.name.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

QVariant ReportFunctions::call(const QString &name, const QVariantList &args) const
{
    for (const ReportFunctionInfo &f : m_functions)
        if (f.name.compare(name, Qt::CaseInsensitive) == 0)
            return m_callback ? m_callback(f.name, args) : QVariant(0);
    return 0;
}

}  // namespace report
