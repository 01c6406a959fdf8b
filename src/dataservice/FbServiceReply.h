#pragma once
// Reading what the engine's service manager answers a query: a run of tagged items
// (tag, then a two-byte length and that many bytes, or a four-byte number) ended by
// isc_info_end. The answer comes over the wire from a server, so it is read with every
// length checked against the buffer: a reply that does not parse is an error, never a
// read past its end.
#include <QByteArray>
#include <QList>

struct FbServiceReply {
    QList<QByteArray> lines;   // isc_info_svc_line items, an empty one included
    QByteArray data;           // the bytes of isc_info_svc_to_eof items, in order
    bool gotData = false;      // an isc_info_svc_to_eof item came (its length may be 0)
    qint64 stdinWanted = -1;   // isc_info_svc_stdin: bytes the service takes now (0: none now)
    bool truncated = false;    // isc_info_truncated: more is waiting, ask again
    bool notReady = false;     // isc_info_data_not_ready / isc_info_svc_timeout
    bool bad = false;          // a length past the end, or an item nobody asked for

    // The output ended: an empty line, or a to_eof item with nothing more to come.
    bool ended() const
    {
        return !truncated && !notReady
            && ((!lines.isEmpty() && lines.constLast().isEmpty()) || (gotData && data.isEmpty()));
    }
};

// Parses the first size bytes of buf.
FbServiceReply ParseFbServiceReply(const unsigned char *buf, qsizetype size);
