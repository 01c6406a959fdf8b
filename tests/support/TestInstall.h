#pragma once
// A throw-away installation folder for one test: a copy of the staged program
// folder's data/, set/ and defzt/ (real Firebird database files) in a temporary
// directory, with AppInfo filled for it. FIREBIRD_LOCK is set once per process to
// a temporary folder (the engine reads it only once).
#include <QString>
#include <QTemporaryDir>

class TestInstall {
public:
    TestInstall();
    bool isValid() const { return m_ok; }
    QString errorText() const { return m_error; }

    QString path() const;                  // installation folder, ends with "/"
    QString templateDataDb() const;        // defzt/data.mdb of this installation
    QString templateDymbDb() const;        // defzt/dymb.mdb
    QString mainDb() const;                // data/main.mdb
    // A fresh copy of defzt/data.mdb under the given file name inside the folder.
    QString copyTemplateDataDb(const QString &name = QStringLiteral("data.mdb"));
    // Makes data/<dir> a fresh account set (a copy of defzt, writable) and the current
    // one: ZtInfo names it (name, or dir when empty) and its folder and settings file.
    // False, with errorText(), when the copy fails.
    bool useNewZangTao(const QString &dir, const QString &name = QString());

    static QString stageDir();             // the build's staged installation
    static QString sourceDir();
    static QString buildDir();

private:
    QTemporaryDir m_dir;
    bool m_ok = false;
    QString m_error;
};
