// The .xls reader of ExcelReader: FreeXL runs in the child process shdxls, which gets
// the file as its standard input and hands the sheet names or one sheet's cells back
// through a pipe (XlsPipe.h). The child has an address space of ChildMemoryBytes, a
// minute of processor time, may write no file, has no network where the system lets
// a process give it up, and no way to gain rights: a crafted file that trips FreeXL
// ends that process, never this one.
#include "ExcelReaderParts.h"
#include "XlsPipe.h"
#include "XlsPipeFormat.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryFile>

#include <sched.h>
#include <sys/prctl.h>
#include <sys/resource.h>

namespace ExcelReader {

namespace {

QString g_helperPath;
qint64 g_childMemory = ChildMemoryBytes;

constexpr int kChildSeconds = 60;
// The child's processor time is limited; this bounds the time it may sit idle as well.
constexpr int kWaitMs = (kChildSeconds + 30) * 1000;
// The answer takes the place an unpacked part of an .xlsx file has in the memory
// ceiling; the most cells a sheet may have take well under half of it.
constexpr qint64 kMaxAnswerBytes = MaxPartBytes;

}   // namespace

QString XlsHelperPath()
{
    if (!g_helperPath.isEmpty())
        return g_helperPath;
    const QString beside = QCoreApplication::applicationDirPath() + QStringLiteral("/shdxls");
    if (QFileInfo(beside).isExecutable())
        return beside;
    const QString stage = qEnvironmentVariable("SHDGL_STAGE_DIR");
    return stage.isEmpty() ? beside : stage + QStringLiteral("/shdxls");
}

void SetXlsHelperPath(const QString &path)
{
    g_helperPath = path;
}

void SetChildMemoryLimit(qint64 bytes)
{
    g_childMemory = bytes;
}

namespace Parts {

namespace {

// Runs between fork and exec in the child: only system calls here.
void confineChild(qint64 memory)
{
    const auto limit = [](int resource, rlim_t value) {
        const rlimit r{value, value};
        setrlimit(resource, &r);
    };
    limit(RLIMIT_AS, rlim_t(memory));
    limit(RLIMIT_CPU, kChildSeconds);
    limit(RLIMIT_FSIZE, 0);
    limit(RLIMIT_CORE, 0);
    limit(RLIMIT_NOFILE, 32);
    prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0);
    // A namespace of its own without network; where the system refuses it (no user
    // namespaces), the child goes on with the limits above.
    if (unshare(CLONE_NEWUSER) == 0)
        unshare(CLONE_NEWNET);
}

// Runs the child on the file; its answer parsed, or false with *error.
bool runChild(const QString &fileName, const QStringList &arguments, int maxText, XlsPipe::Answer *answer,
              QString *error)
{
    const QString helper = XlsHelperPath();
    if (!QFileInfo(helper).isExecutable()) {
        *error = QStringLiteral("the .xls reader %1 is missing").arg(helper);
        return false;
    }
    QProcess child;
    child.setProgram(helper);
    child.setArguments(arguments);
    child.setStandardInputFile(fileName);
    child.setProcessChannelMode(QProcess::SeparateChannels);
    child.setStandardErrorFile(QProcess::nullDevice());
    const qint64 memory = g_childMemory;
    child.setChildProcessModifier([memory] { confineChild(memory); });
    child.start(QIODevice::ReadOnly);
    if (!child.waitForStarted(10000)) {
        *error = QStringLiteral("the .xls reader did not start: ") + child.errorString();
        return false;
    }
    QByteArray bytes;
    bool tooMuch = false;
    const QDeadlineTimer deadline(kWaitMs);
    while ((child.state() != QProcess::NotRunning || child.bytesAvailable() > 0) && !deadline.hasExpired()) {
        if (child.bytesAvailable() == 0 && !child.waitForReadyRead(int(qMax<qint64>(deadline.remainingTime(), 1)))
            && child.state() != QProcess::NotRunning)
            break;   // running for longer than the child may
        bytes += child.read(kMaxAnswerBytes + 1 - bytes.size());
        if (bytes.size() > kMaxAnswerBytes) {
            tooMuch = true;
            break;
        }
    }
    if (child.state() != QProcess::NotRunning) {
        child.kill();
        child.waitForFinished(5000);
    }
    if (tooMuch) {
        *error = OverLimit(QStringLiteral("the .xls reader answered more than %1 bytes").arg(kMaxAnswerBytes));
        return false;
    }
    if (child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0) {
        // Stopped by a signal: its memory or time limit, or a fault in FreeXL.
        *error = child.exitStatus() == QProcess::CrashExit
            ? QStringLiteral("the .xls reader stopped (%1)").arg(child.errorString())
            : QStringLiteral("the .xls reader ended with %1").arg(child.exitCode());
        return false;
    }
    if (!XlsPipe::Parse(bytes, maxText, answer, error))
        return false;
    if (answer->failCode == XlsPipe::FailLimit) {
        *error = OverLimit(answer->failure);
        return false;
    }
    if (answer->failCode != 0) {
        *error = answer->failCode == XlsPipe::FailEncrypted ? QStringLiteral("encrypted workbook") : answer->failure;
        if (error->isEmpty())
            *error = QStringLiteral("damaged workbook");
        return false;
    }
    return true;
}

class XlsWorkbook : public TExcelWorkbook {
public:
    explicit XlsWorkbook(int maxText) : m_maxText(qBound(1, maxText, MaxCellText)) {}

    bool open(const QString &path, QString *error)
    {
        m_path = path;
        XlsPipe::Answer answer;
        if (!runChild(m_path, {QStringLiteral("names")}, m_maxText, &answer, error))
            return false;
        m_names = answer.sheets;
        return true;
    }

    // The child reads a file: bytes are written to a temporary file kept for the
    // workbook's lifetime.
    bool openData(const QByteArray &bytes, QString *error)
    {
        m_temp = std::make_unique<QTemporaryFile>();
        if (!m_temp->open() || m_temp->write(bytes) != bytes.size() || !m_temp->flush()) {
            *error = QStringLiteral("cannot write a temporary file");
            return false;
        }
        return open(m_temp->fileName(), error);
    }

    QStringList SheetNames() const override { return m_names; }

    bool ReadSheet(int sheet, QList<TExcelRow> *rows, QString *error) override
    {
        rows->clear();
        if (sheet < 0 || sheet >= m_names.size()) {
            *error = QStringLiteral("no sheet %1").arg(sheet);
            return false;
        }
        XlsPipe::Answer answer;
        if (!runChild(m_path, {QStringLiteral("sheet"), QString::number(sheet), QString::number(m_maxText)}, m_maxText,
                      &answer, error))
            return false;
        *rows = std::move(answer.rows);
        return true;
    }

private:
    int m_maxText;
    QString m_path;
    std::unique_ptr<QTemporaryFile> m_temp;
    QStringList m_names;
};

}   // namespace

std::unique_ptr<TExcelWorkbook> OpenXls(const QString &fileName, QString *error, int maxText)
{
    auto wb = std::make_unique<XlsWorkbook>(maxText);
    return wb->open(fileName, error) ? std::move(wb) : nullptr;
}

std::unique_ptr<TExcelWorkbook> OpenXlsData(const QByteArray &bytes, QString *error, int maxText)
{
    auto wb = std::make_unique<XlsWorkbook>(maxText);
    return wb->openData(bytes, error) ? std::move(wb) : nullptr;
}

}   // namespace Parts

}   // namespace ExcelReader
