// The replay corpus: every recorded session in tests/replay/ (*.jsonl, with the lines pelmora-cli
// printed for it in *.expected) played back by pelmora-unit --replay, once to pelmora-cli and once to the
// console's engine through the real serial port. Each must print the expected lines, and its own
// recording of the replay must hold the same bytes in both directions as the original: what was
// recorded comes back byte for byte. A session recorded on real hardware joins by copying its files here.
#include "codec.h"
#include "frm_pelmora.h"
#include "qt_serial_port.h"
#include "scripted_dialogs.h"
#include "session_file.h"
#include "session_recording.h"
#include "transaction_engine.h"
#include "unit_process.h"

#include <QAction>
#include <QDir>
#include <QJsonDocument>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

using namespace pelmora;
using namespace pelmora::test;

namespace {

// Long enough for any replayed answer (they come at once), short for the transactions that time out.
constexpr int kTimeoutMs = 1000;
constexpr int kProcessWaitMs = 30000;

struct Streams {
    QByteArray toUnit;
    QByteArray fromUnit;
};

Streams streamsOf(const SessionContents& contents)
{
    Streams s;
    for (const RecordedSession& session : contents.sessions)
        for (const LineChunk& chunk : session.chunks)
            (chunk.direction == LineDirection::ToUnit ? s.toUnit : s.fromUnit) += chunk.bytes;
    return s;
}

std::vector<QJsonObject> transactionsOf(const SessionContents& contents)
{
    std::vector<QJsonObject> all;
    for (const RecordedSession& session : contents.sessions)
        all.insert(all.end(), session.transactions.begin(), session.transactions.end());
    return all;
}

SessionContents readSession(const QString& path)
{
    SessionContents contents;
    QString error;
    if (!ReadSessionFile(path, &contents, &error))
        qWarning("cannot read %s: %s", qPrintable(path), qPrintable(error));
    return contents;
}

// NAME.expected, or without one (a session just copied in) the lines its transactions printed.
QStringList expectedLines(const QString& sessionPath)
{
    QFile file(sessionPath.chopped(int(qstrlen(".jsonl"))) + QStringLiteral(".expected"));
    if (!file.open(QIODevice::ReadOnly)) {
        QStringList lines;
        for (const QJsonObject& t : transactionsOf(readSession(sessionPath)))
            lines << TranscriptLine(t);
        return lines;
    }
    QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    if (!lines.isEmpty() && lines.constLast().isEmpty())
        lines.removeLast();
    return lines;
}

bool anyNested(const std::vector<QJsonObject>& transactions)
{
    return std::any_of(transactions.begin(), transactions.end(),
                       [](const QJsonObject& t) { return t.value(QStringLiteral("nested")).toBool(); });
}

// pelmora-cli run on the unit: each request as a raw command; its output lines and exit status.
QStringList runCli(const QString& device, const std::vector<QJsonObject>& transactions,
                   const QStringList& extraOptions = {}, int timeoutMs = kTimeoutMs)
{
    QByteArray script;
    for (const QJsonObject& t : transactions) {
        const QString request = t.value(QStringLiteral("request")).toString();
        const QString data = request.mid(4, request.size() - 8);
        script += QStringLiteral("raw %1").arg(request.mid(2, 2)).toLatin1();
        if (!data.isEmpty())
            script += QStringLiteral(" --hex %1").arg(data).toLatin1();
        script += '\n';
    }
    QProcess cli;
    cli.start(QStringLiteral(PELMORA_CLI_PATH),
              QStringList{QStringLiteral("--port"), device, QStringLiteral("--keep-going"),
                          QStringLiteral("--yes"), QStringLiteral("--timeout"), QString::number(timeoutMs)} +
                  extraOptions + QStringList{QStringLiteral("run"), QStringLiteral("-")});
    cli.write(script);
    cli.closeWriteChannel();
    if (!cli.waitForFinished(kProcessWaitMs))
        return {QStringLiteral("(pelmora-cli did not end)")};
    QStringList lines = QString::fromUtf8(cli.readAllStandardOutput()).split(QLatin1Char('\n'));
    if (!lines.isEmpty() && lines.constLast().isEmpty())
        lines.removeLast();
    if (const QByteArray errors = cli.readAllStandardError(); !errors.isEmpty())
        qInfo("pelmora-cli: %s", errors.constData());
    return lines;
}

// Waits for the replaying unit's own end; its exit code, -1 when it did not end.
int unitEnd(UnitProcess& unit)
{
    if (!unit.process().waitForFinished(kProcessWaitMs))
        return -1;
    return unit.process().exitStatus() == QProcess::NormalExit ? unit.process().exitCode() : -1;
}

} // namespace

class TestReplayCorpus : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QVERIFY(m_tmp.isValid()); }

    void cliReplays_data() { corpusRows(); }
    void cliReplays();
    void consoleReplays_data() { corpusRows(); }
    void consoleReplays();
    void changedRequestIsToldAndNotAnswered();
    void cutFileReplaysUpToTheCut();
    void fileWithoutRecordsIsRefused();
    void recordedPausesAreScaled_data();
    void recordedPausesAreScaled();
    void decodeShowsTheSessionAgain();
    void decodePairsEveryAnswer_data() { corpusRows(); }
    void decodePairsEveryAnswer();
    void unwritableRecordingSendsNothing();

private:
    void corpusRows();
    QTemporaryDir m_tmp;
};

void TestReplayCorpus::corpusRows()
{
    QTest::addColumn<QString>("path");
    const QDir dir(QStringLiteral(PELMORA_REPLAY_DIR));
    const QStringList files = dir.entryList({QStringLiteral("*.jsonl")}, QDir::Files, QDir::Name);
    QVERIFY2(!files.isEmpty(), "the corpus is empty");
    for (const QString& name : files)
        QTest::newRow(qPrintable(name)) << dir.filePath(name);
}

void TestReplayCorpus::cliReplays()
{
    QFETCH(QString, path);
    const SessionContents original = readSession(path);
    const std::vector<QJsonObject> transactions = transactionsOf(original);
    if (anyNested(transactions))
        QSKIP("a nested transaction runs only in the window");
    QStringList expected = expectedLines(path);
    QStringList recorded;
    for (const QJsonObject& t : transactions)
        recorded << TranscriptLine(t);
    QCOMPARE(recorded, expected); // the session and its expected lines belong together

    UnitProcess unit;
    QVERIFY(unit.start(
        {QStringLiteral("--replay"), path, QStringLiteral("--replay-speed"), QStringLiteral("0")}));
    const QString again = m_tmp.filePath(QFileInfo(path).fileName() + QStringLiteral(".cli"));
    QFile::remove(again);
    QCOMPARE(runCli(unit.devicePath(), transactions, {QStringLiteral("--record"), again}), expected);
    QCOMPARE(unitEnd(unit), 0);
    QVERIFY2(unit.output().contains(QLatin1String("The whole recording was replayed.")),
             qPrintable(unit.output()));

    const Streams before = streamsOf(original);
    const Streams after = streamsOf(readSession(again));
    QCOMPARE(BytesToHex(after.fromUnit), BytesToHex(before.fromUnit));
    QCOMPARE(BytesToHex(after.toUnit), BytesToHex(before.toUnit));
}

void TestReplayCorpus::consoleReplays()
{
    QFETCH(QString, path);
    const SessionContents original = readSession(path);
    UnitProcess unit;
    QVERIFY(unit.start(
        {QStringLiteral("--replay"), path, QStringLiteral("--replay-speed"), QStringLiteral("0")}));

    QStringList lines;
    const QString again = m_tmp.filePath(QFileInfo(path).fileName() + QStringLiteral(".console"));
    QFile::remove(again);
    {
        QtSerialPortService port;
        ScriptedDialogs dialogs;
        StartOptions options;
        options.port1Device = unit.devicePath();
        options.endProgram = [] {};
        FrmPelmora window(port, dialogs, options);
        QVERIFY(port.isOpen());
        connect(&window.engine(), &TransactionEngine::ended, this,
                [&lines](const TransactionOutcome& o) { lines << TranscriptLine(TransactionJson(o)); });
        auto* recording = window.findChild<SessionRecordingItem*>(QStringLiteral("SessionRecording"));
        QVERIFY(recording);
        recording->setPathChooser([&again] { return again; });
        recording->action()->trigger();
        QVERIFY(recording->action()->isChecked());

        // A nested transaction ran while the next outer one waited: it is sent once that one's request is
        // out.
        std::vector<QString> inner;
        for (const QJsonObject& t : transactionsOf(original)) {
            const QString request = t.value(QStringLiteral("request")).toString();
            if (t.value(QStringLiteral("nested")).toBool()) {
                inner.push_back(request);
                continue;
            }
            QMetaObject::Connection once;
            if (!inner.empty()) {
                once = connect(&window.engine(), &TransactionEngine::requestShown, this,
                               [&window, &inner, &once] {
                                   disconnect(once);
                                   QTimer::singleShot(50, &window, [&window, inner] {
                                       for (const QString& r : inner)
                                           window.SendCommand(r, kTimeoutMs);
                                   });
                               });
            }
            window.SendCommand(request, kTimeoutMs);
            inner.clear();
        }
        recording->action()->trigger();
    }
    QCOMPARE(lines, expectedLines(path));
    QCOMPARE(unitEnd(unit), 0);
    const Streams before = streamsOf(original);
    const Streams after = streamsOf(readSession(again));
    QCOMPARE(BytesToHex(after.fromUnit), BytesToHex(before.fromUnit));
    QCOMPARE(BytesToHex(after.toUnit), BytesToHex(before.toUnit));
}

void TestReplayCorpus::changedRequestIsToldAndNotAnswered()
{
    // GIVEN the recording of 58h, 59h, 21h, 5Fh, WHEN the host sends 59h first
    const QString path = QStringLiteral(PELMORA_REPLAY_DIR "/reject-every.jsonl");
    UnitProcess unit;
    QVERIFY(unit.start(
        {QStringLiteral("--replay"), path, QStringLiteral("--replay-speed"), QStringLiteral("0")}));
    QJsonObject changed;
    changed.insert(QStringLiteral("request"), FramePacket(QStringLiteral("59"), {}));
    std::vector<QJsonObject> requests{changed};
    const std::vector<QJsonObject> recorded = transactionsOf(readSession(path));
    requests.insert(requests.end(), recorded.begin(), recorded.end());
    // THEN it gets no answer, the recorded ones after it do, and the unit tells both packets
    QCOMPARE(runCli(unit.devicePath(), requests, {}, 300),
             QStringList{QStringLiteral("Time up!")} + expectedLines(path));
    QCOMPARE(unitEnd(unit), 1);
    const QString out = unit.output();
    QVERIFY2(out.contains(QLatin1String(
                 "Not answered: the host sent 02 59 03 5A where the recording has 02 58 03 5B.")),
             qPrintable(out));
    QVERIFY2(out.contains(QLatin1String("Replayed 4 of 4 answers")), qPrintable(out));
    QVERIFY2(out.contains(QLatin1String("1 requests differed")), qPrintable(out));
    // All of it was played, and the end says why it still failed.
    QVERIFY2(out.contains(QLatin1String(
                 "The whole recording was replayed, but the host sent a request that differed.")),
             qPrintable(out));
}

void TestReplayCorpus::cutFileReplaysUpToTheCut()
{
    // GIVEN a recording of four transactions cut by a crash in the middle of the third one's answer
    const QString path = QStringLiteral(PELMORA_REPLAY_DIR "/delay.jsonl");
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray whole = file.readAll();
    const QByteArray thirdAnswer = "\"dir\":\"from-unit\",\"hex\":\"060221";
    const qsizetype at = whole.indexOf(thirdAnswer);
    QVERIFY(at > 0);
    const QString cut = m_tmp.filePath(QStringLiteral("cut.jsonl"));
    QFile out(cut);
    QVERIFY(out.open(QIODevice::WriteOnly));
    out.write(whole.left(at + thirdAnswer.size()));
    out.close();

    UnitProcess unit;
    QVERIFY(
        unit.start({QStringLiteral("--replay"), cut, QStringLiteral("--replay-speed"), QStringLiteral("0")}));
    const QStringList expected = expectedLines(path);
    // THEN the first two are answered as recorded, the third and fourth not
    QCOMPARE(runCli(unit.devicePath(), transactionsOf(readSession(path)), {}, 300),
             (QStringList{expected.at(0), expected.at(1), QStringLiteral("Time up!"),
                          QStringLiteral("Time up!")}));
    QCOMPARE(unitEnd(unit), 1);
    const QString said = unit.output();
    QVERIFY2(said.contains(QLatin1String("The last line of the recording was cut")), qPrintable(said));
    QVERIFY2(said.contains(QLatin1String("Replayed 2 of 2 answers")), qPrintable(said));
    QVERIFY2(said.contains(QLatin1String("came after the end of the recording")), qPrintable(said));
}

void TestReplayCorpus::fileWithoutRecordsIsRefused()
{
    // GIVEN a file that holds no record at all, such as the unit's own traffic log
    const QString path = m_tmp.filePath(QStringLiteral("traffic.log"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("<- 58h\n-> 06 02 58 20 56 31 03 2F\n");
    file.close();
    // WHEN it is given to replay, THEN the unit refuses it as a file it cannot read, and opens no line
    QProcess unit;
    unit.start(QStringLiteral(PELMORA_UNIT_PATH), {QStringLiteral("--replay"), path});
    QVERIFY(unit.waitForFinished(kProcessWaitMs));
    QCOMPARE(unit.exitCode(), 2);
    QCOMPARE(unit.readAllStandardOutput(), QByteArray());
    QVERIFY(unit.readAllStandardError().contains("holds no recorded session"));
}

void TestReplayCorpus::recordedPausesAreScaled_data()
{
    QTest::addColumn<QString>("speed");
    QTest::addColumn<int>("atLeastMs");
    // The unit answered 40 ms late when it was recorded.
    QTest::newRow("as recorded") << QStringLiteral("1") << 35;
    QTest::newRow("twice as long") << QStringLiteral("2") << 75;
}

void TestReplayCorpus::recordedPausesAreScaled()
{
    QFETCH(QString, speed);
    QFETCH(int, atLeastMs);
    const QString path = QStringLiteral(PELMORA_REPLAY_DIR "/delay.jsonl");
    UnitProcess unit;
    QVERIFY(unit.start({QStringLiteral("--replay"), path, QStringLiteral("--replay-speed"), speed}));
    const QString again = m_tmp.filePath(QStringLiteral("paced-%1.jsonl").arg(speed));
    QFile::remove(again);
    QCOMPARE(
        runCli(unit.devicePath(), transactionsOf(readSession(path)), {QStringLiteral("--record"), again}),
        expectedLines(path));
    QCOMPARE(unitEnd(unit), 0);
    for (const QJsonObject& t : transactionsOf(readSession(again)))
        QVERIFY2(t.value(QStringLiteral("durationMs")).toInt() >= atLeastMs,
                 qPrintable(QString::fromUtf8(JsonLine(t))));
}

namespace {

// pelmora-cli decode FILE with these options: its standard output.
QByteArray decoded(const QString& path, const QStringList& options)
{
    QProcess cli;
    cli.start(QStringLiteral(PELMORA_CLI_PATH), QStringList{QStringLiteral("decode"), path} + options);
    cli.waitForFinished(kProcessWaitMs);
    return cli.readAllStandardOutput();
}

} // namespace

void TestReplayCorpus::decodeShowsTheSessionAgain()
{
    // As text: the header, one line a record as the monitor prints it live, one a transaction with its line.
    const QString path = QStringLiteral(PELMORA_REPLAY_DIR "/resend.jsonl");
    const QStringList text = QString::fromUtf8(decoded(path, {})).split(QLatin1Char('\n'));
    QVERIFY(text.constFirst().startsWith(QLatin1String("session ")));
    QVERIFY2(
        text.at(1).endsWith(QLatin1String(" to-unit   request 58 ROM Version Request: 02 58 03 5B | BCC ok")),
        qPrintable(text.at(1)));
    QVERIFY2(text.at(2).contains(QLatin1String(" from-unit resend  58 ROM Version Request: 15 | ")),
             qPrintable(text.at(2)));
    QVERIFY(text.at(2).endsWith(QLatin1String(" ms after 02 58 03 5B")));
    QVERIFY(std::any_of(text.begin(), text.end(), [](const QString& line) {
        return line.contains(QLatin1String(" from-unit answer  58 ROM Version Request: 02 58 20 ")) &&
               line.contains(QLatin1String(" | BCC ok | ROM Version: RWSIM Ver 1.00 | "));
    }));
    QVERIFY(
        text.contains(QStringLiteral("             transaction 58h complete: ROM Version: RWSIM Ver 1.00")));
}

void TestReplayCorpus::decodePairsEveryAnswer()
{
    QFETCH(QString, path);
    // As JSON: the file's headers and transactions as they were written, and the chunks framed into records
    QList<QByteArray> stored, records;
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    for (const QByteArray& line : file.readAll().split('\n'))
        if (!line.isEmpty() && !line.contains("\"type\":\"bytes\""))
            stored << line;
    QList<QByteArray> others;
    for (const QByteArray& line : decoded(path, {QStringLiteral("--json")}).split('\n'))
        if (!line.isEmpty())
            (line.contains("\"type\":\"line\"") ? records : others) << line;
    QCOMPARE(others, stored);
    // Each answer and reject of a transaction is a record paired with that transaction's request, an answer
    // with its block check's verdict and the same decoded line.
    std::vector<QJsonObject> answers;
    for (const QByteArray& line : records)
        answers.push_back(QJsonDocument::fromJson(line).object());
    for (const QJsonObject& t : transactionsOf(readSession(path))) {
        const QString outcome = t.value(QStringLiteral("outcome")).toString();
        if (outcome != QLatin1String("complete") && outcome != QLatin1String("reject"))
            continue;
        const bool complete = outcome == QLatin1String("complete");
        const auto found = std::find_if(answers.begin(), answers.end(), [&](const QJsonObject& r) {
            return r.value(QStringLiteral("kind")).toString() ==
                       QLatin1String(complete ? "answer" : "reject") &&
                   r.value(QStringLiteral("request")) == t.value(QStringLiteral("request"));
        });
        QVERIFY2(found != answers.end(), qPrintable(QString::fromUtf8(JsonLine(t))));
        if (complete) {
            QCOMPARE(found->value(QStringLiteral("bcc")).toString(), QStringLiteral("ok"));
            QCOMPARE(found->value(QStringLiteral("decoded")), t.value(QStringLiteral("decoded")));
            QCOMPARE(found->value(QStringLiteral("hex")).toString(),
                     t.value(QStringLiteral("answer")).toString().mid(2));
        }
        answers.erase(answers.begin(), found + 1);
    }
}

void TestReplayCorpus::unwritableRecordingSendsNothing()
{
    // GIVEN a unit replaying a session in which nothing was sent: anything sent to it differs
    const QString empty = m_tmp.filePath(QStringLiteral("empty.jsonl"));
    QFile file(empty);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(JsonLine(SessionHeaderJson({})) + '\n');
    file.close();
    UnitProcess unit;
    QVERIFY(unit.start({QStringLiteral("--replay"), empty}));
    // WHEN pelmora-cli is to record where no file can be made
    QProcess cli;
    cli.start(QStringLiteral(PELMORA_CLI_PATH),
              {QStringLiteral("--port"), unit.devicePath(), QStringLiteral("--record"),
               m_tmp.filePath(QStringLiteral("no-such-folder/session.jsonl")), QStringLiteral("58")});
    QVERIFY(cli.waitForFinished(kProcessWaitMs));
    // THEN it ends as for bad usage, and the unit saw no request
    QCOMPARE(cli.exitCode(), 2);
    QVERIFY(cli.readAllStandardError().contains("--record: "));
    unit.stop();
    QVERIFY2(unit.output().contains(QLatin1String(
                 "Replayed 0 of 0 answers and 0 of 0 bytes from the host; 0 requests differed.")),
             qPrintable(unit.output()));
}

QTEST_MAIN(TestReplayCorpus)
#include "test_replay_corpus.moc"
