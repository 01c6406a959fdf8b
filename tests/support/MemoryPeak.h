#pragma once
// Memory a piece of work costs this process, for tests that hand it hostile files.
// MemoryPeak resets the kernel's record of the highest resident size (clear_refs 5)
// and reports by how much the work raised it above where it started. AddressSpaceCap
// lowers the address-space limit to what the process holds now plus a margin, so that
// work running away fails inside the test instead of taking the machine's memory.
#include <QFile>
#include <QString>

#include <sys/resource.h>

namespace MemoryPeakDetail {

// A "VmXXX:   1234 kB" line of /proc/self/status, in kB; -1 when absent.
inline qint64 statusKb(const char *key)
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray wanted = QByteArray(key) + ':';
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith(wanted))
            return line.mid(wanted.size()).trimmed().split(' ').first().toLongLong();
    return -1;
}

}   // namespace MemoryPeakDetail

class MemoryPeak {
public:
    MemoryPeak()
    {
        QFile f(QStringLiteral("/proc/self/clear_refs"));
        m_reset = f.open(QIODevice::WriteOnly) && f.write("5") == 1;
        f.close();
        m_startKb = MemoryPeakDetail::statusKb("VmRSS");
    }
    // Whether the peak could be reset; without it the figure is the process's lifetime peak.
    bool isReset() const { return m_reset; }
    qint64 growthMB() const { return (MemoryPeakDetail::statusKb("VmHWM") - m_startKb) / 1024; }

private:
    bool m_reset = false;
    qint64 m_startKb = 0;
};

class AddressSpaceCap {
public:
    explicit AddressSpaceCap(qint64 marginBytes)
    {
        getrlimit(RLIMIT_AS, &m_old);
        rlimit lowered = m_old;
        const qint64 now = MemoryPeakDetail::statusKb("VmSize") * 1024;
        if (now > 0) {
            lowered.rlim_cur = rlim_t(now + marginBytes);
            if (m_old.rlim_max != RLIM_INFINITY && lowered.rlim_cur > m_old.rlim_max)
                lowered.rlim_cur = m_old.rlim_max;
            setrlimit(RLIMIT_AS, &lowered);
        }
    }
    ~AddressSpaceCap() { setrlimit(RLIMIT_AS, &m_old); }
    AddressSpaceCap(const AddressSpaceCap &) = delete;
    AddressSpaceCap &operator=(const AddressSpaceCap &) = delete;

private:
    rlimit m_old{};
};
