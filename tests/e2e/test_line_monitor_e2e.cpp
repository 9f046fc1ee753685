// The line monitor end to end: a host of the test's own talks to pelmora-unit through pelmora-cli
// monitor, with a recording tap between the monitor and the unit. The host must get exactly what the
// unit sent and the unit exactly what the host sent, whatever the unit's faults; the records must
// decode each transaction; the line settings the host sets must reach the unit's side; and the capture
// file read back by tshark with the dissector must show every field the records hold.
#include "codec.h"
#include "line_tap.h"
#include "transaction.h"
#include "unit_process.h"

#include <QDateTime>
#include <QDeadlineTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <fcntl.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

using namespace pelmora;
using namespace pelmora::test;

namespace {

constexpr int kStartMs = 5000;
constexpr int kAnswerMs = 3000;
constexpr int kQuietMs = 150;

// The test's own host program: a raw end of the monitor's pseudo-terminal.
class Host {
public:
    explicit Host(const QString& path)
    {
        m_fd = ::open(path.toLocal8Bit().constData(), O_RDWR | O_NOCTTY | O_NONBLOCK);
        termios t{};
        if (m_fd >= 0 && tcgetattr(m_fd, &t) == 0) {
            cfmakeraw(&t);
            tcsetattr(m_fd, TCSANOW, &t);
        }
    }
    ~Host()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    [[nodiscard]] bool isOpen() const { return m_fd >= 0; }
    [[nodiscard]] int fd() const { return m_fd; }

    void write(const QByteArray& bytes, bool byteByByte = false)
    {
        for (qsizetype done = 0; done < bytes.size();) {
            const ssize_t n =
                ::write(m_fd, bytes.constData() + done, byteByByte ? 1 : size_t(bytes.size() - done));
            if (n > 0) {
                done += n;
                sent += bytes.mid(done - n, n);
            } else {
                QTest::qWait(1);
            }
        }
    }
    // One transaction as a console runs it: resends the request (a byte a write) when asked, and ends
    // at a complete answer, a reject, or when the line has been quiet after what came.
    void transact(const QByteArray& request)
    {
        write(request);
        QByteArray got;
        QElapsedTimer quiet;
        quiet.start();
        QDeadlineTimer deadline(kAnswerMs);
        while (!deadline.hasExpired()) {
            QTest::qWait(2);
            const QByteArray more = readAll();
            if (!more.isEmpty()) {
                got += more;
                quiet.restart();
            }
            if (got == QByteArray(1, '\x15')) {
                got.clear();
                write(request, true);
                continue;
            }
            if (got.startsWith('\x10') || complete(got, request.at(1)) ||
                (!got.isEmpty() && quiet.elapsed() > kQuietMs))
                return;
        }
    }
    QByteArray readAll()
    {
        QByteArray out;
        char buf[4096];
        ssize_t n = 0;
        while ((n = ::read(m_fd, buf, sizeof buf)) > 0)
            out.append(buf, n);
        received += out;
        return out;
    }

    QByteArray sent;
    QByteArray received;

private:
    static bool complete(const QByteArray& got, char command)
    {
        const qsizetype stx = got.indexOf('\x02');
        if (stx < 0)
            return false;
        ReceivedAnswer answer;
        answer.append(QByteArrayView("\x06", 1));
        answer.append(got.mid(stx));
        return answer.isCompleteAnswer(static_cast<std::uint8_t>(command));
    }

    int m_fd = -1;
};

QByteArray packet(const char* commandHex, const QByteArray& data = {})
{
    return HexToBytes(FramePacket(QLatin1String(commandHex), BytesToHex(data)));
}

QByteArray everyByteValue()
{
    QByteArray all;
    for (int b = 0; b < 256; ++b)
        all.append(static_cast<char>(b));
    return all;
}

struct Session {
    UnitProcess unit;
    LineTap tap;
    QTemporaryDir dir;
    QProcess monitor;
    QString link;
    QString pcap;
    QStringList monitorOptions;

    bool start(const QStringList& unitOptions)
    {
        if (!unit.start(QStringList{QStringLiteral("--card")} + unitOptions) || !tap.open(unit.devicePath()))
            return false;
        link = dir.filePath(QStringLiteral("host"));
        pcap = dir.filePath(QStringLiteral("line.pcapng"));
        monitor.setProgram(QStringLiteral(PELMORA_CLI_PATH));
        monitor.setArguments(QStringList{QStringLiteral("monitor"), QStringLiteral("--port"),
                                         tap.consoleDevice(), QStringLiteral("--link"), link,
                                         QStringLiteral("--json"), QStringLiteral("--pcap"), pcap} +
                             monitorOptions);
        monitor.start();
        return QTest::qWaitFor([&] { return QFileInfo(link).isSymLink() && QFileInfo(link).exists(); },
                               kStartMs);
    }
    // Ends the monitor as Ctrl+C does; its records, one JSON object each.
    QList<QJsonObject> stop()
    {
        QTest::qWait(kQuietMs);
        monitor.terminate();
        (void)QTest::qWaitFor([&] { return monitor.state() == QProcess::NotRunning; }, kStartMs);
        QList<QJsonObject> records;
        for (const QByteArray& line : monitor.readAllStandardOutput().split('\n'))
            if (!line.isEmpty())
                records << QJsonDocument::fromJson(line).object();
        return records;
    }
};

QStringList values(const QList<QJsonObject>& records, const char* kind, const char* key)
{
    QStringList out;
    for (const QJsonObject& r : records)
        if (r.value(QStringLiteral("kind")).toString() == QLatin1String(kind))
            out << r.value(QLatin1String(key)).toString();
    return out;
}

// The capture read back by tshark with the dissector: one line a packet, the fields separated by "|".
QStringList tsharkFields(const QString& tshark, const QString& pcap, const QString& fields)
{
    QStringList args{QStringLiteral("-X"),
                     QStringLiteral("lua_script:") + QLatin1String(PELMORA_SOURCE_DIR) +
                         QStringLiteral("/data/wireshark/pelmora.lua"),
                     QStringLiteral("-r"),
                     pcap,
                     QStringLiteral("-T"),
                     QStringLiteral("fields"),
                     QStringLiteral("-E"),
                     QStringLiteral("separator=|"),
                     QStringLiteral("-E"),
                     QStringLiteral("aggregator=;")};
    for (const QString& f : fields.split(QLatin1Char(',')))
        args << QStringLiteral("-e") << f;
    QProcess p;
    p.start(tshark, args);
    if (!p.waitForFinished(30000) || p.exitCode() != 0)
        return {QStringLiteral("(tshark failed: %1)").arg(QString::fromUtf8(p.readAllStandardError()))};
    return QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

} // namespace

class TestLineMonitorE2e : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void hostGetsWhatTheUnitSent_data();
    void hostGetsWhatTheUnitSent();
    void hostThatStopsReadingHoldsNothingUp();
    void lineSettingsReachTheUnitSide();
    void relayAtLineSpeedLosesNothing();
    void tapListensToBothPortsAndSendsNothing();
    void unitThatStopsReadingHoldsTheHostNotTheUnit();
    void linkLeavesOtherFilesAlone();
    void captureReadsBackInTshark();
    void recordedSessionDecodesAndReplays();
};

void TestLineMonitorE2e::hostGetsWhatTheUnitSent_data()
{
    QTest::addColumn<QStringList>("unitOptions");
    QTest::addColumn<QStringList>("expectedKinds"); // of the unit's records, in order

    QTest::newRow("plain") << QStringList{} << QStringList{"ack", "answer", "ack", "answer", "ack", "answer"};
    QTest::newRow("resends") << QStringList{"--resend", "2"}
                             << QStringList{"resend", "resend", "ack",    "answer", "resend", "resend",
                                            "ack",    "answer", "resend", "resend", "ack",    "answer"};
    QTest::newRow("rejects") << QStringList{"--reject-every", "2"}
                             << QStringList{"ack", "answer", "reject", "ack", "answer"};
    QTest::newRow("garbage first") << QStringList{"--garbage-first"}
                                   << QStringList{"garbage", "answer",  "garbage",
                                                  "answer",  "garbage", "answer"};
    QTest::newRow("byte by byte") << QStringList{"--byte-by-byte", "--byte-gap", "0"}
                                  << QStringList{"ack", "answer", "ack", "answer", "ack", "answer"};
}

void TestLineMonitorE2e::hostGetsWhatTheUnitSent()
{
    QFETCH(QStringList, unitOptions);
    QFETCH(QStringList, expectedKinds);
    Session s;
    QVERIFY(s.start(unitOptions));
    Host host(s.link);
    QVERIFY(host.isOpen());

    // WHEN the host reads the ROM version, the status and the card's first track
    host.transact(packet("58"));
    host.transact(packet("59"));
    host.transact(packet("21"));
    // AND then every byte value goes each way: the host's as they are, the unit's as a burst of noise
    host.write(everyByteValue());
    QTest::qWait(kQuietMs);
    s.unit.console(QStringLiteral("noise 64K"));
    // (the line settles: everything the unit sent has reached the host, and nothing more comes)
    qsizetype settled = -1;
    QVERIFY(QTest::qWaitFor(
        [&] {
            host.readAll();
            const bool same =
                s.tap.fromUnit.size() > 64 * 1024 && host.received.size() == s.tap.fromUnit.size();
            const bool still = same && settled == host.received.size();
            settled = same ? host.received.size() : -1;
            QTest::qWait(same ? 50 : 0);
            return still;
        },
        10000));
    const QList<QJsonObject> records = s.stop();
    host.readAll();
    QCOMPARE(s.monitor.exitStatus(), QProcess::NormalExit);
    QCOMPARE(s.monitor.exitCode(), 0);

    // THEN both sides got exactly what the other sent
    QCOMPARE(s.tap.toUnit, host.sent);
    QCOMPARE(host.received, s.tap.fromUnit);
    // AND the unit's records are its answers, in order, each paired with its request
    QStringList kinds;
    for (const QJsonObject& r : records)
        if (r.value("dir").toString() == QLatin1String("from-unit"))
            kinds << r.value("kind").toString();
    QCOMPARE(kinds.mid(0, expectedKinds.size()), expectedKinds);
    // The noise burst holds every byte value but the four the unit frames with, which its answers carry.
    for (const char c : everyByteValue())
        QVERIFY2(host.received.contains(c) || QByteArray("\x02\x06\x10\x15").contains(c),
                 qPrintable(QString::number(uchar(c))));
    QCOMPARE(values(records, "answer", "decoded").value(0), QStringLiteral("ROM Version: RWSIM Ver 1.00"));
    QCOMPARE(values(records, "answer", "request").value(0), BytesToHex(packet("58")));
    for (const QJsonObject& r : records) {
        QVERIFY(r.value("v").toInt() == 1 && r.contains("time") && r.contains("us"));
        if (r.value("kind").toString() == QLatin1String("answer")) {
            QCOMPARE(r.value("bcc").toString(), QStringLiteral("ok"));
            QCOMPARE(r.value("request").toString().mid(2, 2), r.value("command").toString());
            const QString label =
                r.value("command").toString() == QLatin1String("59") ? "Status Request: " : "First Track: ";
            if (r.value("command").toString() != QLatin1String("58"))
                QVERIFY2(r.value("decoded").toString().startsWith(label),
                         qPrintable(r.value("decoded").toString()));
            QVERIFY(r.value("sinceRequestUs").toInteger() > 0);
        }
    }
    // AND what went each way is the bytes of its records
    QByteArray toUnit, fromUnit;
    for (const QJsonObject& r : records)
        (r.value("dir").toString() == QLatin1String("to-unit") ? toUnit : fromUnit) +=
            QByteArray::fromHex(r.value("hex").toString().toLatin1());
    QCOMPARE(toUnit, host.sent);
    QCOMPARE(fromUnit, host.received);
}

void TestLineMonitorE2e::hostThatStopsReadingHoldsNothingUp()
{
    Session s;
    QVERIFY(s.start({}));
    Host host(s.link);
    QVERIFY(host.isOpen());
    // GIVEN a host that reads nothing while the unit floods it with more than the monitor keeps for it
    s.unit.console(QStringLiteral("noise 8M"));
    QByteArray told;
    QTRY_VERIFY_WITH_TIMEOUT((told += s.monitor.readAllStandardError()).contains("does not read"), 10000);
    // WHEN the host writes a request in the middle of the flood
    s.tap.toUnit.clear();
    const QByteArray request = packet("58");
    host.write(request);
    // THEN it reaches the unit at once, and the monitor said once that it drops the unit's bytes
    QTRY_COMPARE_WITH_TIMEOUT(s.tap.toUnit, request, 1000);
    QTRY_VERIFY_WITH_TIMEOUT(s.tap.fromUnit.size() >= 8 * 1024 * 1024, 10000);
    QTest::qWait(100);
    told += s.monitor.readAllStandardError();
    QCOMPARE(told.count("does not read"), 1);
    s.stop();
}

void TestLineMonitorE2e::lineSettingsReachTheUnitSide()
{
    Session s;
    QVERIFY(s.start({}));
    Host host(s.link);
    QVERIFY(host.isOpen());
    // The unit's side as the monitor opened it, seen through the tap's pseudo-terminal.
    const int unitSide =
        ::open(s.tap.consoleDevice().toLocal8Bit().constData(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    QVERIFY(unitSide >= 0);
    const auto unitSpeed = [&] {
        termios t{};
        tcgetattr(unitSide, &t);
        return cfgetospeed(&t);
    };
    QCOMPARE(unitSpeed(), speed_t(B9600));

    termios t{};
    tcgetattr(host.fd(), &t);
    cfsetispeed(&t, B19200);
    cfsetospeed(&t, B19200);
    t.c_cflag |= PARENB | PARODD | CSTOPB;
    tcsetattr(host.fd(), TCSANOW, &t);
    QTRY_COMPARE(unitSpeed(), speed_t(B19200));
    // Both ends are pseudo-terminals, which keep the speed, the stop bits and PARODD of what is set.
    termios now{};
    tcgetattr(unitSide, &now);
    QVERIFY(now.c_cflag & CSTOPB);
    QVERIFY(now.c_cflag & PARODD);
    QByteArray told;
    QTRY_VERIFY((told += s.monitor.readAllStandardError()).contains("line settings 19200,O,8,2 given to"));
    // The line still carries a transaction after the change.
    host.transact(packet("58"));
    QVERIFY(host.received.contains("RWSIM"));
    ::close(unitSide);
    s.stop();
}

void TestLineMonitorE2e::captureReadsBackInTshark()
{
    const QString tshark = QStandardPaths::findExecutable(QStringLiteral("tshark"));
    if (tshark.isEmpty())
        QSKIP("tshark is not installed");
    Session s;
    // A ROM version with letters beyond ASCII, which the capture must show as the records do.
    QVERIFY(s.start({QStringLiteral("--resend"), QStringLiteral("1"), QStringLiteral("--rom-version"),
                     QStringLiteral("V\u00e9r \u00b1 \u00ff")}));
    {
        Host host(s.link);
        host.transact(packet("58"));
        host.transact(packet("5A", "123"));
        host.transact(packet("21"));
        host.write(packet("59")); // asked for again, and left waiting
        QTest::qWait(kQuietMs);
        host.write(QByteArray("\x02\x40\x03\x00", 4)); // a wrong block check
        QTest::qWait(kQuietMs);
    }
    const QList<QJsonObject> records = s.stop();

    const QStringList lines =
        tsharkFields(tshark, s.pcap,
                     QStringLiteral("pelmora.dir,pelmora.kind,pelmora.command,pelmora.name,"
                                    "pelmora.status,pelmora.status_text,pelmora.data_text,"
                                    "pelmora.field,pelmora.decoded,pelmora.bcc_verdict,"
                                    "pelmora.request_in,pelmora.time,frame.len,"
                                    "frame.time_epoch,frame.comment"));

    // One packet a record, and each packet shows what its record holds.
    QCOMPARE(lines.size(), records.size());
    for (int i = 0; i < lines.size(); ++i) {
        const QStringList f = lines.at(i).split(QLatin1Char('|'));
        QCOMPARE(f.size(), 15);
        const QJsonObject& r = records.at(i);
        const QString info = lines.at(i);
        QCOMPARE(f.at(0), r.value("dir").toString());
        // The bytes, the time stamp and a record's note travel in the packet itself.
        QCOMPARE(f.at(12).toInt(), QByteArray::fromHex(r.value("hex").toString().toLatin1()).size());
        const qint64 wallMs =
            QDateTime::fromString(r.value("time").toString(), Qt::ISODateWithMs).toMSecsSinceEpoch();
        QVERIFY2(qAbs(f.at(13).toDouble() * 1000 - double(wallMs)) < 5, qPrintable(info));
        QCOMPARE(f.at(14), r.value("note").toString());
        QCOMPARE(f.at(1), r.value("kind").toString());
        if (r.contains("command")) {
            QCOMPARE(f.at(2).toUInt(nullptr, 16), r.value("command").toString().toUInt(nullptr, 16));
            QCOMPARE(f.at(3), r.value("name").toString());
        }
        if (r.contains("status")) {
            QCOMPARE(f.at(4).toUInt(nullptr, 16), r.value("status").toString().toUInt(nullptr, 16));
            QCOMPARE(f.at(5), r.value("statusText").toString());
        }
        if (r.contains("decoded"))
            QCOMPARE(f.at(8), r.value("decoded").toString());
        if (r.contains("bcc"))
            QCOMPARE(f.at(9), r.value("bcc").toString());
        // Paired in the capture as in the records, with the time since the request.
        QCOMPARE(!f.at(10).isEmpty(), r.contains("request"));
        if (r.contains("sinceRequestUs"))
            QVERIFY2(qAbs(f.at(11).toDouble() * 1e6 - r.value("sinceRequestUs").toDouble()) < 2,
                     qPrintable(info));
    }
    // The request data fields of 5Ah, as the LED and buzzer composer names them.
    QVERIFY2(!lines.filter(QStringLiteral("|123|Buzzer: 1;LED colour: 2;LED operation: 3|")).isEmpty(),
             qPrintable(lines.join(QLatin1Char('\n'))));
    QVERIFY(lines.filter(QStringLiteral("|bad|")).size() == 1);
    QVERIFY2(!lines.filter(QStringLiteral("|ROM Version: V\u00e9r \u00b1 \u00ff|")).isEmpty(),
             qPrintable(lines.join(QLatin1Char('\n'))));
    // The unit's resend of the wrong frame answers that frame, not the request still waiting before it.
    const qsizetype wrong = lines.indexOf(lines.filter(QStringLiteral("|bad|")).first());
    QVERIFY(wrong + 1 < records.size());
    QCOMPARE(records.at(wrong + 1).value("kind").toString(), QStringLiteral("resend"));
    QCOMPARE(records.at(wrong + 1).value("request").toString(), QStringLiteral("02400300"));
    QCOMPARE(lines.at(wrong + 1).split(QLatin1Char('|')).at(10), QString::number(wrong + 1));
}

void TestLineMonitorE2e::relayAtLineSpeedLosesNothing()
{
    // GIVEN a unit's line of the test's own (the master of a pseudo-terminal) behind the monitor
    const int unit = posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC); // gone when closed here
    QVERIFY(unit >= 0 && grantpt(unit) == 0 && unlockpt(unit) == 0);
    const QString unitDevice = QString::fromLocal8Bit(ptsname(unit));
    QTemporaryDir dir;
    const QString link = dir.filePath(QStringLiteral("host"));
    QProcess monitor;
    monitor.start(QStringLiteral(PELMORA_CLI_PATH),
                  {QStringLiteral("monitor"), QStringLiteral("--port"), unitDevice, QStringLiteral("--baud"),
                   QStringLiteral("115200"), QStringLiteral("--link"), link});
    QVERIFY(QTest::qWaitFor([&] { return QFileInfo(link).exists(); }, kStartMs));
    Host host(link);
    // WHEN both sides send 115200 bit/s worth of every byte value for two seconds, at the line's pace
    constexpr int kSeconds = 2;
    constexpr int kBytesPer10Ms = 115200 / 10 / 100;
    QByteArray toUnit, fromUnit, unitGot;
    for (int tick = 0; tick < kSeconds * 100; ++tick) {
        QByteArray a, b;
        for (int i = 0; i < kBytesPer10Ms; ++i) {
            a.append(static_cast<char>((tick * 7 + i) & 0xFF));
            b.append(static_cast<char>((tick * 13 + i * 3) & 0xFF));
        }
        host.write(a);
        toUnit += a;
        QCOMPARE(::write(unit, b.constData(), size_t(b.size())), ssize_t(b.size()));
        fromUnit += b;
        QTest::qWait(10);
        char buf[4096];
        ssize_t n = 0;
        while ((n = ::read(unit, buf, sizeof buf)) > 0)
            unitGot.append(buf, n);
        host.readAll();
    }
    // THEN each side got every byte of the other, in order
    QTRY_COMPARE(((void)host.readAll(), host.received.size()), fromUnit.size());
    QTRY_VERIFY([&] {
        char buf[4096];
        ssize_t n = 0;
        while ((n = ::read(unit, buf, sizeof buf)) > 0)
            unitGot.append(buf, n);
        return unitGot.size() >= toUnit.size();
    }());
    QCOMPARE(host.received, fromUnit);
    QCOMPARE(unitGot, toUnit);
    // AND when the unit's line goes away, the monitor says so, naming the device once, and ends
    ::close(unit);
    QVERIFY(monitor.waitForFinished(kStartMs));
    QCOMPARE(monitor.exitCode(), 3);
    const QString told = QString::fromLocal8Bit(monitor.readAllStandardError());
    QVERIFY2(told.contains(QStringLiteral("lost: %1: the device was removed").arg(unitDevice)) &&
                 told.count(unitDevice) == 2, // in the line that says what is relayed, and here
             qPrintable(told));
}

void TestLineMonitorE2e::tapListensToBothPortsAndSendsNothing()
{
    // GIVEN the two ports of a tap, each the far end of a pseudo-terminal of the test's own
    int wire[2] = {-1, -1};
    QStringList ports;
    for (int& fd : wire) {
        fd = posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK);
        QVERIFY(fd >= 0 && grantpt(fd) == 0 && unlockpt(fd) == 0);
        ports << QString::fromLocal8Bit(ptsname(fd));
    }
    QProcess monitor;
    monitor.start(QStringLiteral(PELMORA_CLI_PATH), {QStringLiteral("monitor"), QStringLiteral("--listen"),
                                                     ports.join(QLatin1Char(',')), QStringLiteral("--json")});
    QVERIFY(monitor.waitForStarted());
    QTest::qWait(300);
    // WHEN a request passes on the host's wire and its answer on the unit's
    const QByteArray request = packet("58");
    const QByteArray answer = HexToBytes(QStringLiteral("0602582056312E300302"));
    QCOMPARE(::write(wire[0], request.constData(), size_t(request.size())), ssize_t(request.size()));
    QTest::qWait(20);
    QCOMPARE(::write(wire[1], answer.constData(), size_t(answer.size())), ssize_t(answer.size()));
    QByteArray out;
    QTRY_VERIFY((out += monitor.readAllStandardOutput()).count('\n') >= 3);
    monitor.terminate();
    QVERIFY(monitor.waitForFinished(kStartMs));
    out += monitor.readAllStandardOutput();
    // THEN the records decode the transaction, and nothing was sent on either wire
    const QList<QByteArray> lines = out.split('\n');
    const QJsonObject last = QJsonDocument::fromJson(lines.value(2)).object();
    QCOMPARE(QJsonDocument::fromJson(lines.value(0)).object().value("kind").toString(),
             QStringLiteral("request"));
    QCOMPARE(last.value("decoded").toString(), QStringLiteral("ROM Version: V1.0"));
    QCOMPARE(last.value("request").toString(), BytesToHex(request));
    char buf[64];
    for (const int fd : wire) {
        QCOMPARE(::read(fd, buf, sizeof buf), ssize_t(-1));
        ::close(fd);
    }
}

void TestLineMonitorE2e::unitThatStopsReadingHoldsTheHostNotTheUnit()
{
    // GIVEN a unit's line of the test's own that reads nothing
    const int unit = posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK);
    QVERIFY(unit >= 0 && grantpt(unit) == 0 && unlockpt(unit) == 0);
    QTemporaryDir dir;
    const QString link = dir.filePath(QStringLiteral("host"));
    QProcess monitor;
    monitor.start(QStringLiteral(PELMORA_CLI_PATH),
                  {QStringLiteral("monitor"), QStringLiteral("--port"), QString::fromLocal8Bit(ptsname(unit)),
                   QStringLiteral("--link"), link});
    QVERIFY(QTest::qWaitFor([&] { return QFileInfo(link).exists(); }, kStartMs));
    Host host(link);
    // WHEN the host writes far more than the line can hold
    const QByteArray flood(256 * 1024, 'x');
    qsizetype written = 0;
    QByteArray told;
    QVERIFY(QTest::qWaitFor(
        [&] {
            const ssize_t n = ::write(host.fd(), flood.constData(), size_t(flood.size()));
            written += std::max<ssize_t>(n, 0);
            return (told += monitor.readAllStandardError()).contains("does not take bytes");
        },
        10000));
    // THEN the host is held (its writes stop being taken), while the unit's byte still reaches it at once
    const ssize_t more = ::write(host.fd(), flood.constData(), size_t(flood.size()));
    QVERIFY(more < flood.size());
    written += std::max<ssize_t>(more, 0);
    QCOMPARE(::write(unit, "\x06", 1), ssize_t(1));
    QTRY_VERIFY2_WITH_TIMEOUT(((void)host.readAll(), host.received == QByteArray("\x06")), told.constData(),
                              1000);
    // AND what the host wrote arrives whole once the unit reads again
    QByteArray got;
    char buf[65536];
    QVERIFY(QTest::qWaitFor(
        [&] {
            ssize_t n = 0;
            while ((n = ::read(unit, buf, sizeof buf)) > 0)
                got.append(buf, n);
            return got.size() >= written;
        },
        10000));
    QCOMPARE(got.count('x'), written);
    QTest::qWait(100);
    QCOMPARE((told += monitor.readAllStandardError()).count("does not take bytes"), 1);
    monitor.terminate();
    QVERIFY(monitor.waitForFinished(kStartMs));
    ::close(unit);
}

void TestLineMonitorE2e::initTestCase()
{
    // Pseudo-terminals and the simulated unit: POSIX only.
    QVERIFY(QFileInfo::exists(QStringLiteral(PELMORA_UNIT_PATH)));
}

void TestLineMonitorE2e::linkLeavesOtherFilesAlone()
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("notes.txt"));
    QFile notes(file);
    QVERIFY(notes.open(QIODevice::WriteOnly) && notes.write("keep") == 4);
    notes.close();
    const QString toFile = dir.filePath(QStringLiteral("to-notes"));
    QVERIFY(QFile::link(file, toFile));
    // A file, or a link to one, is refused and left as it was; nothing is opened for the program.
    for (const QString& link : {file, toFile}) {
        QProcess monitor;
        monitor.start(QStringLiteral(PELMORA_CLI_PATH),
                      {QStringLiteral("monitor"), QStringLiteral("--port"), QStringLiteral("/dev/ptmx"),
                       QStringLiteral("--link"), link});
        QVERIFY(monitor.waitForFinished(kStartMs));
        QCOMPARE(monitor.exitCode(), 3);
        QVERIFY(monitor.readAllStandardError().contains("left alone"));
    }
    QCOMPARE(QFileInfo(toFile).symLinkTarget(), file);
    QVERIFY(notes.open(QIODevice::ReadOnly));
    QCOMPARE(notes.readAll(), QByteArray("keep"));
}

void TestLineMonitorE2e::recordedSessionDecodesAndReplays()
{
    // GIVEN a host talking through a recording monitor to a unit that asks for one resend
    Session s;
    const QString recording = s.dir.filePath(QStringLiteral("session.jsonl"));
    s.monitorOptions = QStringList{QStringLiteral("--record"), recording};
    QVERIFY(s.start({QStringLiteral("--resend"), QStringLiteral("1")}));
    const auto talk = [](Host& host) {
        host.transact(packet("58"));
        host.transact(packet("5A", "123"));
        host.transact(packet("21"));
        host.write(QByteArray("\x02\x40\x03\x00", 4)); // a wrong block check
        QTest::qWait(kQuietMs);
        host.readAll();
    };
    QByteArray sent, received;
    {
        Host host(s.link);
        QVERIFY(host.isOpen());
        talk(host);
        sent = host.sent;
        received = host.received;
    }
    const QList<QJsonObject> live = s.stop();
    QVERIFY(!live.isEmpty());

    // WHEN the recording is decoded
    const QString pcap = s.dir.filePath(QStringLiteral("decoded.pcapng"));
    QProcess decode;
    decode.start(
        QStringLiteral(PELMORA_CLI_PATH),
        {QStringLiteral("decode"), recording, QStringLiteral("--json"), QStringLiteral("--pcap"), pcap});
    QVERIFY(decode.waitForFinished(kStartMs));
    QCOMPARE(decode.exitCode(), 0);
    QList<QJsonObject> decoded;
    for (const QByteArray& line : decode.readAllStandardOutput().split('\n'))
        if (const QJsonObject r = QJsonDocument::fromJson(line).object();
            r.value("type") == QLatin1String("line"))
            decoded << r;

    // THEN it shows the records the monitor showed live, and so does its capture in tshark
    QCOMPARE(decoded, live);
    const QString tshark = QStandardPaths::findExecutable(QStringLiteral("tshark"));
    if (!tshark.isEmpty()) {
        const QStringList packets =
            tsharkFields(tshark, pcap, QStringLiteral("pelmora.dir,pelmora.kind,frame.len"));
        QCOMPARE(packets.size(), live.size());
        for (int i = 0; i < packets.size(); ++i)
            QCOMPARE(packets.at(i),
                     QStringLiteral("%1|%2|%3")
                         .arg(live.at(i).value("dir").toString(), live.at(i).value("kind").toString())
                         .arg(QByteArray::fromHex(live.at(i).value("hex").toString().toLatin1()).size()));
    }

    // WHEN the same host talks to a unit replaying the recording
    UnitProcess replay;
    QVERIFY(replay.start(
        {QStringLiteral("--replay"), recording, QStringLiteral("--replay-speed"), QStringLiteral("0")}));
    {
        Host host(replay.devicePath());
        QVERIFY(host.isOpen());
        talk(host);
        // THEN it sent the same and got the same bytes back
        QCOMPARE(host.sent, sent);
        QCOMPARE(host.received, received);
    }
    QVERIFY(replay.process().waitForFinished(kStartMs));
    QCOMPARE(replay.process().exitCode(), 0);
}

QTEST_GUILESS_MAIN(TestLineMonitorE2e)
#include "test_line_monitor_e2e.moc"
