/*
 * Measures time and memory for the benchmark programs, reduces their samples to one number and
 * prints the results as tab-separated lines. The statistics sort their own copy of the samples, so
 * a caller's order is kept, and give 0 for an empty list. Each line is flushed at once, so it is
 * out even if the program ends abnormally later.
 */
#include "bench_report.h"

#include <QFile>

#include <algorithm>
#include <cstdio>
#include <ctime>

namespace pelmora::bench {

std::int64_t nowNs()
{
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<std::int64_t>(t.tv_sec) * 1000000000 + t.tv_nsec;
}

double percentile(std::vector<double> values, double fraction)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    // Rounds to the nearest rank: for 21 values, 0.5 gives index 10 and 1.0 gives index 20, the
    // largest.
    const auto k = static_cast<size_t>(fraction * static_cast<double>(values.size() - 1) + 0.5);
    return values[std::min(k, values.size() - 1)];
}

double median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

long residentKiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    // From "VmRSS:   51200 kB" this takes 51200; without such a line the result is -1.
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    return -1;
}

void printRow(const QString& figure, const QString& pelmora, const QString& reference, const QString& ratio,
              const QString& target, bool met)
{
    std::printf("ROW\t%s\t%s\t%s\t%s\t%s\t%s\n", qPrintable(figure), qPrintable(pelmora),
                qPrintable(reference), qPrintable(ratio), qPrintable(target), met ? "met" : "missed");
    std::fflush(stdout);
}

void printNote(const QString& text)
{
    std::printf("NOTE\t%s\n", qPrintable(text));
    std::fflush(stdout);
}

QString formatUs(double ns)
{
    // One decimal below 10 us, none from there on: 9500 ns gives "9.5 us", 12000 ns gives "12 us".
    return QStringLiteral("%1 us").arg(ns / 1000.0, 0, 'f', ns < 10000 ? 1 : 0);
}

QString formatMs(double ns)
{
    return QStringLiteral("%1 ms").arg(ns / 1e6, 0, 'f', ns < 1e7 ? 2 : 1);
}

QString formatRatio(double ratio)
{
    return QStringLiteral("%1x").arg(ratio, 0, 'f', ratio < 10 ? 2 : 1);
}

} // namespace pelmora::bench
