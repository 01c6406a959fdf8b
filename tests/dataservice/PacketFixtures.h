#pragma once
// Tables shared by the packet and table tests.
#include "MemTable.h"

#include <QTest>

namespace fixtures {

// One column of every type, with a row of typical values, a row of nulls and a row
// of edge values.
inline MemTable allTypes()
{
    MemTable t;
    t.addColumn(QStringLiteral("DJBH"), FieldType::String, 21);
    t.addColumn(QStringLiteral("XH"), FieldType::SmallInt);
    t.addColumn(QStringLiteral("SL_I"), FieldType::Integer);
    t.addColumn(QStringLiteral("BIG"), FieldType::BigInt);
    t.addColumn(QStringLiteral("JE"), FieldType::Fixed, 18, 4);
    t.addColumn(QStringLiteral("R"), FieldType::Double);
    t.addColumn(QStringLiteral("YWRQ"), FieldType::Date);
    t.addColumn(QStringLiteral("SJ"), FieldType::Time);
    t.addColumn(QStringLiteral("LRSJ"), FieldType::DateTime);
    t.addColumn(QStringLiteral("BZ"), FieldType::TextBlob);
    t.addColumn(QStringLiteral("MB"), FieldType::BinaryBlob);

    QByteArray allBytes;
    for (int i = 0; i < 256; ++i)
        allBytes.append(char(i));

    t.appendRow({QStringLiteral("No-2024010001"), 1, 42, Q_INT64_C(9007199254740993),
                 QVariant::fromValue(Currency::fromRaw(155000)), 0.1,
                 QDate(2024, 1, 2), QTime(13, 14, 15, 123), QDateTime(QDate(2024, 1, 2), QTime(13, 14, 15, 678)),
                 QStringLiteral("送货单备注"), QByteArray("\x00\xff\x01", 3)});
    t.appendRow(QVariantList(11));   // nulls everywhere
    t.appendRow({QString(), -32768, std::numeric_limits<int>::min(), std::numeric_limits<qlonglong>::min(),
                 QVariant::fromValue(Currency::fromRaw(-Q_INT64_C(999999999999999999))), -1.0 / 3.0,
                 QDate(1, 1, 1), QTime(0, 0), QDateTime(QDate(9999, 12, 31), QTime(23, 59, 59, 999)),
                 QString(), allBytes});
    // The empty texts in the row above must stay empty, not null.
    t.setValue(2, 0, QStringLiteral(""));
    t.setValue(2, 9, QStringLiteral(""));
    t.appendRow({QStringLiteral("x"), 32767, std::numeric_limits<int>::max(), std::numeric_limits<qlonglong>::max(),
                 QVariant::fromValue(Currency::fromRaw(Q_INT64_C(999999999999999999))), 1e300,
                 QDate(2000, 2, 29), QTime(23, 59, 59, 999), QDateTime(QDate(1970, 1, 1), QTime(0, 0)),
                 QStringLiteral("a\r\nb\tc"), QByteArray()});
    return t;
}

// Texts that a careless writer breaks.
inline MemTable awkwardTexts()
{
    MemTable t;
    t.addColumn(QStringLiteral("WLDW"), FieldType::String, 50);
    t.addColumn(QStringLiteral("BZ"), FieldType::TextBlob);
    const QStringList texts = {
        QStringLiteral("他说：\"你好\"，'单引号'"),
        QStringLiteral("A & B <c> d>e &amp; &#10;"),
        QStringLiteral("line1\nline2\r\nline3\rline4"),
        QStringLiteral("\ttabbed\t"),
        QStringLiteral("  leading and trailing blanks  "),
        QStringLiteral("中文，全角；符号、《书名号》"),
        QString::fromUtf8("emoji \xF0\x9F\x98\x80 and \xF0\xA0\x80\x80"),
        QStringLiteral("]]> <![CDATA[ x"),
    };
    for (const QString &s : texts)
        t.appendRow({s, s});
    return t;
}

// Compares columns and every cell, including the stored type of each value.
inline void compareTables(const MemTable &got, const MemTable &want)
{
    QCOMPARE(got.columnCount(), want.columnCount());
    for (int c = 0; c < want.columnCount(); ++c) {
        QCOMPARE(got.column(c).name, want.column(c).name);
        QCOMPARE(int(got.column(c).type), int(want.column(c).type));
        QCOMPARE(got.column(c).size, want.column(c).size);
        QCOMPARE(got.column(c).decimals, want.column(c).decimals);
    }
    QCOMPARE(got.rowCount(), want.rowCount());
    for (int r = 0; r < want.rowCount(); ++r) {
        for (int c = 0; c < want.columnCount(); ++c) {
            const QVariant &g = got.value(r, c);
            const QVariant &w = want.value(r, c);
            if (g.isValid() != w.isValid() || g.metaType() != w.metaType() || g != w) {
                QFAIL(qPrintable(QStringLiteral("row %1 column %2: got %3 (%4), want %5 (%6)")
                                     .arg(r).arg(want.column(c).name)
                                     .arg(QDebug::toString(g), QLatin1String(g.metaType().name()),
                                          QDebug::toString(w), QLatin1String(w.metaType().name()))));
            }
        }
    }
}

} // namespace fixtures
