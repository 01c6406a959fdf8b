#include "CupsQueue.h"

#include <QPageSize>

#include <cups/cups.h>

#include <cmath>
#include <memory>

namespace cups {

namespace {

struct DestDeleter {
    void operator()(cups_dest_t *d) const { cupsFreeDests(1, d); }
};
using Dest = std::unique_ptr<cups_dest_t, DestDeleter>;

QString option(const cups_dest_t *dest, const char *name)
{
    return QString::fromUtf8(cupsGetOption(name, dest->num_options, dest->options));
}

QString lastError()
{
    return QString::fromUtf8(cupsLastErrorString());
}

}   // namespace

QueueState queueState(const QString &queue)
{
    QueueState s;
    const Dest dest(cupsGetNamedDest(CUPS_HTTP_DEFAULT, queue.toUtf8().constData(), nullptr));
    if (!dest)
        return s;
    s.exists = true;
    s.accepting = option(dest.get(), "printer-is-accepting-jobs") == QLatin1String("true");
    s.stopped = option(dest.get(), "printer-state").toInt() == IPP_PSTATE_STOPPED;
    s.pdfWriter = option(dest.get(), "device-uri").startsWith(QLatin1String("cups-pdf:"));
    return s;
}

QString mediaFor(const QSizeF &pageMm)
{
    // A standard paper within a millimetre, in either orientation, goes by its
    // name so that the driver picks its tray; anything else is a custom size.
    const QPageSize named(pageMm, QPageSize::Millimeter, QString(), QPageSize::FuzzyOrientationMatch);
    if (named.isValid() && named.id() != QPageSize::Custom) {
        const QSizeF d = named.size(QPageSize::Millimeter);
        const bool fits = (std::abs(d.width() - pageMm.width()) < 1 && std::abs(d.height() - pageMm.height()) < 1)
            || (std::abs(d.width() - pageMm.height()) < 1 && std::abs(d.height() - pageMm.width()) < 1);
        if (fits)
            return named.key();
    }
    return QStringLiteral("Custom.%1x%2mm").arg(qRound(pageMm.width())).arg(qRound(pageMm.height()));
}

int submitPdf(const QString &queue, const QString &pdfPath, const JobOptions &o, QString *error)
{
    int n = 0;
    cups_option_t *opts = nullptr;
    const auto add = [&](const char *name, const QString &value) {
        n = cupsAddOption(name, value.toUtf8().constData(), n, &opts);
    };
    add("copies", QString::number(std::max(1, o.copies)));
    add("multiple-document-handling",
        o.collate ? QStringLiteral("separate-documents-collated-copies")
                  : QStringLiteral("separate-documents-uncollated-copies"));
    if (o.pageMm.isValid()) {
        add("media", mediaFor(o.pageMm));
        // The PDF page carries its orientation; the filters turn it onto the paper.
        if (o.pageMm.width() > o.pageMm.height())
            add("orientation-requested", QStringLiteral("4"));
    }
    static const char *const sides[] = {"one-sided", "two-sided-long-edge", "two-sided-short-edge"};
    add("sides", QString::fromLatin1(sides[o.sides]));
    if (o.grayscale)
        add("print-color-mode", QStringLiteral("monochrome"));
    if (o.cairoPostScript)
        add("pdftops-renderer", QStringLiteral("pdftocairo"));
    const int job = cupsPrintFile2(CUPS_HTTP_DEFAULT, queue.toUtf8().constData(), pdfPath.toUtf8().constData(),
                                   o.title.toUtf8().constData(), n, opts);
    cupsFreeOptions(n, opts);
    if (job <= 0 && error)
        *error = lastError();
    return job > 0 ? job : 0;
}

}   // namespace cups
