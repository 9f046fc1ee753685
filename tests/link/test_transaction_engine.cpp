// The transaction engine on its own, without a window: how each transaction ends against a scripted
// line, nesting, abandoning, and time-outs that never end before their milliseconds.
#include "answer_frame.h"
#include "codec.h"
#include "fake_serial_port.h"
#include "transaction.h"
#include "transaction_engine.h"

#include <QtTest>

#include <utility>

using namespace pelmora;
using namespace pelmora::test;

// Runs an engine against an in-memory port and checks the outcome that run() returns, together
// with the signals and text it leaves behind. The port's write callback plays the peer: it sees
// the request and schedules bytes, a loss or a second run on the event loop, which turns while the
// engine waits. A body with a _data partner repeats once per row with a new port and engine, so
// state carries over between runs inside a body but not between rows. Several tests divide the
// time-outs to stay short, and their elapsed-time limits follow from the divided value.
Q_DECLARE_METATYPE(pelmora::TransactionEnd)

namespace {

// Requests as hex text: 02h, the command, 03h, then a check byte, the XOR of the command and 03h.
// Here 21h ^ 03h = 22h; below, 54h ^ 03h = 57h and 58h ^ 03h = 5Bh.
const QString k21 = QStringLiteral("02210322");
const QString k54 = QStringLiteral("02540357");
const QString k58 = QStringLiteral("0258035B");

// The unit as a script: it answers the first `resendRequests` requests with 15h, then sends `answer` in
// `pieces` parts a few milliseconds apart. A repeated request counts once its last byte is written.
struct ScriptedUnit {
    // Held by reference, and the callbacks keep `this`, so the port and the unit must both live
    // through the run they serve.
    FakeSerialPort& port;
    // Empty means silence once the resend requests are used up: the request is counted and nothing
    // comes back.
    QByteArray answer;
    // Must be at least 1, since attach() divides by it.
    int pieces = 1;
    int resendRequests = 0;
    bool vanish = false;
    // Counts the first request too, so with resendRequests = 2 the third request gets the answer.
    int requests = 0;

    // Replaces the callback the port had, which is how a test swaps one peer for another between
    // runs. The request must not be empty, because its last byte is read.
    void attach(const QByteArray& request)
    {
        port.onWrite = [this, request](const QByteArray& bytes) {
            // A first request comes as one write and matches whole. A resend comes byte by byte,
            // so the single byte equal to the request's last one marks its end: for 02 58 03 5B
            // the writes 02, 58 and 03 are passed over and 5B counts. This needs a last byte that
            // does not occur earlier in the request.
            if (bytes != request && !(bytes.size() == 1 && bytes.at(0) == request.back()))
                return;
            ++requests;
            if (requests <= resendRequests) {
                // The zero timer makes the byte arrive from the event loop after the write has
                // returned, not from inside the engine's own call.
                QTimer::singleShot(0, &port, [this] { port.deliver(QByteArray(1, '\x15')); });
                return;
            }
            if (vanish) {
                // With an answer: all of it, and the line gone in the same turn.
                QTimer::singleShot(5, &port, [this] {
                    if (!answer.isEmpty())
                        port.deliver(answer);
                    port.vanish(QStringLiteral("gone"));
                });
                return;
            }
            if (answer.isEmpty())
                return;
            // Rounds up, so no more than `pieces` parts result. Ten bytes in two pieces give (10 +
            // 2 - 1) / 2 = 5, and the second part starts at the sixth byte; in ten pieces the step
            // is 1.
            const qsizetype step = std::max<qsizetype>(1, (answer.size() + pieces - 1) / pieces);
            // The delay grows by 2 ms a part, which keeps the parts in order and lets the engine
            // see an incomplete answer in between. Ten parts are spread over 18 ms.
            for (qsizetype at = 0, i = 0; at < answer.size(); at += step, ++i)
                QTimer::singleShot(static_cast<int>(2 * i), &port,
                                   [this, part = answer.mid(at, step)] { port.deliver(part); });
        };
    }
};

// A peer that streams head, then fillBytes copies of one byte, then tail, in large pieces as fast as the
// event loop takes them, without ever holding the whole stream.
class Streamer : public QObject {
public:
    // m_fill is a single block of kPiece bytes that step() delivers repeatedly, while fillBytes is
    // merely counted down; a longer stream costs no more memory here.
    Streamer(FakeSerialPort& port, QByteArray head, char fill, qsizetype fillBytes, QByteArray tail)
        : m_port(port), m_head(std::move(head)), m_fill(kPiece, fill), m_left(fillBytes),
          m_tail(std::move(tail))
    {
        // A zero interval fires once per pass of the event loop, so the engine's wait gets its
        // turn between two pieces.
        m_timer.setInterval(0);
        connect(&m_timer, &QTimer::timeout, this, &Streamer::step);
    }
    void start() { m_timer.start(); }
    // Also true before start(), so it tells the end of the stream only once the request has been
    // written.
    [[nodiscard]] bool done() const { return !m_timer.isActive(); }

private:
    static constexpr qsizetype kPiece = 64 * 1024;
    // Does one stage per call. The exchange leaves m_head empty, which moves the next call on to
    // the fill; the call after the last fill block sends the tail and stops the timer.
    void step()
    {
        if (!m_head.isEmpty()) {
            m_port.deliver(std::exchange(m_head, {}));
        } else if (m_left > 0) {
            // The last block is cut to what is left: 100 KiB would go out as 64 KiB, then 36 KiB.
            const qsizetype n = std::min(m_left, kPiece);
            m_port.deliver(n == kPiece ? m_fill : m_fill.left(n));
            m_left -= n;
        } else {
            if (!m_tail.isEmpty())
                m_port.deliver(m_tail);
            m_timer.stop();
        }
    }
    FakeSerialPort& m_port;
    QByteArray m_head;
    QByteArray m_fill;
    qsizetype m_left;
    QByteArray m_tail;
    QTimer m_timer;
};

} // namespace

// Signals are connected with the test object as receiver in the same thread, so the lambdas run
// directly, in the order of emission, and the lists they fill are complete when run() returns.
class TestTransactionEngine : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The columns up to vanish set up the request, the peer and the port; the rest is what must
    // come out. Rows that accept no answer expect an empty decoded line and status -1.
    void outcomes_data()
    {
        QTest::addColumn<QString>("request");
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<int>("pieces");
        QTest::addColumn<int>("resendRequests");
        QTest::addColumn<bool>("portOpen");
        QTest::addColumn<bool>("vanish");
        QTest::addColumn<TransactionEnd>("end");
        QTest::addColumn<QString>("exitText");
        QTest::addColumn<QString>("decoded");
        QTest::addColumn<int>("status");

        const QByteArray rom = AnswerFrame(0x58, 0x20, "V1.0");
        // mid(1) drops the leading 06h, since the text shown starts at 02h: the ten bytes 06 02 58
        // 20 56 31 2E 30 03 02 show as the last nine.
        const QString romShown = SpacedHex(BytesToHex(rom.mid(1)));
        QTest::newRow("complete") << k58 << rom << 1 << 0 << true << false << TransactionEnd::Complete
                                  << romShown << QStringLiteral("ROM Version: V1.0") << 0x20;
        QTest::newRow("complete, one byte at a time")
            << k58 << rom << int(rom.size()) << 0 << true << false << TransactionEnd::Complete << romShown
            << QStringLiteral("ROM Version: V1.0") << 0x20;
        QTest::newRow("complete in two parts, split inside the status")
            << k58 << rom << 2 << 0 << true << false << TransactionEnd::Complete << romShown
            << QStringLiteral("ROM Version: V1.0") << 0x20;
        QTest::newRow("complete after two resends")
            << k58 << rom << 1 << 2 << true << false << TransactionEnd::Complete << romShown
            << QStringLiteral("ROM Version: V1.0") << 0x20;
        // The frame carries no data, so the decoded line comes from the status alone. Its check
        // byte is 40h ^ 51h ^ 03h = 12h.
        QTest::newRow("status without a label")
            << QStringLiteral("02400343") << AnswerFrame(0x40, 0x51) << 1 << 0 << true << false
            << TransactionEnd::Complete << QStringLiteral("02 40 51 03 12 ")
            << QStringLiteral("51h: Expansion buffer overflow error") << 0x51;
        // The first byte decides: 10h ends the transaction although 06h 02h, the start of a proper
        // answer, comes in the same delivery.
        QTest::newRow("reject, whatever follows")
            << k21 << QByteArray("\x10\x06\x02", 3) << 1 << 0 << true << false << TransactionEnd::Rejected
            << QString(kRejectText) << QString() << -1;
        // The text takes in what arrived along with the odd byte, hence 0702, written without
        // blanks.
        QTest::newRow("unexpected byte")
            << k21 << QByteArray("\x07\x02", 2) << 1 << 0 << true << false << TransactionEnd::Unexpected
            << QString(kUnknownControlText) + QStringLiteral("0702") << QString() << -1;
        // A well-formed frame, but with 22h where the request asked for 21h; it is not accepted,
        // and the wait runs to its end.
        QTest::newRow("another command's answer times out")
            << k21 << AnswerFrame(0x22, 0x20) << 1 << 0 << true << false << TransactionEnd::TimeUp
            << QString(kTimeUpText) << QString() << -1;
        // The right check byte would be 21h ^ 20h ^ 41h ^ 03h = 43h; the frame carries 44h.
        QTest::newRow("wrong BCC times out")
            << k21 << QByteArray("\x06\x02\x21\x20\x41\x03\x44", 7) << 1 << 0 << true << false
            << TransactionEnd::TimeUp << QString(kTimeUpText) << QString() << -1;
        QTest::newRow("silence") << k21 << QByteArray() << 1 << 0 << true << false << TransactionEnd::TimeUp
                                 << QString(kTimeUpText) << QString() << -1;
        // The time-up text goes in front of what the response text already held, here the resend
        // notice.
        QTest::newRow("resend, then silence")
            << k21 << QByteArray() << 1 << 1 << true << false << TransactionEnd::TimeUp
            << QString(kTimeUpText) + QString(kResendText) << QString() << -1;
        QTest::newRow("lost port") << k21 << QByteArray() << 1 << 0 << true << true
                                   << TransactionEnd::PortLost << QStringLiteral("Port lost (gone).")
                                   << QString() << -1;
        // A complete answer must win over a loss that comes right behind it, so the engine cannot
        // let the lost line decide before it has looked at the bytes received.
        QTest::newRow("whole answer, then the port lost at once")
            << k58 << rom << 1 << 0 << true << true << TransactionEnd::Complete << romShown
            << QStringLiteral("ROM Version: V1.0") << 0x20;
        // The five bytes 06 02 58 20 56 hold neither 03h nor a check byte, so here the loss
        // decides.
        QTest::newRow("part of an answer, then the port lost at once")
            << k58 << rom.left(5) << 1 << 0 << true << true << TransactionEnd::PortLost
            << QStringLiteral("Port lost (gone).") << QString() << -1;
        // The device name is the one the fake port starts with, as outcomes() sets none.
        QTest::newRow("closed port") << k21 << QByteArray() << 1 << 0 << false << false
                                     << TransactionEnd::PortClosed
                                     << QStringLiteral("Port /dev/ttyS0 is closed.") << QString() << -1;
    }
    void outcomes()
    {
        QFETCH(QString, request);
        QFETCH(QByteArray, answer);
        QFETCH(int, pieces);
        QFETCH(int, resendRequests);
        QFETCH(bool, portOpen);
        QFETCH(bool, vanish);
        QFETCH(TransactionEnd, end);
        QFETCH(QString, exitText);
        QFETCH(QString, decoded);
        QFETCH(int, status);

        FakeSerialPort port;
        if (portOpen)
            port.open();
        TransactionEngine engine(port);
        // 20000 ms become 200 ms, still far more than the 18 ms over which the single-byte parts
        // are spread.
        engine.setTimeDivisor(100);
        ScriptedUnit unit{port, answer, pieces, resendRequests, vanish};
        const QByteArray requestBytes = HexToBytes(request);
        unit.attach(requestBytes);
        QList<TransactionOutcome> told;
        connect(&engine, &TransactionEngine::ended, this,
                [&](const TransactionOutcome& o) { told.append(o); });

        const TransactionOutcome o = engine.run(request, 20000);

        QCOMPARE(o.end, end);
        QCOMPARE(o.exitText, exitText);
        // The engine keeps the text after the run, and it must agree with the copy in the outcome.
        QCOMPARE(engine.responseText(), exitText);
        QCOMPARE(o.decoded, decoded);
        QCOMPARE(o.status(), status);
        QCOMPARE(o.resends, resendRequests);
        QCOMPARE(o.request, request);
        QCOMPARE(o.depth, 1);
        QVERIFY(!o.nested());
        QVERIFY(!engine.running());
        // One signal for one run, even where the port was closed from the start and nothing was
        // sent.
        QCOMPARE(told.size(), 1);
        QCOMPARE(told.first().end, end);
        if (end == TransactionEnd::Complete) {
            QCOMPARE(o.received, answer);
            // Takes off four bytes in front (06h, 02h, command, status) and two behind (03h, check
            // byte): 10 - 6 = 4 leaves "V1.0", and a six-byte frame leaves nothing.
            QCOMPARE(o.answerData(), answer.mid(4, answer.size() - 6));
        }
        // A closed port must not see a single write, so the counts below do not apply.
        if (!portOpen) {
            QVERIFY(port.writes.isEmpty());
            return;
        }
        // One write of the whole request, then each resend byte by byte.
        QCOMPARE(port.writes.size(), 1 + resendRequests * int(requestBytes.size()));
        // With two resends of a four-byte request, 1 + 2 * 4 = 9 writes carry 3 * 4 = 12 bytes.
        QCOMPARE(port.written, requestBytes.repeated(1 + resendRequests));
        // The divided time-out plus 150 ms of slack for a busy machine: 350 ms, for the rows that
        // time out as well.
        QVERIFY(o.durationMs < 20000 / 100 + 150);
    }

    // GIVEN a peer that sends far more than an answer after ACK
    // WHEN a transaction waits for it
    // THEN it ends at once with its defined text, keeps no more than the limit, drops what follows, and
    // the next transaction works.
    void hostileAnswers_data()
    {
        QTest::addColumn<QString>("request");
        QTest::addColumn<QByteArray>("head");
        QTest::addColumn<char>("fill");
        QTest::addColumn<qsizetype>("fillBytes");
        QTest::addColumn<bool>("closeFrame"); // ETX and the right BCC after the fill
        QTest::addColumn<TransactionEnd>("end");
        const QString k52 = QStringLiteral("02520351");
        QTest::newRow("endless answer after ACK STX")
            << k52 << QByteArray("\x06\x02\x52\x20", 4) << 'A' << 8 * kMaxAnswerBytes << false
            << TransactionEnd::TooLong;
        // The fill byte is itself 03h, so every one of them could be taken for the end of a frame.
        QTest::newRow("stream of 03h after ACK STX")
            << k52 << QByteArray("\x06\x02", 2) << '\x03' << 4 * kMaxAnswerBytes << false
            << TransactionEnd::TooLong;
        // Well formed to the last byte, so its length alone must end it.
        QTest::newRow("64 MiB valid frame") << k58 << QByteArray("\x06\x02\x58\x20", 4) << 'V'
                                            << 64 * kMaxAnswerBytes << true << TransactionEnd::TooLong;
        // The largest answer accepted: 4 bytes of head, kMaxAnswerBytes - 6 of fill and 2 of tail
        // make exactly kMaxAnswerBytes.
        QTest::newRow("valid frame just within the limit")
            << k58 << QByteArray("\x06\x02\x58\x20", 4) << 'V' << kMaxAnswerBytes - 6 << true
            << TransactionEnd::Complete;
    }
    void hostileAnswers()
    {
        QFETCH(QString, request);
        QFETCH(QByteArray, head);
        QFETCH(char, fill);
        QFETCH(qsizetype, fillBytes);
        QFETCH(bool, closeFrame);
        QFETCH(TransactionEnd, end);
        FakeSerialPort port;
        port.open();
        TransactionEngine engine(port);
        // 60000 ms become 6000 ms, room enough for the streams to reach the limit before a time-up
        // could hide the result.
        engine.setTimeDivisor(10);
        QByteArray tail;
        if (closeFrame) {
            // The block check runs from the command through ETX.
            char bcc = 0;
            // Starts at index 2 to leave out 06h and 02h, which the check does not cover.
            for (qsizetype i = 2; i < head.size(); ++i)
                bcc = char(bcc ^ head.at(i));
            // Equal bytes cancel in pairs under XOR, so the fill counts just when its number is
            // odd. For the head 58h 20h an even fill gives 58h ^ 20h ^ 03h = 7Bh, an odd fill of
            // 'V' (56h) gives 2Dh.
            if (fillBytes % 2)
                bcc = char(bcc ^ fill);
            bcc = char(bcc ^ '\x03');
            tail = QByteArray(1, '\x03') + QByteArray(1, bcc);
        }
        Streamer peer(port, head, fill, fillBytes, tail);
        // The stream starts with the request, so its first bytes reach an engine that is already
        // waiting.
        port.onWrite = [&](const QByteArray&) { peer.start(); };

        const TransactionOutcome o = engine.run(request, 60000);
        QCOMPARE(o.end, end);
        QVERIFY(!engine.running());
        // One byte above the limit is allowed, the byte that shows the answer to be too long.
        QVERIFY(o.received.size() <= kMaxAnswerBytes + 1);
        // Ending before the divided time-out shows that the length ended the transaction, not the
        // clock.
        QVERIFY2(o.durationMs < 60000 / 10, qPrintable(QString::number(o.durationMs)));
        if (end == TransactionEnd::Complete) {
            QCOMPARE(o.received.size(), head.size() + fillBytes + tail.size());
            QVERIFY(o.exitText.startsWith(QStringLiteral("02 58 20 56 56 ")));
            // sizeof counts the closing NUL, hence the - 1: 13 characters of label, then one for
            // each fill byte.
            QCOMPARE(o.decoded.size(), qsizetype(sizeof "ROM Version: ") - 1 + fillBytes);
        } else {
            QCOMPARE(o.exitText, QString(kAnswerTooLongText));
            // The rest of the stream is read and dropped.
            QTRY_VERIFY_WITH_TIMEOUT(peer.done(), 20000);
            // Checked after the stream has run out: bytes that came while no transaction was
            // waiting must not have been added to the buffer.
            QVERIFY(engine.received().size() <= kMaxAnswerBytes + 1);
        }
        // Keeps the line silent for longer than kQuietMs, so the next request does not follow
        // straight on the stream's last bytes.
        QTest::qWait(TransactionEngine::kQuietMs + 20);
        ScriptedUnit unit{port, AnswerFrame(0x58, 0x20, "V1.0")};
        // Takes the write callback away from the streamer, which would otherwise send again at the
        // next request.
        unit.attach(HexToBytes(k58));
        const TransactionOutcome next = engine.run(k58, 5000);
        QCOMPARE(next.end, TransactionEnd::Complete);
        QCOMPARE(next.decoded, QStringLiteral("ROM Version: V1.0"));
    }

    // Fixes the order listeners depend on: the response text is emptied before the request is
    // shown, the decoded line comes before the answer's hex text, and ended comes last. The
    // decoded signal carries a leading line break that the outcome's decoded text does not have.
    void signalsTellEachStepInOrder()
    {
        FakeSerialPort port;
        port.open();
        TransactionEngine engine(port);
        ScriptedUnit unit{port, AnswerFrame(0x58, 0x20, "V1.0")};
        unit.attach(HexToBytes(k58));
        QStringList steps;
        connect(&engine, &TransactionEngine::begun, this,
                [&](int depth) { steps << QStringLiteral("begun %1").arg(depth); });
        connect(&engine, &TransactionEngine::requestShown, this,
                [&](const QString& r) { steps << QStringLiteral("shown ") + r; });
        connect(&engine, &TransactionEngine::responseChanged, this,
                [&](const QString& t) { steps << QStringLiteral("response ") + t; });
        connect(&engine, &TransactionEngine::answerDecoded, this,
                [&](const QString& line) { steps << QStringLiteral("decoded ") + line; });
        connect(&engine, &TransactionEngine::ended, this, [&](const TransactionOutcome& o) {
            steps << QStringLiteral("ended ") + TransactionEndName(o.end);
        });
        (void)engine.run(k58, 5000);
        QCOMPARE(steps, QStringList({QStringLiteral("begun 1"), QStringLiteral("response "),
                                     QStringLiteral("shown 0258035B"), QStringLiteral("response "),
                                     QStringLiteral("decoded \r\nROM Version: V1.0"),
                                     QStringLiteral("response 02 58 20 56 31 2E 30 03 02 "),
                                     QStringLiteral("ended complete")}));
    }

    // GIVEN a 21h read waiting with a long time-out
    // WHEN a 54h transaction runs inside its wait and ends in each of its ways
    // THEN the outer one applies its own tests to what the inner one left in the shared state.
    void nesting_data()
    {
        QTest::addColumn<QByteArray>("innerAnswer");
        QTest::addColumn<TransactionEnd>("innerEnd");
        QTest::addColumn<TransactionEnd>("outerEnd");
        QTest::addColumn<QString>("outerExit");
        // The outer 21h read finds a 54h answer in the shared buffer, which does not fit its
        // command, so it ends as a time-up and puts that text before the answer left on show.
        QTest::newRow("inner complete")
            << AnswerFrame(0x54, 0x20) << TransactionEnd::Complete << TransactionEnd::TimeUp
            << QStringLiteral("Time up! 02 54 20 03 77 ");
        QTest::newRow("inner reject") << QByteArray(1, '\x10') << TransactionEnd::Rejected
                                      << TransactionEnd::Rejected << QString(kRejectText);
        QTest::newRow("inner unexpected byte")
            << QByteArray(1, '\x07') << TransactionEnd::Unexpected << TransactionEnd::Unexpected
            << QString(kUnknownControlText) + QStringLiteral("07");
        // Both levels add their text to the same response, so it stands there twice.
        QTest::newRow("inner time-up") << QByteArray() << TransactionEnd::TimeUp << TransactionEnd::TimeUp
                                       << QString(kTimeUpText) + QString(kTimeUpText);
    }
    void nesting()
    {
        QFETCH(QByteArray, innerAnswer);
        QFETCH(TransactionEnd, innerEnd);
        QFETCH(TransactionEnd, outerEnd);
        QFETCH(QString, outerExit);
        FakeSerialPort port;
        port.open();
        TransactionEngine engine(port);
        engine.setTimeDivisor(100);
        TransactionOutcome inner;
        // Looks at the second byte of a write, the command, so it suits whole requests; a resend's
        // single-byte writes would be out of range.
        port.onWrite = [&](const QByteArray& bytes) {
            // run() is called from a timer that fires inside the outer run's wait, so the inner
            // one sits on top of it on the stack and has returned, with `inner` filled, before the
            // outer can go on.
            if (bytes.at(1) == '\x21')
                QTimer::singleShot(5, &port, [&] { inner = engine.run(k54, 5000); });
            if (bytes.at(1) == '\x54' && !innerAnswer.isEmpty())
                QTimer::singleShot(0, &port, [&] { port.deliver(innerAnswer); });
        };
        QElapsedTimer clock;
        clock.start();
        const TransactionOutcome outer = engine.run(k21, 60000); // 600 ms here; the inner 54h has 50 ms
        QCOMPARE(inner.end, innerEnd);
        QCOMPARE(inner.depth, 2);
        QVERIFY(inner.nested());
        QCOMPARE(outer.end, outerEnd);
        QCOMPARE(outer.depth, 1);
        QCOMPARE(outer.exitText, outerExit);
        QVERIFY(outer.decoded.isEmpty()); // the inner answer is the inner one's
        QVERIFY(clock.elapsed() < 500);   // ended on the state the inner one left, not on its own time-out
        QVERIFY(!engine.running());
    }

    // GIVEN a read waiting for a card
    // WHEN its port closes under it: the operator chose another port, or a service closed the line and
    //      reports the loss a moment later
    // THEN the read ends at once, as closed or as lost, and does not wait out its time-out.
    void portClosedWhileWaiting_data()
    {
        QTest::addColumn<bool>("lossReportedAfter");
        QTest::addColumn<TransactionEnd>("end");
        QTest::addColumn<QString>("exitText");
        // The expected text has the new name, so the engine must read the port's name after the
        // switch, not remember the one it began with.
        QTest::newRow("closed by another port chosen")
            << false << TransactionEnd::PortClosed << QStringLiteral("Port /dev/ttyS1 is closed.");
        // The port is already closed when the loss arrives in a later turn of the event loop; the
        // engine must leave room for that report before it settles for PortClosed.
        QTest::newRow("closed, the loss reported queued")
            << true << TransactionEnd::PortLost << QStringLiteral("Port lost (gone).");
    }
    void portClosedWhileWaiting()
    {
        QFETCH(bool, lossReportedAfter);
        QFETCH(TransactionEnd, end);
        QFETCH(QString, exitText);
        FakeSerialPort port;
        port.setPortName(QStringLiteral("/dev/ttyS0"));
        port.open();
        TransactionEngine engine(port);
        port.onWrite = [&](const QByteArray&) {
            QTimer::singleShot(20, &port, [&] {
                port.close();
                // Closing and renaming happen in one turn, so the engine cannot look at the port
                // between them; the queued call puts the loss into a later turn.
                if (lossReportedAfter)
                    QMetaObject::invokeMethod(
                        &port, [&] { port.vanish(QStringLiteral("gone")); }, Qt::QueuedConnection);
                else
                    port.setPortName(QStringLiteral("/dev/ttyS1"));
            });
        };
        QElapsedTimer clock;
        clock.start();
        const TransactionOutcome o = engine.run(k21, 20000);
        QCOMPARE(o.end, end);
        QCOMPARE(o.exitText, exitText);
        // No time divisor is set, so waiting out the time-out would take the full 20 s.
        QVERIFY2(clock.elapsed() < 2000, qPrintable(QString::number(clock.elapsed())));
        QVERIFY(!engine.running());
    }

    // The outer 21h wait holds a 54h run, and abandon() is called 5 ms after the inner request is
    // written. One call must end both levels, yet leave nothing behind that would end a later run.
    void abandonEndsEveryWaitingTransaction()
    {
        FakeSerialPort port;
        port.open();
        TransactionEngine engine(port);
        TransactionOutcome inner;
        port.onWrite = [&](const QByteArray& bytes) {
            if (bytes.at(1) == '\x21')
                QTimer::singleShot(5, &port, [&] { inner = engine.run(k54, 5000); });
            if (bytes.at(1) == '\x54')
                QTimer::singleShot(5, &port, [&] { engine.abandon(); });
        };
        QElapsedTimer clock;
        clock.start();
        const TransactionOutcome outer = engine.run(k21, 20000);
        QVERIFY(clock.elapsed() < 1000);
        QCOMPARE(inner.end, TransactionEnd::Abandoned);
        QCOMPARE(outer.end, TransactionEnd::Abandoned);
        // The next one waits again.
        ScriptedUnit unit{port, AnswerFrame(0x58, 0x20)};
        // The new callback also removes the one that would look for 21h and 54h requests.
        unit.attach(HexToBytes(k58));
        QCOMPARE(engine.run(k58, 5000).end, TransactionEnd::Complete);
    }

    // A time-up never comes before the stated milliseconds, and comes within a poll or so after them.
    void timeUpLastsAtLeastItsMilliseconds()
    {
        FakeSerialPort port;
        port.open();
        TransactionEngine engine(port);
        engine.setTimeDivisor(50);
        // 300 ms here, so a run must take at least 300 and less than 450 ms.
        const int scaledMs = 15000 / 50;
        for (int run = 0; run < 5; ++run) {
            QElapsedTimer clock;
            // Started before run(), so the time measured includes the whole wait; a figure below
            // 300 ms can come only from an early end.
            clock.start();
            const TransactionOutcome o = engine.run(k21, 15000);
            const qint64 took = clock.elapsed();
            QCOMPARE(o.end, TransactionEnd::TimeUp);
            QVERIFY2(took >= scaledMs, qPrintable(QStringLiteral("ended after %1 ms").arg(took)));
            QVERIFY2(took < scaledMs + 150, qPrintable(QStringLiteral("ended after %1 ms").arg(took)));
        }
    }

    // An answer that arrives at 95 % of the time-out is taken, every time.
    void answerAtNinetyFivePercentCompletes()
    {
        FakeSerialPort port;
        port.open();
        TransactionEngine engine(port);
        engine.setTimeDivisor(50);
        const int scaledMs = 20000 / 50;
        // 20000 / 50 = 400 ms, and 95 % of that is 380 ms, which leaves the engine 20 ms to take
        // the answer.
        const int answerAtMs = scaledMs * 95 / 100;
        const QByteArray answer = AnswerFrame(0x21, 0x20, "A");
        int informative = 0;
        // Tries up to twelve runs to get eight that count, since late ones are skipped below.
        for (int run = 0; run < 12 && informative < 8; ++run) {
            // Measured from before the time-out starts, so never shorter than the engine's own wait.
            QElapsedTimer sinceShown;
            const auto shown =
                connect(&engine, &TransactionEngine::requestShown, this, [&] { sinceShown.start(); });
            // Stays -1 if the run ends before the answer is sent.
            qint64 deliveredAt = -1;
            port.onWrite = [&](const QByteArray&) {
                // A coarse Qt timer may be off by about 5 %, here 19 ms, nearly the whole margin;
                // the precise type keeps the delivery close to 380 ms.
                QTimer::singleShot(answerAtMs, Qt::PreciseTimer, &port, [&] {
                    deliveredAt = sinceShown.elapsed();
                    port.deliver(answer);
                });
            };
            const TransactionOutcome o = engine.run(k21, 20000);
            // The lambda refers to this pass's own clock, so it must be disconnected before that
            // clock goes out of scope.
            disconnect(shown);
            // A test timer that itself came too late (a loaded machine) says nothing about the engine.
            if (deliveredAt < 0 || deliveredAt >= scaledMs)
                continue;
            ++informative;
            QVERIFY2(o.end == TransactionEnd::Complete,
                     qPrintable(QStringLiteral("run %1: answer at %2 of %3 ms ended as %4")
                                    .arg(run)
                                    .arg(deliveredAt)
                                    .arg(scaledMs)
                                    .arg(QLatin1String(TransactionEndName(o.end)))));
        }
        // Without this floor the test could pass on a slow machine with no run that says anything.
        QVERIFY(informative >= 4);
    }
};

// Makes an application object without a GUI: the timers and the engine's wait need an event loop,
// but no display.
QTEST_GUILESS_MAIN(TestTransactionEngine)
#include "test_transaction_engine.moc"
