#pragma once
// What was made from a file (a parsed settings or column file), kept between reads
// for as long as the file is provably unchanged, so that a window reading one key
// after another does not read and parse the whole file each time.
//
// "Provably" rests on the file system's stamp of the file: device, inode, size and
// the modification and change times in nanoseconds. Any write by any process
// changes the change time, and a rename over the file (how this program writes)
// changes the inode too. File systems keep those times in coarse ticks, though, so
// a second write within the tick of the first could leave the stamp as it was. An
// entry whose file changed shortly before it was read ("racy", as version control
// tools call it) therefore keeps the bytes it was made from and is trusted only
// after the file's bytes compare equal again; once the file has been still for
// longer than any tick, the stamp alone decides.
#include <QByteArray>
#include <QHash>
#include <QMutex>
#include <QString>

#include <functional>
#include <memory>

struct FileStamp {
    bool exists = false;
    quint64 device = 0;
    quint64 inode = 0;
    qint64 size = 0;
    qint64 modifiedNs = 0;
    qint64 changedNs = 0;
    bool operator==(const FileStamp &) const = default;
};

FileStamp fileStampOf(const QString &path);
// The wall clock in nanoseconds, the clock the file system stamps times with.
qint64 wallClockNs();
// The whole file; false when it cannot be read.
bool readFileBytes(const QString &path, QByteArray &bytes);

template <typename T>
class ParsedFileCache {
public:
    // Makes the value from a file's bytes; exists is false for a missing file.
    using Parser = std::function<std::shared_ptr<const T>(const QByteArray &bytes, bool exists)>;

    // Longer than any time-stamp tick of the file systems in use.
    static constexpr qint64 DefaultRacyWindowNs = 2'000'000'000;

    explicit ParsedFileCache(Parser parse, int capacity = 32, qint64 racyWindowNs = DefaultRacyWindowNs)
        : m_parse(std::move(parse)), m_capacity(capacity), m_racyWindowNs(racyWindowNs)
    {
    }

    std::shared_ptr<const T> get(const QString &path)
    {
        QMutexLocker lock(&m_mutex);
        const qint64 readAt = wallClockNs();
        const FileStamp stamp = fileStampOf(path);
        if (!stamp.exists) {
            m_entries.remove(path);
            return m_parse(QByteArray(), false);
        }
        auto it = m_entries.find(path);
        if (it != m_entries.end() && it->stamp == stamp) {
            if (!it->racy) {
                it->lastUse = ++m_uses;
                return it->value;
            }
            QByteArray bytes;
            if (readFileBytes(path, bytes) && bytes == it->bytes && fileStampOf(path) == stamp) {
                settle(*it, readAt);
                it->lastUse = ++m_uses;
                return it->value;
            }
        }
        QByteArray bytes;
        if (!readFileBytes(path, bytes)) {
            m_entries.remove(path);
            return m_parse(QByteArray(), true);
        }
        ++m_parses;
        std::shared_ptr<const T> value = m_parse(bytes, true);
        if (fileStampOf(path) != stamp) {
            // Written while we read it: use what we read, keep nothing.
            m_entries.remove(path);
            return value;
        }
        Entry entry{stamp, readAt, value, bytes, true, ++m_uses};
        settle(entry, readAt);
        m_entries.insert(path, std::move(entry));
        evictOverCapacity();
        return value;
    }

    // How often files were parsed (a read served from the cache does not count).
    int parses() const { return m_parses; }

private:
    struct Entry {
        FileStamp stamp;
        qint64 readAt = 0;
        std::shared_ptr<const T> value;
        QByteArray bytes;   // kept while the entry is racy
        bool racy = true;
        quint64 lastUse = 0;
    };

    // Content known to equal the file at `verifiedAt`: once the file's last change
    // lies a whole racy window before that moment, the stamp alone decides.
    void settle(Entry &e, qint64 verifiedAt) const
    {
        e.readAt = verifiedAt;
        if (qMax(e.stamp.modifiedNs, e.stamp.changedNs) + m_racyWindowNs <= verifiedAt) {
            e.racy = false;
            e.bytes = QByteArray();
        }
    }

    void evictOverCapacity()
    {
        while (m_entries.size() > m_capacity) {
            auto oldest = m_entries.begin();
            for (auto it = m_entries.begin(); it != m_entries.end(); ++it) {
                if (it->lastUse < oldest->lastUse)
                    oldest = it;
            }
            m_entries.erase(oldest);
        }
    }

    Parser m_parse;
    int m_capacity;
    qint64 m_racyWindowNs;
    QMutex m_mutex;
    QHash<QString, Entry> m_entries;
    quint64 m_uses = 0;
    int m_parses = 0;
};
