// What every benchmark program shares: a clock, medians, the resident memory, and the table row format
// that bench/run collects.
#pragma once

#include <QString>

#include <cstdint>
#include <vector>

namespace pelmora::bench {

// Monotonic nanoseconds, comparable between threads of one process.
[[nodiscard]] std::int64_t nowNs();
[[nodiscard]] double median(std::vector<double> values);
[[nodiscard]] double percentile(std::vector<double> values, double fraction);
// Resident set size of this process, in KiB (VmRSS).
[[nodiscard]] long residentKiB();

// One line of the table: "ROW<TAB>figure<TAB>pelmora<TAB>reference<TAB>ratio<TAB>target<TAB>met|missed".
// Values are already formatted with their unit; ratio is Pelmora / reference (or "-").
void printRow(const QString& figure, const QString& pelmora, const QString& reference, const QString& ratio,
              const QString& target, bool met);
// A line that bench/run shows under the table.
void printNote(const QString& text);

[[nodiscard]] QString formatUs(double ns);
[[nodiscard]] QString formatMs(double ns);
[[nodiscard]] QString formatRatio(double ratio);

} // namespace pelmora::bench
