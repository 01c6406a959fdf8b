#pragma once
// What a database restored from a backup must be before it takes an account set's
// place, in either edition: it opens and holds the operators of an account set, and no
// newer version of the program made it. One an earlier version made is brought up to
// date first; how, the edition says (the standalone edition shows its upgrade window,
// the server's runs the steps on the server as the administrator).
#include <QString>
#include <functional>

using ZtShengJiFn = std::function<bool(const QString &db, QString *error)>;

// db is opened as the connections of this thread open it (by local path, or on the
// server with the login in force). False with *error in the user's words.
bool JianChaHuiFuDeZangTao(const QString &db, const ZtShengJiFn &upgrade, QString *error);
