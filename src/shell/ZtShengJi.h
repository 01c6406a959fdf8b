#pragma once
// Upgrading the databases an earlier version of the program made, as the user sees
// it: at start, the account-set list (main.mdb) before the chooser reads it, and the
// chosen account set's data.mdb and dymb.mdb before the login. Each runs with the
// progress window on screen (the work on a thread of its own, so the window moves
// the whole way) and ends with a message; a database made by a newer program, or one
// that fits no version, is refused and never opened.
#include "SchemaUpgrade.h"

#include <QString>

namespace ZtShengJi {
inline constexpr qint64 ErrShengJi = 202612131440;
}

// Upgrades dbPath when it is behind this program (DbFileUpgrade.h), naming it `what`
// in the progress window and the messages. True when the database may be opened.
bool ShengJiShuJuKu(const QString &dbPath, SchemaKind kind, const QString &what);
// A restored account set's data.mdb, still under its temporary name, made by an
// earlier version: upgraded in place with the same window (UpgradeDisposableDb). False
// with the step and the database's message in *error.
bool ShengJiHuiFuDeZangTao(const QString &dbPath, QString *error);
// main.mdb of the installation (AppInfo.DataPath).
bool ShengJiZangTaoLieBiao();
// data.mdb and dymb.mdb of the current account set (ZtInfo.Path).
bool ShengJiDangQianZangTao();
