#include "WangLuoBan.h"

#include "IniCaoZuo.h"

TFuWuQi FuWuQi;

TFuWuQi ReadFuWuQi(const QString &iniFile)
{
    const QString section = QStringLiteral("Server");
    TFuWuQi s;
    s.Host = IniReadStr(QStringLiteral("Host"), section, iniFile, QString()).trimmed();
    bool ok = false;
    const int port = IniReadStr(QStringLiteral("Port"), section, iniFile, QString()).trimmed().toInt(&ok);
    if (ok && port >= 1 && port <= 65535)
        s.Port = port;
    s.Folder = IniReadStr(QStringLiteral("Folder"), section, iniFile, QString()).trimmed();
    while (s.Folder.size() > 1 && s.Folder.endsWith(u'/'))
        s.Folder.chop(1);
    return s;
}

QString FbAttachName(const TFuWuQi &server, const QString &path)
{
    if (!server.WangLuoBan())
        return path;
    // Firebird reads "host/port:path"; an IPv6 address holds colons of its own
    const bool ipv6 = server.Host.contains(u':') && !server.Host.startsWith(u'[');
    const QString host = ipv6 ? u'[' + server.Host + u']' : server.Host;
    return host + u'/' + QString::number(server.Port) + u':' + path;
}

QString FuWuQiZangTaoLieBiao(const TFuWuQi &server)
{
    return server.Folder + QStringLiteral("/main.mdb");
}

QString BanBenMin(const TFuWuQi &server)
{
    return server.WangLuoBan() ? QStringLiteral("网络版") : QStringLiteral("单机版");
}
