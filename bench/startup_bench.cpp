// Start-up time of the real program: from process start to the account-set chooser
// shown, over several runs on a copy of the staged installation. The program reports
// the moment through its start-up log category. Prints medians and extremes in ms.
#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>

namespace {
bool copyTree(const QString &from, const QString &to)
{
    QDirIterator it(from, QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString src = it.next();
        const QString dst = to + u'/' + QDir(from).relativeFilePath(src);
        if (it.fileInfo().isDir()) {
            QDir().mkpath(dst);
            continue;
        }
        if (it.fileInfo().fileName() == QLatin1String("shdgl.lock"))
            continue;
        QDir().mkpath(QFileInfo(dst).path());
        if (!QFile::copy(src, dst))
            return false;
        QFile::setPermissions(dst, QFile::permissions(src) | QFile::WriteOwner);
    }
    return true;
}
} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int runs = 7;
    QTemporaryDir dir;
    if (!dir.isValid() || !copyTree(QStringLiteral(SHDGL_STAGE_DIR), dir.path())) {
        std::fprintf(stderr, "cannot copy the staged installation\n");
        return 1;
    }
    QList<qint64> times;
    for (int i = 0; i < runs; ++i) {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        if (!env.contains(QStringLiteral("QT_QPA_PLATFORM")))
            env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("shdgl.startup.info=true"));
        env.remove(QStringLiteral("FIREBIRD_LOCK"));
        p.setProcessEnvironment(env);
        p.setProcessChannelMode(QProcess::MergedChannels);
        QElapsedTimer t;
        t.start();
        p.start(dir.path() + QStringLiteral("/shdgl"), {});
        QByteArray out;
        bool seen = false;
        while (t.elapsed() < 20000 && p.state() != QProcess::NotRunning) {
            p.waitForReadyRead(20);
            out += p.readAll();
            if (out.contains("chooser shown")) {
                seen = true;
                break;
            }
        }
        const qint64 ms = t.elapsed();
        p.kill();
        p.waitForFinished(5000);
        if (!seen) {
            std::fprintf(stderr, "run %d: the chooser was not shown:\n%s\n", i + 1, out.constData());
            return 1;
        }
        times << ms;
    }
    std::sort(times.begin(), times.end());
    std::printf("startup_runs = %d rows\n", runs);
    std::printf("startup_to_chooser_median = %lld ms\n", times.at(runs / 2));
    std::printf("startup_to_chooser_min = %lld ms\n", times.first());
    std::printf("startup_to_chooser_max = %lld ms\n", times.last());
    return 0;
}
