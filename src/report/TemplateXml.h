#pragma once
// Reading and writing template files (.fr3): XML with a TfrxReport root, report
// pages, bands and view objects, as common banded report designers save them.
// What the engine does not support (scripts, dialog pages, unknown objects) is
// skipped and named in the load notes.
#include "ReportTemplate.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace report {

struct TemplateLoadResult {
    bool ok = false;
    QString error;      // why the file is not a template, with its line number
    QStringList notes;  // what was skipped
    ReportTemplate report;
};

TemplateLoadResult readTemplate(const QByteArray &xml);
TemplateLoadResult readTemplateFile(const QString &path);

QByteArray writeTemplate(const ReportTemplate &report);
bool writeTemplateFile(const ReportTemplate &report, const QString &path, QString *error = nullptr);

}  // namespace report
