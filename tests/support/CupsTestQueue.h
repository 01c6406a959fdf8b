#pragma once
// The test print queue that scripts/test-cups.sh sets up: a cups-pdf queue on a
// private cupsd (CUPS_SERVER, its folder SHDGL_TEST_CUPS_DIR), whose PDFs land in
// SHDGL_TEST_PDF_OUT. Helpers read its jobs back and change queues as an
// administrator does. Link Cups::Cups.
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QString>
#include <QThread>

#include <cups/cups.h>

namespace cupstest {

inline QString queue()
{
    const QString q = QString::fromLocal8Bit(qgetenv("SHDGL_TEST_PDF_QUEUE"));
    if (q.isEmpty())
        return {};
    cups_dest_t *d = cupsGetNamedDest(CUPS_HTTP_DEFAULT, q.toUtf8().constData(), nullptr);
    if (!d)
        return {};
    cupsFreeDests(1, d);
    return q;
}

inline QString outDir()
{
    return QString::fromLocal8Bit(qgetenv("SHDGL_TEST_PDF_OUT"));
}

// scripts/test.sh sets this: there the queue must be there.
inline bool required()
{
    return qgetenv("SHDGL_REQUIRE_CUPS") == "1";
}

inline QString destOption(const QString &name, const char *option)
{
    cups_dest_t *d = cupsGetNamedDest(CUPS_HTTP_DEFAULT, name.toUtf8().constData(), nullptr);
    if (!d)
        return {};
    const QString v = QString::fromUtf8(cupsGetOption(option, d->num_options, d->options));
    cupsFreeDests(1, d);
    return v;
}

// The highest job id the queue ever had (0: none).
inline int lastJob(const QString &q)
{
    cups_job_t *jobs = nullptr;
    const int n = cupsGetJobs2(CUPS_HTTP_DEFAULT, &jobs, q.toUtf8().constData(), 0, CUPS_WHICHJOBS_ALL);
    int last = 0;
    for (int i = 0; i < n; ++i)
        last = std::max(last, jobs[i].id);
    cupsFreeJobs(n, jobs);
    return last;
}

// How many jobs the queue got after job `after` (job ids count over all queues).
inline int jobsAfter(const QString &q, int after)
{
    cups_job_t *jobs = nullptr;
    const int n = cupsGetJobs2(CUPS_HTTP_DEFAULT, &jobs, q.toUtf8().constData(), 0, CUPS_WHICHJOBS_ALL);
    int count = 0;
    for (int i = 0; i < n; ++i)
        count += jobs[i].id > after;
    cupsFreeJobs(n, jobs);
    return count;
}

// Waits until the queue has no job left to do; false on timeout.
inline bool waitIdle(const QString &q, int ms = 60000)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) {
        cups_job_t *jobs = nullptr;
        const int n = cupsGetJobs2(CUPS_HTTP_DEFAULT, &jobs, q.toUtf8().constData(), 0, CUPS_WHICHJOBS_ACTIVE);
        cupsFreeJobs(n, jobs);
        if (n == 0)
            return true;
        QThread::msleep(100);
    }
    return false;
}

// The state a job ended in (IPP_JSTATE_COMPLETED, …), 0 when unknown.
inline int jobState(const QString &q, int id)
{
    cups_job_t *jobs = nullptr;
    const int n = cupsGetJobs2(CUPS_HTTP_DEFAULT, &jobs, q.toUtf8().constData(), 0, CUPS_WHICHJOBS_ALL);
    int state = 0;
    for (int i = 0; i < n; ++i)
        if (jobs[i].id == id)
            state = jobs[i].state;
    cupsFreeJobs(n, jobs);
    return state;
}

// One attribute of a job as text (an integer or keyword), asked of the server.
inline QString jobAttribute(int id, const char *name)
{
    ipp_t *request = ippNewRequest(IPP_OP_GET_JOB_ATTRIBUTES);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, "ipp://localhost/");
    ippAddInteger(request, IPP_TAG_OPERATION, IPP_TAG_INTEGER, "job-id", id);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr, cupsUser());
    ipp_t *response = cupsDoRequest(CUPS_HTTP_DEFAULT, request, "/jobs/");
    QString value;
    if (ipp_attribute_t *a = response ? ippFindAttribute(response, name, IPP_TAG_ZERO) : nullptr) {
        char buf[256];
        ippAttributeString(a, buf, sizeof buf);
        value = QString::fromUtf8(buf);
    }
    ippDelete(response);
    return value;
}

// The PDF that cups-pdf wrote for a job ("…-job_<id>.pdf").
inline QString pdfOfJob(int id)
{
    const QStringList hits = QDir(outDir()).entryList({QStringLiteral("*-job_%1.pdf").arg(id)}, QDir::Files,
                                                      QDir::Time);
    return hits.isEmpty() ? QString() : QDir(outDir()).filePath(hits.first());
}

// The document of a job as the queue received it (the test cupsd keeps job files).
inline QString documentOfJob(int id)
{
    return QStringLiteral("%1/spool/d%2-001")
        .arg(QString::fromLocal8Bit(qgetenv("SHDGL_TEST_CUPS_DIR")))
        .arg(id, 5, 10, QLatin1Char('0'));
}

// Runs a CUPS administration command (lpadmin, cupsreject …); its error text, empty on success.
inline QString admin(const QString &program, const QStringList &args)
{
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(30000))
        return program + QStringLiteral(" did not finish");
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return program + QStringLiteral(": ") + QString::fromLocal8Bit(p.readAllStandardError());
    return {};
}

// A second queue writing through the same cups-pdf instance as the test queue.
inline QString addQueueLike(const QString &like, const QString &name)
{
    return admin(QStringLiteral("lpadmin"),
                 {QStringLiteral("-p"), name, QStringLiteral("-E"), QStringLiteral("-v"),
                  destOption(like, "device-uri"), QStringLiteral("-P"),
                  QStringLiteral("/usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd")});
}

}   // namespace cupstest
