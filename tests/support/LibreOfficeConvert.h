#pragma once
// Reading a spreadsheet back the way another program does: LibreOffice converts it
// headless (its own profile beside the output, so runs never share one).
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QString>

// Converts a file with LibreOffice into outDir; format is what --convert-to takes
// ("xlsx", "csv:Text - txt - csv (StarCalc):59,34,76"). The new file's path, or empty
// with *why when LibreOffice is missing or failed.
inline QString convertWithLibreOffice(const QString &source, const QString &format, const QString &outDir, QString *why)
{
    const QString soffice = QStandardPaths::findExecutable(QStringLiteral("soffice"));
    if (soffice.isEmpty()) {
        *why = QStringLiteral("LibreOffice (soffice) is not installed; run scripts/install-deps.sh --with-tests");
        return QString();
    }
    QProcess p;
    p.start(soffice,
            {QStringLiteral("-env:UserInstallation=file://") + outDir + QStringLiteral("/lo-profile"),
             QStringLiteral("--headless"), QStringLiteral("--convert-to"), format, QStringLiteral("--outdir"), outDir,
             source});
    if (!p.waitForFinished(300000) || p.exitCode() != 0) {
        *why = QStringLiteral("soffice failed: ") + QString::fromLocal8Bit(p.readAllStandardError());
        return QString();
    }
    const QString out = outDir + u'/' + QFileInfo(source).completeBaseName() + u'.' + format.section(u':', 0, 0);
    if (!QFileInfo::exists(out)) {
        *why = QStringLiteral("soffice wrote no ") + out;
        return QString();
    }
    return out;
}
