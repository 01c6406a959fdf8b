#include "ColInfo.h"

#include "TextFiles.h"

#include <algorithm>

namespace {

const QString SortSection = QStringLiteral("ColSortConfig");

bool isFixedMode(int mode) { return mode == 2 || mode == 3; }

QString toggled(const QString &direction)
{
    return direction.compare(QLatin1String("asc"), Qt::CaseInsensitive) == 0 ? QStringLiteral("desc")
                                                                               : QStringLiteral("asc");
}

} // namespace

bool IsSortDirection(const QString &value)
{
    return value.compare(QLatin1String("asc"), Qt::CaseInsensitive) == 0
        || value.compare(QLatin1String("desc"), Qt::CaseInsensitive) == 0;
}

void TCols_kv::SetFromFile(const QString &FileName)
{
    const IniDocument ini(FileName);
    if (!ini.exists())
        return;

    for (TColInfo_kv &c : ColInfos) {
        // A width of zero or less (only a hand-edited file holds one) would hide the
        // column while it counts as shown: the set keeps the width it had.
        const int width = ini.readInt(QStringLiteral("fLk"), c.DbZdm, c.Lk);
        if (width > 0)
            c.Lk = width;
        c.Dqfs = TAlignment(quint8(ini.readInt(QStringLiteral("fDqfs"), c.DbZdm, c.Dqfs)));
        c.Xh = ini.readInt(QStringLiteral("xh"), c.DbZdm, c.Xh);
        // A fixed mode comes from the default set alone; a free one can only become
        // the other free one.
        if (!isFixedMode(c.XSFS)) {
            const int v = ini.readInt(QStringLiteral("fXianShiFangShi"), c.DbZdm, c.XSFS);
            c.XSFS = (v == 0 || v == 1) ? TLieXianShiFangShi(v) : lxsYinCang;
        }
        if (!isFixedMode(c.TXfs)) {
            const int v = ini.readInt(QStringLiteral("fTianXieFangShi"), c.DbZdm, c.TXfs);
            c.TXfs = (v == 0 || v == 1) ? TLieTianXieFangShi(v) : ltxTianXie;
        }
    }
    SetSortByXh();

    FSuoDinLieSu = ini.readInt(QStringLiteral("LockedColCount"), SortSection, 0);
    if (FSuoDinLieSu > ColCount() || FSuoDinLieSu < 0)
        FSuoDinLieSu = 0;

    const TStrArr_kv oldFields = SortFields;
    const TStrArr_kv oldValues = SortValues;
    ini.readStrArr(QStringLiteral("SortFields"), SortSection, SortFields, oldFields);
    ini.readStrArr(QStringLiteral("SortValues"), SortSection, SortValues, oldValues);

    const QString firstField = ColInfos.isEmpty() ? QString() : ColInfos.first().DbZdm;
    SortField = ini.readStr(QStringLiteral("LastSortField"), SortSection, firstField).trimmed();
    SortValue = ini.readStr(QStringLiteral("LastSortValue"), SortSection, QStringLiteral("desc")).trimmed();
    SortType = TSortType(quint8(ini.readInt(QStringLiteral("LastSortType"), SortSection, 0)));

    if (IndexOfDbZdm(SortField) < 0)
        SortField = firstField;
    if (!IsSortDirection(SortValue))
        SortValue = QStringLiteral("desc");

    TStrArr_kv fields;
    for (const QString &f : std::as_const(SortFields)) {
        if (IndexOfDbZdm(f) >= 0 && !fields.contains(f, Qt::CaseSensitive))
            fields << f;
    }
    if (fields.isEmpty())
        fields << firstField;
    SortFields = fields;

    FitSortValues();
    for (QString &v : SortValues) {
        if (!IsSortDirection(v))
            v = QStringLiteral("desc");
    }
}

void TCols_kv::SetSingleSort(const QString &field, const QString &value)
{
    SortType = SingleFieldSort;
    SortFields.clear();
    SortValues.clear();
    SortField = field;
    SortValue = field.isEmpty() ? QString() : value;
    if (!field.isEmpty()) {
        SortFields << field;
        SortValues << value;
    }
}

void TCols_kv::FitSortValues()
{
    while (SortValues.size() > SortFields.size())
        SortValues.removeLast();
    while (SortValues.size() < SortFields.size())
        SortValues << QString();
}

QStringList TCols_kv::FileLines()
{
    FitSortValues();
    QStringList lines;
    lines.reserve(ColInfos.size() * 6 + 7);
    for (const TColInfo_kv &c : std::as_const(ColInfos)) {
        lines << u'[' + c.DbZdm + u']'
              << QStringLiteral("fLk=%1").arg(c.Lk)
              << QStringLiteral("xh=%1").arg(c.Xh)
              << QStringLiteral("fDqfs=%1").arg(int(c.Dqfs))
              << QStringLiteral("fXianShiFangShi=%1").arg(int(c.XSFS))
              << QStringLiteral("fTianXieFangShi=%1").arg(int(c.TXfs));
    }
    QString fields, values;
    for (const QString &f : std::as_const(SortFields))
        fields += f + u',';
    for (const QString &v : std::as_const(SortValues))
        values += v + u',';
    lines << QStringLiteral("[ColSortConfig]")
          << QStringLiteral("LockedColCount=%1").arg(FSuoDinLieSu)
          << QStringLiteral("LastSortField=") + SortField
          << QStringLiteral("LastSortValue=") + SortValue
          << QStringLiteral("LastSortType=%1").arg(int(SortType))
          << QStringLiteral("SortFields=") + fields
          << QStringLiteral("SortValues=") + values;
    return lines;
}

bool TCols_kv::SaveToFile(const QString &FileName)
{
    return writeTextFile(FileName, FileLines());
}

void TCols_kv::SetSortByXh()
{
    std::stable_sort(ColInfos.begin(), ColInfos.end(),
                     [](const TColInfo_kv &a, const TColInfo_kv &b) { return a.Xh < b.Xh; });
}

int TCols_kv::IndexOfDbZdm(const QString &DbZdm) const
{
    for (int i = 0; i < ColInfos.size(); ++i) {
        if (ColInfos[i].DbZdm.compare(DbZdm, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

int TCols_kv::IndexOfCxXsm(const QString &CxXsm) const
{
    for (int i = 0; i < ColInfos.size(); ++i) {
        if (ColInfos[i].CxXsm.compare(CxXsm, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

QString TCols_kv::GetSql() const
{
    QStringList names;
    for (const TColInfo_kv &c : ColInfos)
        names << c.DbZdm;
    return QStringLiteral("select ") + names.join(u',');
}

QString TCols_kv::GetOrderBy() const
{
    QString s = QStringLiteral(" order by ");
    if (SortType != SingleFieldSort) {
        QStringList pairs;
        for (int i = 0; i < SortFields.size(); ++i)
            pairs << SortFields[i] + u' ' + SortValues.value(i);
        return s + pairs.join(u',');
    }
    return s + SortField + u' ' + SortValue;
}

TitleClickResult TCols_kv::TitleClick(const QString &field)
{
    if (SortType == SingleFieldSort) {
        if (field.compare(SortField, Qt::CaseInsensitive) != 0) {
            SortField = field;
            SortValue = QStringLiteral("asc");
        } else {
            SortValue = toggled(SortValue);
        }
        return TitleClickResult::Reload;
    }
    if (SortType == MuiltFieldSort) {
        for (int i = 0; i < SortFields.size(); ++i) {
            if (SortFields[i].compare(field, Qt::CaseInsensitive) == 0) {
                FitSortValues();
                SortValues[i] = toggled(SortValues[i]);
                return TitleClickResult::Reload;
            }
        }
        return TitleClickResult::Nothing;
    }
    return TitleClickResult::BadSortType;
}

QString TCols_kv::DisplayFormat(const QString &field) const
{
    const int i = IndexOfDbZdm(field);
    if (i < 0)
        return QString();
    const TColInfo_kv &c = ColInfos[i];
    switch (c.Sjlx) {
    case sjlxXs: return QStringLiteral("0.") + QString(qMax(0, c.XSWS), u'0');
    case sjlxRq: return QStringLiteral("yyyy-mm-dd");
    case sjlxRqsj: return QStringLiteral("yyyy-mm-dd hh:nn:ss");
    default: return QString();
    }
}
