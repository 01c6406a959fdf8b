#pragma once
// The edition: standalone (单机版, databases opened by local path with the embedded
// engine) or networked (网络版, every database on one Firebird server). The
// installation settings file decides: a [Server] section with a Host makes the
// networked edition.
#include <QString>

struct TFuWuQi {
    QString Host;        // empty: the standalone edition
    int Port = 3050;     // Firebird's own port unless the server was set up otherwise
    QString Folder;      // where the databases lie on the server

    bool WangLuoBan() const { return !Host.isEmpty(); }
};

// The installation's server, read with AppInfo (FillAppInfo).
extern TFuWuQi FuWuQi;

// [Server] Host, Port and Folder of a settings file. A port outside 1..65535 or not a
// number is Firebird's own (3050); the folder loses a trailing "/".
TFuWuQi ReadFuWuQi(const QString &iniFile);

// The name Firebird attaches: the path itself in the standalone edition, otherwise
// "host/port:path" (an IPv6 address in brackets).
QString FbAttachName(const TFuWuQi &server, const QString &path);

// The account-set list (main.mdb) in the server's folder.
QString FuWuQiZangTaoLieBiao(const TFuWuQi &server);

// "网络版" or "单机版".
QString BanBenMin(const TFuWuQi &server);
