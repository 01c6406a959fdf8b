#pragma once
// Reading back what the .xls reading child wrote (XlsPipeFormat.h). The bytes come
// from a process that FreeXL ran in on a file that may be crafted: every length, kind,
// row and column is checked, texts are cut as the reader was asked, and the rows cost
// no more than the sheet limit; anything else makes the whole answer unusable.
#include "ExcelReader.h"

namespace XlsPipe {

struct Answer {
    QStringList sheets;
    QList<TExcelRow> rows;
    // A failure the child reported: its FailCode (0: none) and detail.
    int failCode = 0;
    QString failure;
};

// False with *error when the bytes are not a whole, sound stream.
bool Parse(const QByteArray &bytes, int maxText, Answer *out, QString *error);

}   // namespace XlsPipe
