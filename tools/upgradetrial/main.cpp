// upgradetrial: upgrades one database file as the program's start does
// (UpgradeDbFile), printing each progress line, then the outcome.
//
//   upgradetrial <file> [data|main|dymb]
//
// Exits 0 when the file is at the newest version afterwards, 1 otherwise. The kill
// trials start it and kill it at a chosen moment.
#include "DbFileUpgrade.h"

#include <QCoreApplication>
#include <QTextStream>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 2) {
        QTextStream(stderr) << "usage: upgradetrial <file> [data|main|dymb]\n";
        return 2;
    }
    const QString kindName = args.value(2, QStringLiteral("data"));
    const SchemaKind kind = kindName == QLatin1String("main") ? SchemaKind::Main
        : kindName == QLatin1String("dymb")                   ? SchemaKind::Dymb
                                                              : SchemaKind::Data;
    QTextStream out(stdout);
    const DbUpgradeReport report = UpgradeDbFile(args.at(1), kind, [&out](int permille, const QString &line) {
        out << permille << ' ' << line << '\n';
        out.flush();
    });
    out << "outcome = " << int(report.outcome) << '\n' << DbUpgradeMessage(report, QStringLiteral("数据库")) << '\n';
    return report.canOpen() ? 0 : 1;
}
