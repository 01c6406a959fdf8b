// Compiled into every test program: a field addressed by a name its in-memory table
// does not have fails the running test, so a mistyped field name in a window or a
// query cannot pass for a null value unnoticed.
#include "MemTable.h"

#include <QtTest>

namespace {

void failRunningTest(const QString &name, const QStringList &columns)
{
    const QByteArray text = "no field \"" + name.toUtf8() + "\" among " + columns.join(u',').toUtf8();
    QTest::qFail(text.constData(), __FILE__, __LINE__);
}

const bool installed = [] {
    setMissingFieldHandler(&failRunningTest);
    return true;
}();

} // namespace
