// The lines of a run: read from a descriptor as they arrive (standard input, a pipe a program writes
// to), or from a file read whole. Each line is bounded, so neither a stream without line breaks nor one
// that never ends costs more memory than one line.
#pragma once

#include <QByteArray>

#include <atomic>

namespace pelmora::cli {

class LineSource {
public:
    // The longest line: room for raw --hex with 1 MiB of data written as spaced hex.
    static constexpr qsizetype kMaxLineBytes = qsizetype(4) * 1024 * 1024;
    // A run FILE is read whole and checked before anything is sent: at most this much.
    static constexpr qsizetype kMaxFileBytes = qsizetype(16) * 1024 * 1024;

    enum class Next {
        Line,        // *line holds the next line, without its line break
        TooLong,     // the line was longer than kMaxLineBytes: *line holds its start, the rest was skipped
        End,         // no more lines
        Interrupted, // the stop flag was raised while waiting for input
        Failed,      // the descriptor could not be read
    };

    // Reads fd as it arrives; while it waits, a signal that raises stop ends the wait.
    LineSource(int fd, const std::atomic<bool>* stop);
    // The lines of a text in memory.
    explicit LineSource(QByteArray text);

    Next next(QByteArray* line);
    // The number of the line next() gave last, from 1.
    [[nodiscard]] qint64 lineNumber() const { return m_number; }

private:
    bool fill();

    int m_fd = -1;
    const std::atomic<bool>* m_stop = nullptr;
    QByteArray m_buffer;
    qsizetype m_start = 0; // where the unread part of m_buffer begins
    bool m_ended = false;
    bool m_failed = false;
    qint64 m_number = 0;
};

} // namespace pelmora::cli
