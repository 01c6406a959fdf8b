#include "FbServiceReply.h"

#include <ibase.h>

FbServiceReply ParseFbServiceReply(const unsigned char *buf, qsizetype size)
{
    FbServiceReply r;
    const unsigned char *p = buf;
    const unsigned char *const end = buf + size;
    const auto lengthAndBytes = [&](QByteArray *into) {
        if (end - p < 2)
            return false;
        const qsizetype len = qsizetype(p[0]) | (qsizetype(p[1]) << 8);
        p += 2;
        if (end - p < len)
            return false;
        *into = QByteArray(reinterpret_cast<const char *>(p), len);
        p += len;
        return true;
    };
    while (p < end && *p != isc_info_end) {
        const unsigned char tag = *p++;
        QByteArray bytes;
        switch (tag) {
        case isc_info_svc_line:
            if (!lengthAndBytes(&bytes)) {
                r.bad = true;
                return r;
            }
            r.lines << bytes;
            break;
        case isc_info_svc_to_eof:
            if (!lengthAndBytes(&bytes)) {
                r.bad = true;
                return r;
            }
            r.data += bytes;
            r.gotData = true;
            break;
        case isc_info_svc_stdin:
            if (end - p < 4) {
                r.bad = true;
                return r;
            }
            r.stdinWanted = qint64(p[0]) | (qint64(p[1]) << 8) | (qint64(p[2]) << 16) | (qint64(p[3]) << 24);
            p += 4;
            break;
        case isc_info_truncated:
            r.truncated = true;
            break;
        case isc_info_data_not_ready:
        case isc_info_svc_timeout:
            r.notReady = true;
            break;
        default:
            r.bad = true;
            return r;
        }
    }
    return r;
}
