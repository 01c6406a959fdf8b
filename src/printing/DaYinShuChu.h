#pragma once
// Putting prepared pages on a printer of the program (PrinterChoice.h): on a CUPS
// queue as a job the queue has to accept, on our PDF printer into a file the user
// names (offered again next time for the same template type). Every print of the
// program ends here.
#include "PreparedReport.h"
#include "ReportPrint.h"

#include <QSizeF>
#include <QString>

#include <functional>

class QWidget;

enum class DaYinJieGuo { YiDaYin, QuXiao, ShiBai };

struct DaYinRenWu {
    report::PrintSettings settings;   // printer, copies, pages
    QString muBanLeiXin;              // the template type: its PDF file is remembered
    QString title;                    // the job's title, the PDF's title
};

// Prints the pages. ShiBai with *error saying why nothing was printed (a queue that
// is gone, stopped or refuses the job; a file that cannot be written); QuXiao when
// the user cancelled the file question.
DaYinJieGuo DaYinBaoBiao(const report::PreparedReport &report, const DaYinRenWu &job, QWidget *parent, QString *error);

// Writes the print's PDF to path, *pageMm the size of its first page; false with
// *error empty when the user stopped it (nothing is then written).
using XieDaYinPdf = std::function<bool(const QString &path, QSizeF *pageMm, QString *error)>;
// Prints the PDF `write` makes, wherever the job goes (a file, our PDF printer, a
// queue): the pages need not exist before; a page range of the job is not applied.
DaYinJieGuo DaYinPdf(const XieDaYinPdf &write, const DaYinRenWu &job, QWidget *parent, QString *error);

// The settings key of the PDF file last written for a template type.
QString PdfFileKey(const QString &muBanLeiXin);
