/*
 * Shows a recorded session file on standard output as text or JSON lines and can write the line
 * records to a pcapng file as well. The arguments are checked first, then the session file is
 * read, and after that the capture file is opened. Each session then runs in recorded order:
 * chunks pass through a LineDecoder and its records are printed, while transactions are printed
 * directly and do not enter the capture.
 */
#include "decode.h"

#include "invocation.h"
#include "line_decoder.h"
#include "pcapng_writer.h"
#include "report.h"
#include "session_file.h"

#include <QFile>
#include <QJsonObject>
#include <QTextStream>

#include <memory>

namespace pelmora::cli {

namespace {

QString headerText(const QJsonObject& header)
{
    if (header.isEmpty())
        return QStringLiteral("session (no header)");
    // A missing field, or one that is not a string, gives an empty text, so an incomplete header
    // still prints.
    const auto field = [&header](const char* name) { return header.value(QLatin1String(name)).toString(); };
    return QStringLiteral("session %1 %2 %3 on %4 at %5")
        .arg(field("time"), field("program"), field("version"), field("port"), field("settings"));
}

QString transactionText(const QJsonObject& t)
{
    // The first arg puts an empty text into a field 12 wide, which indents the line by 12 blanks.
    // The second fills the three markers left in one pass, so a percent sign in the data is not
    // taken for a marker.
    return QStringLiteral("%1 transaction %2h %3: %4")
        .arg(QString(), 12)
        .arg(t.value(QStringLiteral("command")).toString(), t.value(QStringLiteral("outcome")).toString(),
             TranscriptLine(t));
}

} // namespace

int RunDecode(const Invocation& inv, const ErrorReport& report)
{
    bool json = inv.json;
    QString path;
    QString pcapPath;
    // Word 0 is "decode" itself.
    const QStringList words = inv.words.mid(1);
    for (int i = 0; i < words.size(); ++i) {
        const QString& w = words.at(i);
        if (w == QLatin1String("--json")) {
            json = true;
        } else if (w == QLatin1String("--pcap")) {
            if (i + 1 >= words.size())
                return report.fail(kExitUsage, QStringLiteral("usage"),
                                   QStringLiteral("decode: --pcap needs a FILE"));
            // Steps over the value, so it is not taken for FILE on the next round.
            pcapPath = words.at(++i);
        } else if (w.startsWith(QLatin1String("--"))) {
            return report.fail(kExitUsage, QStringLiteral("usage"),
                               QStringLiteral("decode: %1: unknown option").arg(Excerpt(w)));
        } else if (path.isEmpty()) {
            path = w;
        } else {
            return report.fail(kExitUsage, QStringLiteral("usage"), QStringLiteral("decode takes one FILE"));
        }
    }
    if (path.isEmpty())
        return report.fail(kExitUsage, QStringLiteral("usage"), QStringLiteral("decode needs a FILE"));
    SessionContents contents;
    QString error;
    // Read before the capture file is opened, since opening truncates it: a session that cannot be
    // read leaves an earlier capture as it was.
    if (!ReadSessionFile(path, &contents, &error))
        return report.fail(kExitUsage, QStringLiteral("usage"),
                           QStringLiteral("decode: %1: %2").arg(path, error));
    // Declared before the writer that uses it, so it is destroyed after it. Without --pcap it is
    // never opened.
    QFile pcapFile(pcapPath);
    std::unique_ptr<PcapngWriter> pcap;
    if (!pcapPath.isEmpty()) {
        if (!pcapFile.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return report.fail(
                kExitUsage, QStringLiteral("usage"),
                QStringLiteral("decode: --pcap: %1: %2").arg(pcapPath, pcapFile.errorString()));
        pcap = std::make_unique<PcapngWriter>(pcapFile);
        pcap->begin(QStringLiteral("pelmora-cli decode ") + QLatin1String(PELMORA_VERSION));
    }
    QTextStream out(stdout);
    bool pcapFailed = false;
    const auto print = [&](const std::vector<LineRecord>& records) {
        for (const LineRecord& r : records) {
            out << (json ? QString::fromUtf8(pelmora::JsonLine(LineRecordJson(r))) : LineRecordText(r))
                << '\n';
            // After the first failed write the capture gets no more records, but the printing goes
            // on to the end.
            if (pcap && !pcapFailed && !pcap->write(r))
                pcapFailed = true;
        }
    };
    for (const RecordedSession& session : contents.sessions) {
        if (json) {
            // With --json a session without a header gets no line, so each line stays a JSON
            // object; the text form says "no header" instead.
            if (!session.header.isEmpty())
                out << pelmora::JsonLine(session.header) << '\n';
        } else {
            out << headerText(session.header) << '\n';
        }
        // The chunks go through the monitor's own decoder with their recorded times, so a frame the line
        // left open through a quiet spell ends where it ended live.
        LineDecoder decoder;
        // order interleaves two separate lists: index points into transactions or chunks,
        // depending on the entry.
        for (const RecordedSession::Entry& entry : session.order) {
            if (entry.transaction) {
                const QJsonObject& t = session.transactions.at(static_cast<size_t>(entry.index));
                out << (json ? QString::fromUtf8(pelmora::JsonLine(t)) : transactionText(t)) << '\n';
            } else {
                const LineChunk& c = session.chunks.at(static_cast<size_t>(entry.index));
                // Flushing up to the chunk's time comes before feeding it, so a frame ended by the
                // quiet spell is printed ahead of the new bytes.
                print(decoder.flush(c.monotonicUs));
                print(decoder.feed(c));
            }
        }
        // No later chunk will flush what the decoder still holds, so the session's last records
        // come out here.
        print(decoder.finish());
    }
    // Written out before the messages below, so the decoded lines come first.
    out.flush();
    if (pcap)
        pcapFile.close();
    if (pcapFailed)
        return report.fail(kExitUsage, QStringLiteral("usage"),
                           QStringLiteral("decode: --pcap: %1: %2").arg(pcapPath, pcapFile.errorString()));
    // A cut last line is a warning: the rest was shown and the status stays 0.
    if (contents.cutAtEnd)
        PrintErr(QStringLiteral("pelmora-cli: decode: the last line was cut and is left out"));
    return kExitOk;
}

} // namespace pelmora::cli
