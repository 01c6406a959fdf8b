// Long lists and large settings files: splitting a comma list of 2 million items,
// loading a column file whose sort list has 2 million items, and reading a key of a
// 2-million-line settings file the first time and again while it is unchanged.
// Prints "split_2m_items", "colfile_2m_sort_items", "settings_first_read" and
// "settings_repeat_read" (unchanged file, written less than 2 s before: its bytes are
// compared) and "settings_settled_read" (file older than that) in ms.
#include "ColInfo.h"
#include "DefaultColInfos.h"
#include "IniCaoZuo.h"
#include "My_WenBenCuLi.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <cstdio>

namespace {

double msSince(const QElapsedTimer &t) { return t.nsecsElapsed() / 1e6; }

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    if (f.open(QIODevice::WriteOnly))
        f.write(bytes);
}

} // namespace

int main()
{
    constexpr int items = 2'000'000;
    QTemporaryDir dir;

    QString list;
    for (int i = 0; i < items; ++i)
        list += QStringLiteral("f%1,").arg(i);
    TStrArr_kv parts;
    QElapsedTimer clock;
    clock.start();
    SplitStr(list, QStringLiteral(","), parts);
    std::printf("split_2m_items = %.1f ms\n", msSince(clock));

    QByteArray column = "[ColSortConfig]\r\nLastSortType=1\r\nSortFields=";
    for (int i = 0; i < items; ++i)
        column += i % 2 ? "DJ," : "DW,";
    const QString columnFile = dir.filePath(QStringLiteral("SpzlGlSname_db1.db"));
    writeFile(columnFile, column + "\r\n");
    TCols_kv cols;
    SangPinLbzdSet(cols);
    clock.restart();
    cols.SetFromFile(columnFile);
    std::printf("colfile_2m_sort_items = %.1f ms\n", msSince(clock));

    QByteArray settings = "[sys]\r\n";
    for (int i = 0; i < items; ++i)
        settings += "Key" + QByteArray::number(i) + "=" + QByteArray::number(i) + "\r\n";
    const QString settingsFile = dir.filePath(QStringLiteral("Set.Ini"));
    writeFile(settingsFile, settings);
    clock.restart();
    IniReadInt(QStringLiteral("Key1"), QStringLiteral("sys"), settingsFile, 0);
    std::printf("settings_first_read = %.1f ms\n", msSince(clock));
    clock.restart();
    for (int i = 0; i < 10; ++i)
        IniReadInt(QStringLiteral("Key%1").arg(i * 1000), QStringLiteral("sys"), settingsFile, 0);
    std::printf("settings_repeat_read = %.2f ms\n", msSince(clock) / 10);
    // Once the file has been still for longer than a time-stamp tick, the file's
    // stamp alone vouches for the parsed copy.
    QThread::msleep(2100);
    IniReadInt(QStringLiteral("Key1"), QStringLiteral("sys"), settingsFile, 0);
    clock.restart();
    for (int i = 0; i < 10; ++i)
        IniReadInt(QStringLiteral("Key%1").arg(i * 1000), QStringLiteral("sys"), settingsFile, 0);
    std::printf("settings_settled_read = %.3f ms\n", msSince(clock) / 10);
    return 0;
}
