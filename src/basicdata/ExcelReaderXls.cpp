// The .xls reader of ExcelReader: Excel 97-2003 workbooks through FreeXL.
#include "ExcelReaderParts.h"

#include <QDate>
#include <QDateTime>
#include <QFile>
#include <QTemporaryFile>

#include <freexl.h>

#include <cmath>

namespace ExcelReader::Parts {

namespace {

// ---------------------------------------------------------------------------
// .xls through FreeXL

class XlsWorkbook : public TExcelWorkbook {
public:
    ~XlsWorkbook() override
    {
        if (m_handle)
            freexl_close(m_handle);
    }

    // FreeXL reads files only: bytes are written to a temporary file kept for the
    // workbook's lifetime.
    bool open(const QString &path, QString *error)
    {
        const QByteArray name = QFile::encodeName(path);
        const int rc = freexl_open(name.constData(), &m_handle);
        if (rc != FREEXL_OK) {
            *error = QStringLiteral("FreeXL %1").arg(rc);
            return false;
        }
        unsigned int info = 0;
        if (freexl_get_info(m_handle, FREEXL_BIFF_PASSWORD, &info) != FREEXL_OK || info != FREEXL_BIFF_PLAIN) {
            *error = QStringLiteral("encrypted workbook");
            return false;
        }
        unsigned int sheets = 0;
        if (freexl_get_info(m_handle, FREEXL_BIFF_SHEET_COUNT, &sheets) != FREEXL_OK) {
            *error = QStringLiteral("no sheet count");
            return false;
        }
        for (unsigned int i = 0; i < sheets && i < 0xffff; ++i) {
            const char *sheetName = nullptr;
            if (freexl_get_worksheet_name(m_handle, static_cast<unsigned short>(i), &sheetName) != FREEXL_OK)
                break;
            m_names << (sheetName ? QString::fromUtf8(sheetName) : QString());
        }
        return true;
    }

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
        if (sheet < 0 || sheet >= m_names.size()
            || freexl_select_active_worksheet(m_handle, static_cast<unsigned short>(sheet)) != FREEXL_OK) {
            *error = QStringLiteral("no sheet %1").arg(sheet);
            return false;
        }
        unsigned int rowCount = 0;
        unsigned short columnCount = 0;
        if (freexl_worksheet_dimensions(m_handle, &rowCount, &columnCount) != FREEXL_OK) {
            *error = QStringLiteral("no sheet dimensions");
            return false;
        }
        if (qint64(rowCount) * columnCount > MaxCells) {
            *error = QStringLiteral("sheet too large");
            return false;
        }
        for (unsigned int r = 0; r < rowCount; ++r) {
            TExcelRow row;
            row.number = int(r) + 1;
            row.cells.reserve(columnCount);
            for (unsigned short c = 0; c < columnCount; ++c)
                row.cells << cellAt(r, c);
            trimRow(row);
            if (!row.cells.isEmpty())
                rows->append(std::move(row));
        }
        return true;
    }

private:
    TExcelCell cellAt(unsigned int r, unsigned short c) const
    {
        FreeXL_CellValue v;
        if (freexl_get_cell_value(m_handle, r, c, &v) != FREEXL_OK)
            return unreadable(QString());
        TExcelCell cell;
        switch (v.type) {
        case FREEXL_CELL_NULL:
            return cell;
        case FREEXL_CELL_INT:
            cell.kind = TExcelCell::Number;
            cell.value = double(v.value.int_value);
            return cell;
        case FREEXL_CELL_DOUBLE:
            if (!std::isfinite(v.value.double_value))
                return unreadable(QString());
            cell.kind = TExcelCell::Number;
            cell.value = v.value.double_value;
            return cell;
        case FREEXL_CELL_TEXT:
        case FREEXL_CELL_SST_TEXT:
            return textCell(v.value.text_value ? QString::fromUtf8(v.value.text_value) : QString());
        case FREEXL_CELL_DATE: {
            const QString text = v.value.text_value ? QString::fromLatin1(v.value.text_value) : QString();
            const QDate d = QDate::fromString(text, Qt::ISODate);
            if (!d.isValid())
                return unreadable(text);
            cell.kind = TExcelCell::Date;
            cell.value = d;
            return cell;
        }
        case FREEXL_CELL_DATETIME: {
            const QString text = v.value.text_value ? QString::fromLatin1(v.value.text_value) : QString();
            QDateTime dt = QDateTime::fromString(text, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
            if (!dt.isValid())
                return unreadable(text);
            dt.setTimeSpec(Qt::UTC);
            cell.kind = TExcelCell::DateTime;
            cell.value = dt;
            return cell;
        }
        case FREEXL_CELL_TIME:
            return textCell(v.value.text_value ? QString::fromLatin1(v.value.text_value) : QString());
        default:
            return unreadable(QString());
        }
    }

    const void *m_handle = nullptr;
    std::unique_ptr<QTemporaryFile> m_temp;
    QStringList m_names;
};

}   // namespace

std::unique_ptr<TExcelWorkbook> OpenXls(const QString &fileName, QString *error)
{
    auto wb = std::make_unique<XlsWorkbook>();
    return wb->open(fileName, error) ? std::move(wb) : nullptr;
}

std::unique_ptr<TExcelWorkbook> OpenXlsData(const QByteArray &bytes, QString *error)
{
    auto wb = std::make_unique<XlsWorkbook>();
    return wb->openData(bytes, error) ? std::move(wb) : nullptr;
}

}   // namespace ExcelReader::Parts
