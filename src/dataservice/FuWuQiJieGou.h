#pragma once
// What only a server's databases hold beside the schema steps (schema/server/): the
// guest's view of the account-set list in main.mdb, and the operator role in each
// account set's dymb.mdb. The standalone edition has neither guest nor operator
// users, and its databases keep the versions of the schema steps alone.
#include "SchemaUpgrade.h"

#include <QString>

// Runs the server part of a database's schema, as the server's administrator, once
// the schema steps have made the database on the server. A kind without one is done
// at once. False with the database's message in *error.
bool RunServerSchema(const QString &dbPath, SchemaKind kind, QString *error);
