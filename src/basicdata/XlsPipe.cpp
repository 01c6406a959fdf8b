#include "XlsPipe.h"

#include "ExcelReaderParts.h"
#include "XlsPipeFormat.h"

#include <QDate>
#include <QDateTime>

#include <cmath>
#include <cstring>

namespace XlsPipe {

namespace {

using ExcelReader::CellBytes;

class Reader {
public:
    Reader(const QByteArray &bytes, int maxText, Answer *out) : m_bytes(bytes), m_maxText(maxText), m_out(out) {}

    bool run(QString *error)
    {
        if (!m_bytes.startsWith(QByteArray::fromRawData(Header.data(), qsizetype(Header.size()))))
            return fail(error, QStringLiteral("no header"));
        qsizetype at = qsizetype(Header.size());
        while (at < m_bytes.size()) {
            if (m_bytes.size() - at < 5)
                return fail(error, QStringLiteral("record head cut short"));
            const char tag = m_bytes.at(at);
            const quint32 length = u32(at + 1);
            at += 5;
            if (length > MaxRecordBytes || length > quint64(m_bytes.size() - at))
                return fail(error, QStringLiteral("record of %1 bytes").arg(length));
            const QByteArray payload = QByteArray::fromRawData(m_bytes.constData() + at, qsizetype(length));
            at += qsizetype(length);
            if (tag == EndTag) {
                if (at != m_bytes.size() || length != 0)
                    return fail(error, QStringLiteral("bytes after the end"));
                finishRow();
                return true;
            }
            if (m_failed)
                return fail(error, QStringLiteral("record after a failure"));
            if (!record(tag, payload, error))
                return false;
        }
        return fail(error, QStringLiteral("stream without its end"));
    }

private:
    quint32 u32(qsizetype at) const { return quint32(u16(m_bytes, at)) | (quint32(u16(m_bytes, at + 2)) << 16); }
    static quint16 u16(const QByteArray &d, qsizetype at) { return quint16(quint8(d[at]) | (quint8(d[at + 1]) << 8)); }
    static bool fail(QString *error, const QString &why)
    {
        *error = QStringLiteral("xls reader answer: ") + why;
        return false;
    }

    bool record(char tag, const QByteArray &p, QString *error)
    {
        switch (tag) {
        case SheetTag:
            if (m_out->sheets.size() >= 0xffff)
                return fail(error, QStringLiteral("too many sheets"));
            m_out->sheets << QString::fromUtf8(p);
            return true;
        case ErrorTag:
            if (p.isEmpty() || p.at(0) < FailDamaged || p.at(0) > FailEncrypted)
                return fail(error, QStringLiteral("failure without its code"));
            m_out->failCode = p.at(0);
            m_out->failure = QString::fromUtf8(p.mid(1));
            m_failed = true;
            return true;
        case CellTag:
            return cell(p, error);
        default:
            return fail(error, QStringLiteral("unknown record %1").arg(int(quint8(tag))));
        }
    }

    bool cell(const QByteArray &p, QString *error)
    {
        if (p.size() < 7)
            return fail(error, QStringLiteral("cell record cut short"));
        const quint32 row = quint32(u16(p, 0)) | (quint32(u16(p, 2)) << 16);
        const int column = u16(p, 4);
        const auto kind = quint8(p.at(6));
        const QByteArray value = p.mid(7);
        if (row >= quint32(ExcelReader::MaxRows) || column >= ExcelReader::MaxColumns)
            return fail(error, QStringLiteral("cell %1,%2 outside a sheet").arg(row).arg(column));
        const int number = int(row) + 1;
        if (number < m_row.number || (number == m_row.number && column < m_row.cells.size()))
            return fail(error, QStringLiteral("cell %1,%2 out of order").arg(row).arg(column));
        TExcelCell c;
        if (!decode(kind, value, &c))
            return fail(error,
                        QStringLiteral("cell %1,%2 of kind %3 holds no such value").arg(row).arg(column).arg(kind));
        if (number != m_row.number) {
            finishRow();
            m_row.number = number;
        }
        m_cells += column + 1 - m_row.cells.size();
        m_cost += CellBytes * (column + 1 - m_row.cells.size());
        if (c.kind == TExcelCell::Text || c.kind == TExcelCell::Unreadable)
            m_cost += 2 * c.value.toString().size();
        if (m_cells > ExcelReader::MaxCells || m_cost > ExcelReader::MaxSheetBytes) {
            *error = ExcelReader::OverLimit(QStringLiteral("sheet of more than %1 cells or %2 bytes")
                                                .arg(ExcelReader::MaxCells)
                                                .arg(ExcelReader::MaxSheetBytes));
            return false;
        }
        m_row.cells.resize(column + 1);
        m_row.cells[column] = std::move(c);
        return true;
    }

    bool decode(quint8 kind, const QByteArray &v, TExcelCell *c) const
    {
        using namespace ExcelReader::Parts;
        switch (kind) {
        case KText:
        case KOverLong: {
            const QString text = QString::fromUtf8(v);
            if (text.isEmpty())
                return false;
            *c = kind == KOverLong ? overLongCell(text.left(m_maxText)) : textCell(text, m_maxText);
            return true;
        }
        case KUnreadable:
            *c = unreadable(QString::fromUtf8(v).left(m_maxText));
            return true;
        case KNumber: {
            if (v.size() != 8)
                return false;
            double d = 0;
            std::memcpy(&d, v.constData(), 8);
            if (!std::isfinite(d))
                return false;
            c->kind = TExcelCell::Number;
            c->value = d;
            return true;
        }
        case KBoolean:
            if (v.size() != 1 || quint8(v.at(0)) > 1)
                return false;
            c->kind = TExcelCell::Boolean;
            c->value = v.at(0) == 1;
            return true;
        case KDate:
        case KDateTime: {
            if (v.size() != (kind == KDate ? 4 : 7))
                return false;
            const QDate d(u16(v, 0), quint8(v.at(2)), quint8(v.at(3)));
            if (!d.isValid() || d.year() < 1 || d.year() > 9999)
                return false;
            if (kind == KDate) {
                c->kind = TExcelCell::Date;
                c->value = d;
                return true;
            }
            const QTime t(quint8(v.at(4)), quint8(v.at(5)), quint8(v.at(6)));
            if (!t.isValid())
                return false;
            c->kind = TExcelCell::DateTime;
            c->value = QDateTime(d, t, Qt::UTC);
            return true;
        }
        default:
            return false;
        }
    }

    void finishRow()
    {
        ExcelReader::Parts::trimRow(m_row);
        if (!m_row.cells.isEmpty())
            m_out->rows.append(std::move(m_row));
        m_row = TExcelRow();
    }

    const QByteArray &m_bytes;
    const int m_maxText;
    Answer *m_out;
    TExcelRow m_row;
    qint64 m_cells = 0;
    qint64 m_cost = 0;
    bool m_failed = false;
};

}   // namespace

bool Parse(const QByteArray &bytes, int maxText, Answer *out, QString *error)
{
    *out = Answer();
    Reader reader(bytes, qBound(1, maxText, ExcelReader::MaxCellText), out);
    if (reader.run(error))
        return true;
    *out = Answer();
    return false;
}

}   // namespace XlsPipe
