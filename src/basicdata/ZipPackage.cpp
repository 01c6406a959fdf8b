/*
 * Reads a zip archive held wholly in memory. open() scans back from the end for the end record,
 * walks the central directory it points to, and builds one Entry per record plus a lower-case name
 * index; it stops at the first record that does not fit the buffer. read() looks a part up by that
 * index and follows its local header to the packed bytes. It copies or inflates them into a buffer
 * bounded by both the recorded and the packed size, and keeps the result only if its length and
 * CRC-32 match the directory. Each open() replaces what an earlier one kept.
 */
#include "ZipPackage.h"

#include <zlib.h>

namespace {

constexpr quint32 kEndSignature = 0x06054b50;
constexpr quint32 kCentralSignature = 0x02014b50;
constexpr quint32 kLocalSignature = 0x04034b50;
constexpr qsizetype kEndSize = 22;
constexpr qsizetype kCentralSize = 46;
constexpr qsizetype kLocalSize = 30;
constexpr quint32 kZip64Marker = 0xffffffff;

// Little-endian fields at an offset the caller has checked.
quint16 u16(const QByteArray &d, qsizetype at)
{
    return quint16(quint8(d[at]) | (quint8(d[at + 1]) << 8));
}

quint32 u32(const QByteArray &d, qsizetype at)
{
    return quint32(u16(d, at)) | (quint32(u16(d, at + 2)) << 16);
}

// True when the span from at of length bytes lies inside d. Comparing length with the room left,
// instead of adding at and length, keeps large 32-bit values from the file from wrapping. E.g.
// with size 100 and at 90, length 10 passes and length 11 fails.
bool fits(const QByteArray &d, qint64 at, qint64 length)
{
    return at >= 0 && length >= 0 && at <= d.size() && length <= d.size() - at;
}

}   // namespace

bool TZipPackage::open(const QByteArray &data, QString *error)
{
    m_data = data;
    m_entries.clear();
    m_byName.clear();
    // The end record sits in the last 22 bytes plus at most a 64 KiB comment.
    qsizetype end = -1;
    // Scanning backwards from the latest possible start means the signature nearest the end wins.
    // The second bound stops after 0xffff bytes of comment. A file shorter than 22 bytes gives a
    // negative start, and the loop never runs.
    for (qsizetype at = m_data.size() - kEndSize; at >= 0 && at >= m_data.size() - kEndSize - 0xffff; --at) {
        if (u32(m_data, at) == kEndSignature) {
            end = at;
            break;
        }
    }
    if (end < 0) {
        *error = QStringLiteral("zip: no end of central directory");
        return false;
    }
    const quint16 count = u16(m_data, end + 10);
    const quint32 dirSize = u32(m_data, end + 12);
    const quint32 dirOffset = u32(m_data, end + 16);
    // An offset equal to the zip64 marker means the real offset sits in a zip64 record, which is
    // not read.
    if (dirOffset == kZip64Marker || !fits(m_data, dirOffset, dirSize)) {
        *error = QStringLiteral("zip: central directory out of the file");
        return false;
    }
    qint64 at = dirOffset;
    for (int i = 0; i < count; ++i) {
        if (!fits(m_data, at, kCentralSize) || u32(m_data, at) != kCentralSignature) {
            *error = QStringLiteral("zip: damaged central directory entry %1").arg(i);
            return false;
        }
        Entry e;
        const quint16 flags = u16(m_data, at + 8);
        e.method = u16(m_data, at + 10);
        e.crc = u32(m_data, at + 16);
        e.packedSize = u32(m_data, at + 20);
        e.size = u32(m_data, at + 24);
        const quint16 nameLength = u16(m_data, at + 28);
        const quint16 extraLength = u16(m_data, at + 30);
        const quint16 commentLength = u16(m_data, at + 32);
        e.localOffset = u32(m_data, at + 42);
        // The qint64 sum of three 16-bit lengths cannot wrap. The name, extra field and comment
        // must all lie in the buffer before the name is decoded and at steps past them.
        if (!fits(m_data, at + kCentralSize, qint64(nameLength) + extraLength + commentLength)) {
            *error = QStringLiteral("zip: damaged central directory entry %1").arg(i);
            return false;
        }
        e.name = QString::fromUtf8(m_data.constData() + at + kCentralSize, nameLength);
        at += kCentralSize + nameLength + extraLength + commentLength;
        // Encrypted parts, and parts whose sizes live in zip64 records, are not read.
        if (flags & 1)
            e.method = 0xffff;
        if (e.packedSize == kZip64Marker || e.size == kZip64Marker || e.localOffset == kZip64Marker)
            e.method = 0xfffe;
        // QHash::insert replaces an earlier value. So of two names equal without regard to case,
        // the later entry is the one found, while names() still lists both.
        m_byName.insert(e.name.toLower(), int(m_entries.size()));
        m_entries << e;
    }
    return true;
}

QStringList TZipPackage::names() const
{
    QStringList out;
    for (const Entry &e : m_entries)
        out << e.name;
    return out;
}

qint64 TZipPackage::unpackedSize(const QString &name) const
{
    const auto it = m_byName.constFind(name.toLower());
    return it == m_byName.cend() ? -1 : qint64(m_entries.at(*it).size);
}

bool TZipPackage::read(const QString &name, qint64 maxBytes, QByteArray *out, QString *error) const
{
    out->clear();
    const auto it = m_byName.constFind(name.toLower());
    if (it == m_byName.cend()) {
        *error = QStringLiteral("zip: no part ") + name;
        return false;
    }
    const Entry &e = m_entries.at(*it);
    // Marked methods and any method other than stored (0) or deflate are refused before any bytes
    // are touched.
    if (e.method == 0xffff || e.method == 0xfffe || (e.method != 0 && e.method != Z_DEFLATED)) {
        *error = QStringLiteral("zip: part %1 is encrypted or packed in a way not read here").arg(name);
        return false;
    }
    // The directory's recorded size is compared with the caller's limit before anything is
    // unpacked.
    if (qint64(e.size) > maxBytes) {
        *error = QStringLiteral("zip: part too large: ") + name;
        return false;
    }
    const qint64 local = e.localOffset;
    if (!fits(m_data, local, kLocalSize) || u32(m_data, local) != kLocalSignature) {
        *error = QStringLiteral("zip: damaged local header of ") + name;
        return false;
    }
    // The local header's own name and extra lengths, at 26 and 28, decide where the data starts.
    // These may differ from the central directory's lengths.
    const qint64 dataAt = local + kLocalSize + u16(m_data, local + 26) + u16(m_data, local + 28);
    if (!fits(m_data, dataAt, e.packedSize)) {
        *error = QStringLiteral("zip: part %1 runs past the end of the file").arg(name);
        return false;
    }
    if (e.method == 0) {
        if (e.packedSize != e.size) {
            *error = QStringLiteral("zip: stored part %1 with two sizes").arg(name);
            return false;
        }
        *out = m_data.mid(dataAt, e.size);
    } else {
        z_stream zs{};
        // Negative window bits select raw deflate data with no zlib header, the form zip stores.
        if (inflateInit2(&zs, -MAX_WBITS) != Z_OK) {
            *error = QStringLiteral("zip: no inflater");
            return false;
        }
        // Deflate packs at most 1 032 bytes into one: no part unpacks to more, so a size
        // its header exaggerates costs no more memory than its packed bytes allow.
        const qint64 room = qMin(qint64(e.size), qint64(e.packedSize) * 1032 + 64);
        // E.g. 100 packed bytes recording 1,000,000 unpacked get a 103,264-byte buffer. Inflating
        // cannot reach the recorded size, so the total_out check fails.
        out->resize(qsizetype(room));
        zs.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(m_data.constData() + dataAt));
        zs.avail_in = e.packedSize;
        zs.next_out = reinterpret_cast<Bytef *>(out->data());
        zs.avail_out = uInt(room);
        // The output holds exactly the recorded size: a part that unpacks to more or
        // less is damaged, whatever its header claims.
        int rc = inflate(&zs, Z_FINISH);
        // The buffer filled while input remains. One more inflate into a single spare byte is
        // accepted only if it ends the stream without writing that byte. Any extra output turns
        // the result into Z_DATA_ERROR.
        if (rc == Z_BUF_ERROR && zs.avail_out == 0 && zs.avail_in > 0) {
            Bytef probe;
            zs.next_out = &probe;
            zs.avail_out = 1;
            rc = inflate(&zs, Z_FINISH);
            if (rc != Z_STREAM_END || zs.avail_out == 0)
                rc = Z_DATA_ERROR;
        }
        // The part must reach the stream's end and produce exactly the recorded size. inflateEnd
        // runs on every path before the verdict is used.
        const bool complete = rc == Z_STREAM_END && zs.total_out == e.size;
        inflateEnd(&zs);
        if (!complete) {
            out->clear();
            *error = QStringLiteral("zip: damaged part %1 (%2)").arg(name).arg(rc);
            return false;
        }
    }
    // The CRC-32 of the unpacked bytes, seeded with crc32(0, Z_NULL, 0), must match the directory
    // for stored and deflated parts alike. On mismatch the output is cleared as on every other
    // failure.
    if (crc32(crc32(0L, Z_NULL, 0), reinterpret_cast<const Bytef *>(out->constData()), uInt(out->size())) != e.crc) {
        out->clear();
        *error = QStringLiteral("zip: checksum of %1 does not match").arg(name);
        return false;
    }
    return true;
}
