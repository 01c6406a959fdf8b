// shdreport TEMPLATE.fr3 --data NAME=FILE[:ALIASFILE] ... --pdf OUT.pdf | --png OUTDIR | --xlsx OUT.xlsx | --html OUT.html
// Renders a template with data sets read from XML data packets or CSV files (first
// line field names). An alias file holds "field=alias" lines. Exit code 0 on
// success, 1 on a usage error, 2 when the template or data do not load, 3 when an
// expression failed (the output is still written), 4 when the output cannot be written.
#include "ReportDataSource.h"
#include "ReportEngine.h"
#include "ReportExport.h"

#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QRegularExpression>
#include <QStringConverter>
#include <QTextStream>
#include <memory>
#include <vector>

using namespace report;

namespace {

// Every error and note goes through this one stderr stream; its encoding is set to UTF-8 on each
// call so Chinese template and field names print intact.
QTextStream &err()
{
    static QTextStream s(stderr);
    s.setEncoding(QStringConverter::Utf8);
    return s;
}

// Returns 1 so that callers can end with "return usage();" and give the usage exit code.
int usage()
{
    err() << "usage: shdreport TEMPLATE.fr3 [--data NAME=FILE[:ALIASFILE]]... "
             "(--pdf OUT.pdf | --png OUTDIR | --xlsx OUT.xlsx | --html OUT.html | --rtf OUT.rtf)...\n";
    return 1;
}

}  // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    // The template path must come first; if the first argument is an option, no template was
    // given.
    if (args.isEmpty() || args.first().startsWith(QLatin1String("--")))
        return usage();

    ReportEngine engine;
    const QString templatePath = args.first();
    if (!engine.loadFromFile(templatePath)) {
        err() << templatePath << ": " << engine.lastError() << "\n";
        return 2;
    }
    // Load notes are only reported; rendering goes on.
    for (const QString &note : engine.loadNotes())
        err() << templatePath << ": " << note << "\n";

    // The engine is handed raw pointers, so this vector owns the data sets and keeps them alive
    // until the exports finish.
    std::vector<std::unique_ptr<MemoryDataSet>> dataSets;
    QList<QPair<QString, QString>> outputs;
    for (int i = 1; i < args.size(); ++i) {
        const QString opt = args[i];
        // Every option takes a value, so an option at the end with nothing after it is a usage
        // error.
        if (i + 1 >= args.size())
            return usage();
        const QString value = args[++i];
        if (opt == QLatin1String("--data")) {
            const int eq = int(value.indexOf(QLatin1Char('=')));
            // A negative result means there is no '='; zero means the data set name is empty.
            if (eq <= 0)
                return usage();
            QString file = value.mid(eq + 1), aliasFile;
            const int colon = int(file.lastIndexOf(QLatin1Char(':')));
            // The split happens at the last colon, and only when the whole text is not an existing
            // file, so a path that contains a colon stays whole. For example, "rows=d.csv:a.txt"
            // gives the file d.csv and the alias file a.txt unless a file named "d.csv:a.txt"
            // exists.
            if (colon > 0 && !QFileInfo::exists(file)) {
                aliasFile = file.mid(colon + 1);
                file = file.left(colon);
            }
            auto ds = std::make_unique<MemoryDataSet>(value.left(eq));
            QString error;
            if (!MemoryDataSet::loadFile(*ds, file, &error)) {
                err() << error << "\n";
                return 2;
            }
            if (!aliasFile.isEmpty()) {
                QFile f(aliasFile);
                if (!f.open(QIODevice::ReadOnly)) {
                    err() << aliasFile << ": " << f.errorString() << "\n";
                    return 2;
                }
                // Splitting on runs of CR and LF handles both line-ending styles and skips blank
                // lines between entries.
                ds->setAliases(QString::fromUtf8(f.readAll()).split(QRegularExpression(QStringLiteral("[\r\n]+"))));
            }
            engine.addDataSet(ds.get());
            dataSets.push_back(std::move(ds));
        } else if (opt == QLatin1String("--pdf") || opt == QLatin1String("--png") || opt == QLatin1String("--xlsx")
                   || opt == QLatin1String("--html") || opt == QLatin1String("--rtf")) {
            // The kind is kept without its leading "--" (for example "pdf"). Outputs are written
            // in command-line order, and one kind may be given more than once.
            outputs << qMakePair(opt.mid(2), value);
        } else {
            return usage();
        }
    }
    if (outputs.isEmpty())
        return usage();

    // The report is prepared once and shared by every export.
    const PreparedReport report = engine.prepare();
    for (const QString &e : report.errors)
        err() << templatePath << ": " << e << "\n";
    for (const auto &[kind, path] : outputs) {
        QString error;
        bool ok = false;
        if (kind == QLatin1String("pdf"))
            ok = exportPdf(report, path, &error, QFileInfo(templatePath).completeBaseName());
        else if (kind == QLatin1String("png"))
            ok = exportImages(report, path, QFileInfo(templatePath).completeBaseName(), QStringLiteral("png"), 96, nullptr, &error);
        else if (kind == QLatin1String("xlsx"))
            ok = exportXlsx(report, path, &error);
        else if (kind == QLatin1String("html"))
            ok = exportHtml(report, path, &error, QFileInfo(templatePath).completeBaseName());
        else
            ok = exportRtf(report, path, &error);
        // The first export that fails ends the run with 4, and the outputs after it are not
        // written.
        if (!ok) {
            err() << error << "\n";
            return 4;
        }
    }
    // Expression errors set exit code 3 only after every output has been written.
    return report.errors.isEmpty() ? 0 : 3;
}
