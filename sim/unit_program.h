// pelmora-unit as a running program: the unit's state on a pseudo-terminal, the operator's console on
// standard input, the faults on the line, and a clean end on SIGTERM or SIGINT.
#pragma once

#include "frame_reader.h"
#include "line_faults.h"
#include "line_program.h"
#include "unit_console.h"
#include "unit_model.h"

class QTimer;

namespace pelmora::sim {

class UnitProgram final : public LineProgram {
    Q_OBJECT
public:
    explicit UnitProgram(UnitOptions options, QObject* parent = nullptr);

    // Opens the line and prints the device path as the first line of standard output.
    bool start(QString* error);

private:
    void onBytes(const QByteArray& bytes);
    void onConsoleReadable() override;
    void onTerminationSignal() override;
    void handleRequest(const FrameEvent& frame);
    void sendReplies(const std::vector<Reply>& replies);
    void sendRaw(const QByteArray& bytes, const QString& what);
    void afterAction();
    // --face-png: the face written again whenever a print or an erase has changed it.
    void writeFacePng();
    void say(const QString& text);
    void onDropped(qint64 bytes);
    void onHostClosed(qint64 discardedBytes);

    UnitModel m_model;
    UnitConsole m_console{m_model};
    LineFaults m_faults;
    FrameReader m_reader;
    bool m_droppingNoted = false; // told the operator the host does not read
    QTimer* m_autoInsert = nullptr;
    QTimer* m_waitLimit = nullptr;
    QByteArray m_consoleLine;       // the console line typed so far
    qsizetype m_consoleScanned = 0; // of which this much is known to hold no line feed
    bool m_consoleSkipping = false; // the rest of an overlong line goes unread, up to its line feed
    bool m_interactive = false;
    bool m_faceWritten = false;
    DotBitmap m_writtenFace;
    quint64 m_writtenPrints = 0;
};

} // namespace pelmora::sim
