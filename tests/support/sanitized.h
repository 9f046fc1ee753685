// Whether the tests run under the address sanitizer, and what this process holds. Under the sanitizer
// resident memory is mostly its shadow and the freed blocks it holds back, so a memory bound reads the
// live heap bytes there instead.
#pragma once

#include <QFile>
#include <QtGlobal>

#if defined(__SANITIZE_ADDRESS__)
#define PELMORA_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define PELMORA_SANITIZED 1
#endif
#endif

#ifdef PELMORA_SANITIZED
// The address sanitizer's count of live heap bytes (GCC installs no header for it).
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#endif

namespace pelmora::test {

#ifdef PELMORA_SANITIZED
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif

// A field of /proc/PID/status in KiB ("VmRSS:" now, "VmHWM:" at the peak so far); -1 when unreadable.
inline qint64 ProcessStatusKiB(const QString& pid, const QByteArray& field)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith(field))
            return line.mid(field.size()).trimmed().split(' ').first().toLongLong();
    return -1;
}

// What this process holds in KiB: its live heap under the sanitizer, else its resident memory.
inline qint64 HeldKiB()
{
#ifdef PELMORA_SANITIZED
    return qint64(__sanitizer_get_current_allocated_bytes() / 1024);
#else
    return ProcessStatusKiB(QStringLiteral("self"), "VmRSS:");
#endif
}

} // namespace pelmora::test
