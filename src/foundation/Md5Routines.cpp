#include "Md5Routines.h"

#include "TextFiles.h"

#include <QCryptographicHash>
#include <QFile>

QString StrToMd5(const QString &text)
{
    return QString::fromLatin1(QCryptographicHash::hash(toGbk(text), QCryptographicHash::Md5).toHex());
}

QString FileToMd5(const QString &fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QCryptographicHash hash(QCryptographicHash::Md5);
    if (!hash.addData(&file))
        return {};
    return QString::fromLatin1(hash.result().toHex());
}
