// Feeds arbitrary bytes to the reader of the server's service replies: any input must
// give an answer, never a read past the buffer. What it took must fit in what it read.
#include "FbServiceReply.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const FbServiceReply r = ParseFbServiceReply(data, qsizetype(size));
    qsizetype taken = r.data.size();
    for (const QByteArray &line : r.lines)
        taken += line.size();
    if (taken > qsizetype(size) || r.stdinWanted > 0xffffffffLL)
        std::abort();
    return 0;
}
