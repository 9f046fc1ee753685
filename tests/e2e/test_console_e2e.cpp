// The whole console end to end: pelmora-unit as a child process, the real main window on the real serial
// port service, and every one of the 46 commands run through its button with scripted dialog and composer
// answers. A tap on the line between the two records the bytes the unit received and what it answered;
// the unit's own status report shows what it made of them.
//
// A failure names the command (code and caption) and what differed.
#include "codec.h"
#include "command_button.h"
#include "commands.h"
#include "composer_controls.h"
#include "console_fixture.h"
#include "dialogs.h"
#include "dot_grid_widget.h"
#include "frm_pelmora.h"
#include "line_tap.h"
#include "long_line_box.h"
#include "qt_serial_port.h"
#include "scripted_dialogs.h"
#include "serial_server.h"
#include "transaction.h"
#include "unit_process.h"

#include <QAbstractButton>
#include <QClipboard>
#include <QComboBox>
#include <QDeadlineTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSocketNotifier>
#include <QTimer>
#include <QtTest>

#include <cerrno>
#include <fcntl.h>
#include <functional>
#include <poll.h>
#include <set>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

using namespace pelmora;
using namespace pelmora::test;

namespace {

// 5000 ms answers wait 1 s, 20000 ms ones 4 s: an answer that never comes costs little, and a busy
// machine still answers in time.
constexpr int kTimeDivisor = 5;
// Upper limit in real milliseconds for waiting on text from the unit's own console. The loops
// using it poll and return as soon as the text is there, so the full five seconds are spent only
// when the text never comes.
constexpr int kUnitWaitMs = 5000;
// The decoded line for status 20h. The tests pass it to answered() as the expected end of LblHints
// whenever a command is to succeed.
constexpr char kNormal[] = "20h: Normal Status";
// Separates the lines in LblHints. answered() demands it in front of the expected line, so a text
// that is merely the tail of a longer line does not pass.
constexpr char kCrLf[] = "\r\n";

// Turns a packet written out byte by byte into raw bytes. Such literals carry their own check byte
// and do not pass through FramePacket, so they also check the framing: "02 31 37 03 05" ends in
// 05h because 31h xor 37h xor 03h is 05h.
QByteArray hex(const char* spaced)
{
    return HexToBytes(QString::fromLatin1(spaced).remove(QLatin1Char(' ')));
}

// A request packet with `data` as its data field, one byte per character.
QByteArray packet(std::uint8_t code, const QByteArray& data = {})
{
    // The data goes in as Latin-1 bytes, so callers convert QString texts with toLatin1() first.
    // FramePacket adds the bytes around code and data.
    return HexToBytes(FramePacket(HexByte(code), BytesToHex(data)));
}

// Gives bytes the same look as TxtSyntax and TxtResponse, so results can be compared with syntax()
// and response() directly. That look includes a space after the last byte, as in "02 55 20 03 76
// ".
QString spaced(const QByteArray& bytes)
{
    return SpacedHex(BytesToHex(bytes));
}

// Names a command in failure messages by hex code and button caption. A code that FindCommand does
// not know gets "?" as its caption, so a wrong code in a test still yields a readable message.
QString commandName(std::uint8_t code)
{
    const CommandInfo* command = FindCommand(code);
    return HexByte(code) + QStringLiteral("h (\"") + QString::fromLatin1(command ? command->caption : "?") +
           QStringLiteral("\")");
}

// Codes whose button a test clicked; the last test checks that all 46 were.
std::set<std::uint8_t>& codesRun()
{
    // A static rather than a Bench member because every test function and data row builds its own
    // Bench, while the set has to collect codes over the whole run.
    static std::set<std::uint8_t> codes;
    return codes;
}

// The unit, the tap and the console on it.
struct Bench {
    // Builds the line from the unit outwards: unit, tap on the unit's device, optional ser2net on
    // the tap's far end, then the window. Each step needs the device or address the previous one
    // provides. False means that a part did not start or the port was not open once the window
    // existed; window may then still be null, so callers stop at QVERIFY.
    bool start(const QStringList& unitOptions = {})
    {
        if (!unit.start(unitOptions) || !tap.open(unit.devicePath()))
            return false;
        StartOptions options;
        options.port1Device = tap.consoleDevice();
        // PELMORA_E2E_PROXY=tcp or rfc2217: the console reaches the line through ser2net.
        if (const QString kind = qEnvironmentVariable("PELMORA_E2E_PROXY"); !kind.isEmpty()) {
            // ser2net takes the tap's console end, which leaves the tap between ser2net and the
            // unit. The recorded bytes are therefore those that came out of the network protocol,
            // and the same expectations hold with and without a proxy.
            if (!proxy.start(SerialServer::modeNamed(kind), tap.consoleDevice()))
                return false;
            options.port1Device = proxy.url();
        }
        options.timeDivisor = kTimeDivisor;
        // An empty function, so a call to it leaves the test process running.
        options.endProgram = [] {};
        window = std::make_unique<FrmPelmora>(port, dialogs, options);
        window->show();
        // The port is not opened here: building the window with port1Device set has to have done
        // it, and this reports whether it did.
        return port.isOpen();
    }

    // Reads a control by object name, trying the three widget types in which the tests look for
    // text. An unknown name gives a text that says so instead of a null pointer, so the comparison
    // that follows fails with the missing name in its message.
    [[nodiscard]] QString text(const char* name) const
    {
        if (auto* label = window->findChild<QLabel*>(QLatin1String(name)))
            return label->text();
        if (auto* box = window->findChild<QLineEdit*>(QLatin1String(name)))
            return box->text();
        if (auto* box = window->findChild<LongLineBox*>(QLatin1String(name)))
            return box->text();
        return QStringLiteral("(no control %1)").arg(QLatin1String(name));
    }
    [[nodiscard]] QString hints() const { return text("LblHints"); }
    [[nodiscard]] QString syntax() const { return text("TxtSyntax"); }
    [[nodiscard]] QString response() const { return text("TxtResponse"); }

    // Clicks a command's button; the dialogs answer from the script queued before.
    void click(std::uint8_t code)
    {
        // Only traffic of this click may count, so the tap and the flag for unexpected dialogs
        // start fresh. The queued answers are left alone, since the test has put them there for
        // this very click.
        tap.clear();
        dialogs.exhausted = false;
        codesRun().insert(code);
        // Returns only when the command has run its course, including its dialogs and the wait for
        // the answer. That is why the checks can follow at once, and why anything meant to happen
        // during the wait has to be set up before the click.
        window->commandButton(code)->click();
    }

    // Empty when the unit received exactly `request`, the window showed it, and the unit's framed answer
    // is in TxtResponse and decoded as `line` at the end of LblHints.
    [[nodiscard]] QString answered(std::uint8_t code, const QByteArray& request, const QString& line) const
    {
        // The request is checked first: if the wrong bytes went out, the answer says nothing
        // useful, and the message should name the real difference.
        QString fault = sent(code, request);
        if (!fault.isEmpty())
            return fault;
        // A framed answer follows an acknowledge byte, 06h. An answer without it is a plain
        // refusal or nothing at all, and those cases belong to endedWith().
        if (!tap.fromUnit.startsWith('\x06'))
            return commandName(code) + QStringLiteral(": the unit answered \"%1\", not a framed answer; the "
                                                      "window shows \"%2\"")
                                           .arg(spaced(tap.fromUnit), response());
        // TxtResponse shows the frame without the leading 06h, hence mid(1). The message still
        // prints everything the unit sent.
        if (response() != spaced(tap.fromUnit.mid(1)))
            return commandName(code) + QStringLiteral(": TxtResponse shows \"%1\", the unit answered \"%2\"")
                                           .arg(response(), spaced(tap.fromUnit));
        if (!hints().endsWith(QLatin1String(kCrLf) + line))
            return commandName(code) + QStringLiteral(": the decoded line is \"%1\", expected \"%2\"")
                                           .arg(hints().section(QLatin1String(kCrLf), -1), line);
        return {};
    }

    // Empty when the unit received exactly `request` and TxtResponse ended as `message`.
    [[nodiscard]] QString endedWith(std::uint8_t code, const QByteArray& request,
                                    const QString& message) const
    {
        // Leaves LblHints and the unit's raw answer unchecked, because here TxtResponse holds a
        // transaction message in place of a frame.
        QString fault = sent(code, request);
        if (fault.isEmpty() && response() != message)
            fault = commandName(code) +
                    QStringLiteral(": TxtResponse shows \"%1\", expected \"%2\"").arg(response(), message);
        return fault;
    }

    // As endedWith, for a command during whose wait another (`inner`) was clicked: the unit received both,
    // and the boxes the two transactions share show the inner request.
    [[nodiscard]] QString endedAround(std::uint8_t code, const QByteArray& request, const QByteArray& inner,
                                      const QString& message) const
    {
        // The tap holds both packets one after the other, which works only if the inner button was
        // clicked without Bench::click(): that would have cleared the tap and lost the outer
        // request.
        if (tap.toUnit != request + inner)
            return commandName(code) + QStringLiteral(": the unit received \"%1\", expected \"%2\"")
                                           .arg(spaced(tap.toUnit), spaced(request + inner));
        // The inner transaction wrote to the shared box last, so the outer request is no longer
        // visible there even though the outer command ends later.
        if (syntax() != spaced(inner))
            return commandName(code) + QStringLiteral(": TxtSyntax shows \"%1\", expected the inner \"%2\"")
                                           .arg(syntax(), spaced(inner));
        if (response() != message)
            return commandName(code) +
                   QStringLiteral(": TxtResponse shows \"%1\", expected \"%2\"").arg(response(), message);
        return scriptFault(code);
    }

    // Empty when the click sent nothing at all.
    [[nodiscard]] QString nothingSent(std::uint8_t code) const
    {
        // The script is checked as well: a command that stayed silent because its question never
        // appeared leaves an unused answer behind and fails.
        if (!tap.toUnit.isEmpty())
            return commandName(code) +
                   QStringLiteral(": expected no request, the unit received \"%1\"").arg(spaced(tap.toUnit));
        return scriptFault(code);
    }

    // The unit's status report, as its console prints it.
    QString unitStatus()
    {
        // Remembers how much output there was before the command, so an earlier status report in
        // the same run cannot be taken for the new one.
        const int from = unit.output().size();
        unit.console(QStringLiteral("status"));
        QDeadlineTimer deadline(kUnitWaitMs);
        while (!deadline.hasExpired()) {
            const QString out = unit.output().mid(from);
            // The sensor line marks the end of the report. Waiting for its line break too makes
            // sure the line has arrived whole and not cut off in the middle of its digits.
            const int last = out.indexOf(QLatin1String("Sensor status (59h): "));
            if (last >= 0 && out.indexOf(QLatin1Char('\n'), last) >= 0)
                return out;
            // Waits with the event loop running, so that events of the window, the port and the
            // child process are still handled between two looks.
            QTest::qWait(10);
        }
        // After the time limit whatever has come is returned, so the caller's failure message
        // shows the incomplete report.
        return unit.output().mid(from);
    }
    // Empty when the unit's status report holds every one of `lines`.
    [[nodiscard]] QString unitShows(const QString& after, const QStringList& lines)
    {
        // Asks for one report and looks for all lines in it. Each line is a plain substring: it
        // may span several lines of the report to fix their order, and a line break at its end
        // excludes further text on that line.
        const QString status = unitStatus();
        for (const QString& line : lines)
            if (!status.contains(line))
                return QStringLiteral("After %1 the unit's status lacks \"%2\"; it reads:\n%3")
                    .arg(after, line, status);
        return {};
    }

    // A console command at the unit; true when it printed `note`.
    bool atUnit(const QString& command, const QString& note)
    {
        // Besides triggering the action, waiting for the note keeps the order: the next click
        // happens only after the unit has acted on the console command.
        return unit.consoleUntil(command, note, kUnitWaitMs);
    }

    // Runs `action` (inside the next transaction's wait) as soon as the unit reports that a command waits.
    void whenUnitWaits(const QString& waitNote, std::function<void()> action)
    {
        // Taken when the helper is called, so a note left by an earlier wait does not trigger the
        // action. The helper has to be called before the click, which does not return until its
        // command has ended.
        const int from = unit.output().size();
        // The window owns the timer, so a timer whose note never appears goes away with the Bench.
        auto* poll = new QTimer(window.get());
        QObject::connect(poll, &QTimer::timeout, poll, [this, poll, from, waitNote, action] {
            if (!unit.output().mid(from).contains(waitNote))
                return;
            // Stopped before the action runs, because the action may click a button whose
            // transaction handles events itself; a timer still running would fire again there and
            // repeat the action. deleteLater() is used since this code still runs from the timer's
            // own signal.
            poll->stop();
            poll->deleteLater();
            action();
        });
        poll->start(10);
    }
    void insertWhenWaiting()
    {
        // For commands that wait for a card: the insertion falls into the wait itself and so shows
        // that the command goes on from there. Call it right before the click.
        whenUnitWaits(QStringLiteral("waits for a card"), [this] { unit.console(QStringLiteral("insert")); });
    }

    // Members are destroyed in reverse order: the window goes first, before the port and the
    // dialogs it was built with, and the unit goes last, after the tap and the proxy on its line.
    // Keep this order when adding members.
    UnitProcess unit;
    LineTap tap;
    SerialServer proxy;
    ScriptedDialogs dialogs;
    QtSerialPortService port;
    std::unique_ptr<FrmPelmora> window;

private:
    [[nodiscard]] QString sent(std::uint8_t code, const QByteArray& request) const
    {
        // Compares the line before the window, so a wrong request is reported as what the unit
        // received and not as a display difference.
        if (tap.toUnit != request)
            return commandName(code) + QStringLiteral(": the unit received \"%1\", expected \"%2\"")
                                           .arg(spaced(tap.toUnit), spaced(request));
        if (syntax() != spaced(request))
            return commandName(code) + QStringLiteral(": TxtSyntax shows \"%1\", the unit received \"%2\"")
                                           .arg(syntax(), spaced(request));
        return scriptFault(code);
    }
    [[nodiscard]] QString scriptFault(std::uint8_t code) const
    {
        // A dialog without a queued answer is reported before leftover answers, as it often
        // explains them. The title is that of the last box asked for; the list may be empty, and
        // last() must not be called on an empty list.
        if (dialogs.exhausted)
            return commandName(code) +
                   QStringLiteral(": a dialog came that the script did not expect (\"%1\")")
                       .arg(dialogs.asked.isEmpty() ? QString() : dialogs.asked.last().title);
        // An answer still queued means a question was skipped. It would otherwise be given to a
        // box of the next command and make that one fail in its place.
        if (dialogs.pending() != 0)
            return commandName(code) +
                   QStringLiteral(": %1 scripted answers were not asked for").arg(dialogs.pending());
        return {};
    }
};

// Fails the test when the check returns a non-empty text, and prints that text. The check is
// evaluated once, which matters because some checks query the unit. QVERIFY2 returns from the
// function it stands in, so use this in a test function itself and not in a helper. The do-while
// makes it one statement, so it can stand unbraced between if and else.
#define EXPECT_OK(check)                                                                                     \
    do {                                                                                                     \
        const QString fault_ = (check);                                                                      \
        QVERIFY2(fault_.isEmpty(), qPrintable(fault_));                                                      \
    } while (false)

// What the operator does in a composer; queues the answers of the boxes it will open.
using Drive = std::function<void(QDialog*, ScriptedDialogs&)>;

// The drive for an operator who closes the composer at once. What follows depends on the command:
// 41h still sends its default text, 42h sends nothing, and 43h sends a lone "0" that the unit
// refuses.
void closeBox(QDialog* composer, ScriptedDialogs&)
{
    composer->close();
}

// What a composer command showed of its composer.
struct ComposerRun {
    QString composerName;
    // Stays false when no composer opened at all, so the check on it catches that case too.
    bool mainHiddenMeanwhile = false;
    QString faults; // controls the drive looked for and did not find
};
// Clicks a composer command's button; `drive` works the composer when it opens.
ComposerRun runComposer(Bench& b, std::uint8_t code, const Drive& drive)
{
    ComposerRun run;
    // The list of faults is shared by all composers, so what an earlier drive left in it is
    // dropped first.
    composerFaults().clear();
    // Registered before the click, which returns only after the composer has closed. For the same
    // reason the function may refer to the local variables here. Visibility is read before the
    // drive runs, since the drive can close the composer and bring the main window back.
    b.dialogs.driveModal([&](QDialog* composer) {
        run.composerName = composer->objectName();
        run.mainHiddenMeanwhile = !b.window->isVisible();
        drive(composer, b.dialogs);
    });
    b.click(code);
    run.faults = composerFaults().join(QLatin1Char('\n'));
    return run;
}

} // namespace

// Lets a Drive be a column of a QtTest data table. It has to stand outside every namespace and
// ahead of the first addColumn<Drive>.
Q_DECLARE_METATYPE(Drive)

class TestConsoleE2e : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Skipping here skips the whole class. The second check keeps a run that asks for a proxy from
    // failing in every Bench::start() when ser2net is absent.
    void initTestCase()
    {
        PELMORA_SKIP_WITHOUT_UNIT();
        if (!qEnvironmentVariableIsEmpty("PELMORA_E2E_PROXY") && SerialServer::program().isEmpty())
            QSKIP("ser2net is not installed (scripts/setup.sh installs it).");
    }

    // GIVEN a card inserted at the unit
    // WHEN the three tracks are preset (typed texts, or the default), written with 31h and read back
    // THEN the card and the track buffers hold the texts, reversed on the card by the reverse presets.
    void trackPresetWriteAndReadBack_data()
    {
        // The columns run in parallel, one entry per track. "texts" is what the operator types,
        // "onCard" what a read of the card has to give; they differ where a reverse preset is used
        // and where the default is sent.
        QTest::addColumn<QList<int>>("presets");
        QTest::addColumn<QStringList>("texts"); // a null text answers No: the default text is sent
        QTest::addColumn<QStringList>("onCard");
        QTest::newRow("reverse JIS 7-bit 35h-37h")
            << QList<int>{0x35, 0x36, 0x37} << QStringList{"Pelmora 1 ~{", "second: 0123", "third"}
            << QStringList{"{~ 1 aromleP", "3210 :dnoces", "driht"};
        QTest::newRow("JIS 7-bit 38h-3Ah")
            << QList<int>{0x38, 0x39, 0x3A} << QStringList{"Pelmora one", "two: 0123", "three!"}
            << QStringList{"Pelmora one", "two: 0123", "three!"};
        // The text that 3Ch sends when the operator answers No, 37 digits long. The row expects it
        // both in the request and in the later read.
        const QString default3C = QStringLiteral("1234567890123456789012345678901234567");
        QTest::newRow("track formats 3Bh-3Dh, 3Ch default")
            << QList<int>{0x3B, 0x3C, 0x3D} << QStringList{"PELMORA %TRACK1^", QString(), "0123456789=<>"}
            << QStringList{"PELMORA %TRACK1^", default3C, "0123456789=<>"};
    }
    // Presets the tracks, writes them to the card and reads card and buffers back, so an error in
    // any one step shows in a later one as well. Reversal happens on writing: the request and the
    // buffer keep the typed order and only the card holds the reversed text.
    void trackPresetWriteAndReadBack()
    {
        QFETCH(QList<int>, presets);
        QFETCH(QStringList, texts);
        QFETCH(QStringList, onCard);
        Bench b;
        QVERIFY(b.start());
        QVERIFY(b.atUnit(QStringLiteral("insert"), QStringLiteral("Card inserted.")));

        // What each track buffer should hold: the typed text, or the default after a No. It serves
        // as request data, as the expected buffer reads and as part of the status report.
        QStringList buffers;
        for (int t = 0; t < 3; ++t) {
            const auto code = static_cast<std::uint8_t>(presets.at(t));
            if (texts.at(t).isNull()) {
                b.dialogs.answerMsgBox(MsgBoxResult::No);
                buffers << onCard.at(t);
            } else {
                // Answers are used in the order queued: first the question whether to enter a
                // text, then the box for the text itself.
                b.dialogs.answerMsgBox(MsgBoxResult::Yes);
                b.dialogs.answerInput(texts.at(t));
                buffers << texts.at(t);
            }
            b.click(code);
            EXPECT_OK(b.answered(code, packet(code, buffers.at(t).toLatin1()), QLatin1String(kNormal)));
        }

        // The digit is a mask of tracks, 1, 2 and 4 for the first, second and third. 7 writes all
        // three, while writeWithoutWaitingNeedsACard() uses 4 for the third alone.
        b.dialogs.answerInput(QStringLiteral("7"));
        b.click(0x31);
        EXPECT_OK(b.answered(0x31, hex("02 31 37 03 05"), QLatin1String(kNormal)));

        struct Read {
            std::uint8_t code;
            const char* packet;
            const char* label;
            // True for the commands that read the unit's buffers, whose text is in typed order;
            // false for those that read the card itself.
            bool buffer;
        };
        // The table goes through tracks one to three in each group of three, so i % 3 gives the
        // track of an entry. Entry 4, code 26h, reads track index 1, the second. Keep the groups
        // complete and in this order.
        const Read reads[] = {
            {0x21, "02 21 03 22", "First Track: ", false},
            {0x22, "02 22 03 21", "Second Track: ", false},
            {0x23, "02 23 03 20", "Third Track: ", false},
            {0x25, "02 25 03 26", "First Track: ", false},
            {0x26, "02 26 03 25", "Second Track: ", false},
            {0x27, "02 27 03 24", "Third Track: ", false},
            {0x29, "02 29 03 2A", "First Track Buffer: ", true},
            {0x2A, "02 2A 03 29", "Second Track Buffer: ", true},
            {0x2B, "02 2B 03 28", "Third Track Buffer: ", true},
        };
        for (int i = 0; i < 9; ++i) {
            const Read& r = reads[i];
            const QString expected = (r.buffer ? buffers : onCard).at(i % 3);
            b.click(r.code);
            EXPECT_OK(b.answered(r.code, hex(r.packet), QLatin1String(r.label) + expected));
        }

        // The unit names every track text with its length, and a reverse preset as such.
        const auto tracks = [](const QStringList& lines, const QString& more) {
            QString shown;
            // Gives lines such as: 1: "Pelmora one" (11 characters). For a reverse preset the
            // buffer line ends in (12 characters, written in reverse). Chained arg() calls also
            // replace markers inside text already inserted, so track texts here must not have a %
            // directly before a digit; "%TRACK1^" has a letter there.
            for (int t = 0; t < 3; ++t)
                shown += QStringLiteral("\n  %1: \"%2\" (%3 characters%4)")
                             .arg(t + 1)
                             .arg(lines.at(t))
                             .arg(lines.at(t).size())
                             .arg(more);
            return shown;
        };
        // Only the row that starts with 35h uses the reverse presets. The remark belongs to the
        // buffers, as the card section lists the text already reversed.
        const QString reversed = presets.first() == 0x35 ? QStringLiteral(", written in reverse") : QString();
        // Each section is matched as one block, heading and three tracks together, so the same
        // lines under the wrong heading do not pass.
        EXPECT_OK(b.unitShows(QStringLiteral("the track commands"),
                              {QStringLiteral("Card tracks:") + tracks(onCard, QString()),
                               QStringLiteral("Track buffers:") + tracks(buffers, reversed)}));
    }

    // 32h writes only a card that is in the unit; 31h would wait for one.
    void writeWithoutWaitingNeedsACard()
    {
        // Started without a card on purpose. The preset below still succeeds, as it only fills the
        // unit's buffer.
        Bench b;
        QVERIFY(b.start());
        b.dialogs.answerMsgBox(MsgBoxResult::Yes);
        b.dialogs.answerInput(QStringLiteral("777"));
        b.click(0x3D);
        EXPECT_OK(b.answered(0x3D, hex("02 3D 37 37 37 03 09"), QLatin1String(kNormal)));

        b.dialogs.answerInput(QStringLiteral("4"));
        b.click(0x32);
        // The refusal is a normal framed answer that arrives at once. The same request is repeated
        // after the insertion and succeeds, so the card alone makes the difference.
        EXPECT_OK(b.answered(0x32, hex("02 32 34 03 05"), QStringLiteral("22h: No targeted Card")));

        QVERIFY(b.atUnit(QStringLiteral("insert"), QStringLiteral("Card inserted.")));
        b.dialogs.answerInput(QStringLiteral("4"));
        b.click(0x32);
        EXPECT_OK(b.answered(0x32, hex("02 32 34 03 05"), QLatin1String(kNormal)));
        // Reading the track back shows that the text preset before the refused write was kept and
        // is what the second write put on the card.
        b.click(0x27);
        EXPECT_OK(b.answered(0x27, hex("02 27 03 24"), QStringLiteral("Third Track: 777")));
    }

    // GIVEN a composer command WHEN the operator composes (or closes the composer) THEN the main window was
    // hidden meanwhile and is back, the unit received the composed data and holds it, or says what is wrong.
    void composerCommands_data()
    {
        // An int rather than the one-byte type of the other helpers; the test converts it back.
        QTest::addColumn<int>("code");
        QTest::addColumn<Drive>("drive");
        // Null and empty differ here: only a default-constructed QByteArray means that no request
        // may go out. A command sent without data still has its frame bytes.
        QTest::addColumn<QByteArray>("request"); // null: nothing may be sent
        QTest::addColumn<QString>("line");
        // A piece of the unit's status report after the command. Rows that are refused or send
        // nothing expect the empty state, which holds because each row starts a new unit.
        QTest::addColumn<QString>("unitShows");
        const QString bmpError = QStringLiteral("4Ch: Non-Compatible BMP file data");

        // Choosing Opt_direction1 makes the first field 1, horizontal. The rows that leave the
        // composer's fields alone show its defaults: direction 2, X 0 and Y 47.
        QTest::newRow("41h print text typed, horizontal")
            << 0x41 << Drive([](QDialog* d, ScriptedDialogs&) {
                   press(d, "Opt_direction1");
                   typeInto(d, "TxtXCoordinate", QStringLiteral("100"));
                   typeInto(d, "TxtYCoordinate", QStringLiteral("200"));
                   typeInto(d, "TxtPrint", QStringLiteral("Hello card"));
                   d->close();
               })
            << packet(0x41, "1,100,200,Hello card") << kNormal
            << "41h text at X 100, Y 200 (horizontal, overwrite): \"Hello card\"";
        // 4 KiB of every printable character and FFh ("\u00FF" in the system character set), which a
        // Telnet line must escape.
        QString fourKiB;
        // i % 96 from 0 to 94 gives 20h to 7Eh and 95 gives FFh. One character is added per pass,
        // so 42 full rounds make 4032 characters and 64 more reach 4096.
        for (int i = 0; fourKiB.size() < 4096; ++i)
            fourKiB += i % 96 == 95 ? QChar(0xFF) : QChar(0x20 + i % 96);
        // The text has commas of its own, so this row also shows that only the first three commas
        // separate fields and the rest stay in the text.
        QTest::newRow("41h print text of 4 KiB")
            << 0x41 << Drive([fourKiB](QDialog* d, ScriptedDialogs&) {
                   pasteInto(d, "TxtPrint", fourKiB);
                   d->close();
               })
            << packet(0x41, "2,0,47," + fourKiB.toLatin1()) << kNormal
            << "41h text at X 0, Y 47 (vertical, added writing): \"" + fourKiB + "\"";
        // The number is queued before the press because the button opens its input box at once.
        // Escape, G and the digit arrive as 1Bh 47h 35h in place of the default text, and the unit
        // prints the escape byte as <1B>.
        QTest::newRow("41h ESC G sequence") << 0x41 << Drive([](QDialog* d, ScriptedDialogs& s) {
            s.answerInput(QStringLiteral("5"));
            press(d, "CmdEsc_G");
        }) << hex("02 41 32 2C 30 2C 34 37 2C 1B 47 35 03 06")
                                            << kNormal
                                            << "41h text at X 0, Y 47 (vertical, added writing): \"<1B>G5\"";
        QTest::newRow("41h closed at once")
            << 0x41 << Drive(closeBox) << packet(0x41, "2,0,47,Test Print") << kNormal
            << "41h text at X 0, Y 47 (vertical, added writing): \"Test Print\"";
        QTest::newRow("42h internal image 7")
            << 0x42 << Drive([](QDialog* d, ScriptedDialogs&) {
                   typeInto(d, "TxtImageNo", QStringLiteral("7"));
                   press(d, "CmdNext");
               })
            << packet(0x42, "2,0,47,7") << kNormal
            << "42h internal image 7 at X 0, Y 47 (vertical, added writing)";
        // The unit refuses the number without a framed answer, so this row is checked through
        // endedWith(), and the buffer has to stay empty.
        QTest::newRow("42h image the unit lacks") << 0x42 << Drive([](QDialog* d, ScriptedDialogs&) {
            typeInto(d, "TxtImageNo", QStringLiteral("1999"));
            press(d, "CmdNext");
        }) << packet(0x42, "2,0,47,1999") << kRejectText
                                                  << "Print expansion buffer (0 of 8192 bytes): (empty)";
        QTest::newRow("42h closed without >>>") << 0x42 << Drive(closeBox) << QByteArray() << QString()
                                                << "Print expansion buffer (0 of 8192 bytes): (empty)";
        // Image data is sent column by column as hex digits, eight dots to a byte with the top dot
        // in the lowest bit. Dot row 0 gives 01 in the first byte, row 9 is bit 1 of the second
        // and gives 02, and the third stays 00. Band 37 starts at dot row 37 x 8 = 296, so the 24
        // dots end exactly at 320.
        QTest::newRow("43h line image") << 0x43 << Drive([](QDialog* d, ScriptedDialogs&) {
            typeInto(d, "TxtXCoordinate", QStringLiteral("12"));
            typeInto(d, "TxtYCoordinate", QStringLiteral("37"));
            press(d, "CmdSet");
            drawCells(d, {0, 9}); // dot rows 0 and 9 of the only column
            press(d, "CmdNext");
        }) << packet(0x43, "12,37,010200")
                                        << kNormal << "43h line at X 12, band 37 (dot row 296): 1 x 24 dots";
        QTest::newRow("43h closed") << 0x43 << Drive(closeBox) << packet(0x43, "0") << bmpError
                                    << "Image register: (empty)";
        // The field after the coordinates is the number of bytes per column, 5 for 40 dots. Forty
        // such columns are 200 bytes or 400 hex digits: 01 for the drawn dot and 398 zeros.
        QTest::newRow("4Dh block image") << 0x4D << Drive([](QDialog* d, ScriptedDialogs&) {
            typeInto(d, "TxtXCoordinate", QStringLiteral("100"));
            typeInto(d, "TxtYCoordinate", QStringLiteral("10"));
            press(d, "CmdSet");
            drawCells(d, {0});
            press(d, "CmdNext");
        }) << packet(0x4D, "100,10,5,01" + QByteArray(398, '0'))
                                         << kNormal
                                         << "4Dh block at X 100, band 10 (dot row 80): 40 x 40 dots";
        QTest::newRow("4Dh closed") << 0x4D << Drive(closeBox) << packet(0x4D, "0") << bmpError
                                    << "Image register: (empty)";
        // The 24 x 24 dots make 24 columns of 3 bytes, 144 hex digits. The first eight dots fill
        // the first byte, FF, and 142 zeros follow. The unit prints the character row by row, so
        // its top row has a single dot on the left.
        QTest::newRow("44h 24 dot character 3") << 0x44 << Drive([](QDialog* d, ScriptedDialogs& s) {
            typeInto(d, "ComboImageNo", QStringLiteral("3"));
            drawCells(d, {0, 1, 2, 3, 4, 5, 6, 7}); // the top eight dots of the left column
            s.answerMsgBox(MsgBoxResult::Ok);       // the "Print Data" box
            press(d, "CmdNext");
        }) << packet(0x44, "0,3,FF" + QByteArray(142, '0'))
                                                << kNormal
                                                << "double-byte 24 dot 3\n    #.......................\n";
        // Closing sends 144 digits of F without the size and number fields in front, which the
        // unit refuses, so no character is registered.
        QTest::newRow("44h closed") << 0x44 << Drive(closeBox) << packet(0x44, QByteArray(144, 'F'))
                                    << bmpError << "External characters: (none)";
        // Despite its name CmdAll0 sets every dot: the request holds nothing but F digits. A
        // single-byte 16 dot character is 8 columns of 2 bytes, hence 32 digits and eight marks in
        // the unit's top row.
        QTest::newRow("45h 16 dot character A, Fill All")
            << 0x45 << Drive([](QDialog* d, ScriptedDialogs& s) {
                   press(d, "Opt16dot");
                   typeInto(d, "ComboImageNo", QStringLiteral("A"));
                   press(d, "CmdAll0");
                   s.answerMsgBox(MsgBoxResult::Ok);
                   press(d, "CmdNext");
               })
            << packet(0x45, "1,A," + QByteArray(32, 'F')) << kNormal
            << "single-byte 16 dot A\n    ########\n";
        QTest::newRow("45h closed") << 0x45 << Drive(closeBox) << packet(0x45, QByteArray(144, 'F'))
                                    << bmpError << "External characters: (none)";
        // For Code 128 each key adds its number as two hex digits: key 33 gives 21 and key 17
        // gives 11. The fields before the data are start Y, end Y, barcode type and code set.
        QTest::newRow("4Eh Code 128 set B") << 0x4E << Drive([](QDialog* d, ScriptedDialogs&) {
            press(d, "OptCodeSet1");
            press(d, "CmdKey33");
            press(d, "CmdKey17");
            press(d, "CmdNext");
        }) << packet(0x4E, "0,47,0,B,2111") << kNormal
                                            << "4Eh Code 128, set B, Y 0 to 47: \"2111\"";
        // Type 2 has no code set field, and its keys add characters instead of hex pairs: here the
        // digit 1, a space and the dollar sign.
        QTest::newRow("4Eh Code 39") << 0x4E << Drive([](QDialog* d, ScriptedDialogs&) {
            press(d, "OptBarcodeType2");
            press(d, "CmdKey1");
            press(d, "CmdKey12");
            press(d, "CmdKey13");
            press(d, "CmdNext");
        }) << packet(0x4E, "0,47,2,1 $")
                                     << kNormal << "4Eh Code 39, Y 0 to 47: \"1 $\"";
        // The start and stop characters share one field, AD, ahead of the data.
        QTest::newRow("4Eh CODABAR with subscript")
            << 0x4E << Drive([](QDialog* d, ScriptedDialogs&) {
                   press(d, "OptBarcodeType7");
                   pick(d, "ComboStart", QStringLiteral("A"));
                   pick(d, "ComboEnd", QStringLiteral("D"));
                   press(d, {"CmdKey1", "CmdKey2", "CmdKey3", "CmdNext"});
               })
            << packet(0x4E, "0,47,7,AD,123") << kNormal
            << "4Eh CODABAR with subscript, start A stop D, Y 0 to 47: \"123\"";
        // Closing this composer sends the bare command without a data field, which the unit
        // answers as an invalid command.
        QTest::newRow("4Eh closed by its close box")
            << 0x4E << Drive(closeBox) << hex("02 4E 03 4D") << "41h: Invalid command"
            << "Barcodes: (empty)";
    }
    void composerCommands()
    {
        QFETCH(int, code);
        QFETCH(Drive, drive);
        QFETCH(QByteArray, request);
        QFETCH(QString, line);
        QFETCH(QString, unitShows);
        Bench b;
        QVERIFY(b.start());
        const auto c = static_cast<std::uint8_t>(code);

        // The Drive runs inside this call. When it returns, the composer is closed and the
        // transaction, if there was one, has ended.
        const ComposerRun run = runComposer(b, c, drive);
        // Checked first, because a control that was not found makes the later differences mere
        // consequences.
        EXPECT_OK(run.faults);
        QVERIFY2(run.mainHiddenMeanwhile,
                 qPrintable(commandName(c) + QStringLiteral(": the main window stayed visible over ") +
                            run.composerName));
        QVERIFY2(b.window->isVisible(),
                 qPrintable(commandName(c) + QStringLiteral(": the main window did not come back")));
        // Three outcomes: nothing sent, a transaction message that fills TxtResponse (recognized
        // by its "&H"), or a framed answer with a decoded line. The first must be tested with
        // isNull(), in line with the data table.
        if (request.isNull())
            EXPECT_OK(b.nothingSent(c));
        else if (line.contains(QLatin1String("&H")))
            EXPECT_OK(b.endedWith(c, request, line));
        else
            EXPECT_OK(b.answered(c, request, line));

        // The font commands set their panels again after the transaction has emptied them.
        if (c == 0x44 || c == 0x45) {
            const QString panel1 =
                c == 0x44 ? QStringLiteral("Expand the registered font to print buffer by command 41h")
                          : QStringLiteral("Single byte external character font register command");
            const QString panel2 =
                c == 0x44 ? QStringLiteral("24 dot Double byte -> ESC G; 16 dot Double byte -> ESC I")
                          : QStringLiteral("Expand the registered font to print buffer by command 41h");
            // This also fixes the order in the window: panels written before the transaction would
            // be empty by now.
            QCOMPARE(b.text("StatusPanel1"), panel1);
            QCOMPARE(b.text("StatusPanel2"), panel2);
        }
        EXPECT_OK(b.unitShows(commandName(c), {unitShows}));
    }

    // GIVEN a card and a print buffer with text, barcode and image
    // WHEN it is printed (47h), cleared (40h, 49h), erased and printed (46h) and erased (48h)
    // THEN the card's face, the buffers, the card's place and the print count follow.
    void printEraseAndDischarge()
    {
        Bench b;
        QVERIFY(b.start());
        QVERIFY(b.atUnit(QStringLiteral("insert"), QStringLiteral("Card inserted.")));
        // The three lines as the unit's status prints them. They are reused below to show which
        // items each command prints, keeps or clears.
        const QString text =
            QStringLiteral("41h text at X 0, Y 47 (vertical, added writing): \"Test Print\"");
        const QString barcode = QStringLiteral("4Eh Code 128, set A, Y 0 to 47: \"2122\"");
        const QString image = QStringLiteral("4Dh block at X 0, band 0 (dot row 0): 40 x 40 dots");

        EXPECT_OK(runComposer(b, 0x41, closeBox).faults);
        EXPECT_OK(b.answered(0x41, packet(0x41, "2,0,47,Test Print"), QLatin1String(kNormal)));
        // Keys 33 and 34 give the hex pairs 21 and 22, hence "2122". The code set is left at its
        // default, A.
        EXPECT_OK(runComposer(b, 0x4E, [](QDialog* d, ScriptedDialogs&) {
                      press(d, "CmdKey33");
                      press(d, "CmdKey34");
                      press(d, "CmdNext");
                  }).faults);
        EXPECT_OK(b.answered(0x4E, packet(0x4E, "0,47,0,A,2122"), QLatin1String(kNormal)));
        // Without coordinates typed, both are 0. The card side is the same 40 x 40 block as in
        // composerCommands, with one dot set.
        EXPECT_OK(runComposer(b, 0x4D, [](QDialog* d, ScriptedDialogs&) {
                      press(d, "CmdSet");
                      drawCells(d, {0});
                      press(d, "CmdNext");
                  }).faults);
        EXPECT_OK(b.answered(0x4D, packet(0x4D, "0,0,5,01" + QByteArray(398, '0')), QLatin1String(kNormal)));
        b.click(0x59);
        // Queried with a card in place and all three buffers filled. A fresh unit without a card
        // gives 00001000 in queriesSettingsAndReset().
        EXPECT_OK(b.answered(0x59, hex("02 59 03 5A"), QStringLiteral("Status Request: 20001110")));

        b.dialogs.answerInput(QStringLiteral("0")); // held at the front
        b.click(0x47);
        EXPECT_OK(b.answered(0x47, hex("02 47 30 03 74"), QLatin1String(kNormal)));
        // The three items are matched as one block, so their order on the face counts: text,
        // barcode, image.
        EXPECT_OK(b.unitShows(QStringLiteral("47h"),
                              {QStringLiteral("Printed face:\n  ") + text + QStringLiteral("\n  ") + barcode +
                                   QStringLiteral("\n  ") + image,
                               QStringLiteral("Card: held at the front idle position.")}));
        b.click(0x96);
        EXPECT_OK(b.answered(0x96, hex("02 96 03 95"), QStringLiteral("Print Count: 1")));

        b.click(0x40);
        EXPECT_OK(b.answered(0x40, hex("02 40 03 43"), QLatin1String(kNormal)));
        // 40h empties the text buffer and the barcodes but keeps the image, which has its own
        // command, 49h. The next print relies on that.
        EXPECT_OK(b.unitShows(QStringLiteral("40h"),
                              {QStringLiteral("Print expansion buffer (0 of 8192 bytes): (empty)"),
                               QStringLiteral("Barcodes: (empty)"),
                               QStringLiteral("Image register:\n  ") + image}));

        b.dialogs.answerInput(QStringLiteral("1")); // discharged, waiting to be pulled out
        b.click(0x46);
        EXPECT_OK(b.answered(0x46, hex("02 46 31 03 74"), QLatin1String(kNormal)));
        // The image directly follows the heading and ends its line, so the text and barcode of the
        // first print have to be gone from the face. Both 47h and 46h raise the print count, now
        // 2.
        EXPECT_OK(b.unitShows(QStringLiteral("46h"),
                              {QStringLiteral("Printed face:\n  ") + image + QLatin1Char('\n'),
                               QStringLiteral("Card: discharged, waiting to be pulled out."),
                               QStringLiteral("print 2")}));

        b.click(0x49);
        EXPECT_OK(b.answered(0x49, hex("02 49 03 4A"), QLatin1String(kNormal)));
        EXPECT_OK(b.unitShows(QStringLiteral("49h"), {QStringLiteral("Image register: (empty)")}));

        // 48h finds no card and waits; the operator inserts one, which is erased and leaves at the back.
        QVERIFY(b.atUnit(QStringLiteral("remove"), QStringLiteral("Card removed.")));
        // The discharged card was pulled out just before; otherwise the unit would have a card
        // waiting at its exit and not an empty slot.
        b.dialogs.answerInput(QStringLiteral("2"));
        b.insertWhenWaiting();
        b.click(0x48);
        EXPECT_OK(b.answered(0x48, hex("02 48 32 03 79"), QLatin1String(kNormal)));
        // The card is gone because option 2 sends it out at the back, and the count stays 2
        // because erasing alone is not a print.
        EXPECT_OK(b.unitShows(QStringLiteral("48h"),
                              {QStringLiteral("Card: no card."), QStringLiteral("Printed face: (blank)"),
                               QStringLiteral("print 2")}));
    }

    // GIVEN a card WHEN it is moved to the front, the back, discharged, a wait for it cancelled and a
    // cleaning card run THEN the unit follows each command and the waiting command ends as it says.
    void cardTransport()
    {
        Bench b;
        QVERIFY(b.start());
        QVERIFY(b.atUnit(QStringLiteral("insert"), QStringLiteral("Card inserted.")));

        b.click(0x53);
        EXPECT_OK(b.answered(0x53, hex("02 53 03 50"), QLatin1String(kNormal)));
        EXPECT_OK(
            b.unitShows(QStringLiteral("53h"), {QStringLiteral("Card: held at the front idle position.")}));
        b.click(0x51);
        EXPECT_OK(b.answered(0x51, hex("02 51 03 52"), QLatin1String(kNormal)));
        EXPECT_OK(
            b.unitShows(QStringLiteral("51h"), {QStringLiteral("Card: held at the rear idle position.")}));

        // Cancel must end the command before a request is built. The same button is then used with
        // No and Yes, which send 0 and 1 as the data byte.
        b.dialogs.answerMsgBox(MsgBoxResult::Cancel);
        b.click(0x50);
        EXPECT_OK(b.nothingSent(0x50));
        b.dialogs.answerMsgBox(MsgBoxResult::No); // discharged at the front: still a target card
        b.click(0x50);
        EXPECT_OK(b.answered(0x50, hex("02 50 30 03 63"), QLatin1String(kNormal)));
        EXPECT_OK(b.unitShows(QStringLiteral("50h No"),
                              {QStringLiteral("Card: held at the front idle position.")}));
        b.dialogs.answerMsgBox(MsgBoxResult::Yes); // discharged completely
        b.click(0x50);
        EXPECT_OK(b.answered(0x50, hex("02 50 31 03 62"), QLatin1String(kNormal)));
        EXPECT_OK(b.unitShows(QStringLiteral("50h Yes"),
                              {QStringLiteral("Card: discharged, waiting to be pulled out.")}));

        // 21h waits for the discharged card to be pulled out; 55h cancels that wait from inside the 21h wait.
        QString innerResponse;
        // Set up before 21h is clicked, since the cancel has to come from inside that click. The
        // note names the discharged card, which tells this wait apart from the one for a new card
        // further down.
        b.whenUnitWaits(QStringLiteral("waits for the discharged card"), [&] {
            // The inner button is clicked directly and its code recorded by hand. Bench::click()
            // would clear the tap, and endedAround() needs the outer request still in it.
            codesRun().insert(0x55);
            b.window->commandButton(0x55)->click();
            // Read as soon as the inner transaction has ended, since the outer one then replaces
            // the box with its own message.
            innerResponse = b.response();
        });
        b.click(0x21);
        // The unit answers only the cancel command, so 21h ends with its time-up message. The
        // inner answer stands behind that message: 55h, status 20h and the check byte 55h xor 20h
        // xor 03h = 76h.
        EXPECT_OK(b.endedAround(0x21, hex("02 21 03 22"), hex("02 55 03 56"),
                                QLatin1String(kTimeUpText) + "02 55 20 03 76 "));
        QCOMPARE(innerResponse, QStringLiteral("02 55 20 03 76 "));
        EXPECT_OK(b.unitShows(QStringLiteral("55h"), {QStringLiteral("Waiting: nothing.")}));

        // With the card pulled out, 21h waits for a new one; 54h cancels.
        QVERIFY(b.atUnit(QStringLiteral("remove"), QStringLiteral("Card removed.")));
        // The same steps as for 55h, but with an empty unit and the note for a new card, so each
        // cancel command is tried on its own kind of wait.
        b.whenUnitWaits(QStringLiteral("waits for a card"), [&] {
            codesRun().insert(0x54);
            b.window->commandButton(0x54)->click();
            innerResponse = b.response();
        });
        b.click(0x21);
        EXPECT_OK(b.endedAround(0x21, hex("02 21 03 22"), hex("02 54 03 57"),
                                QLatin1String(kTimeUpText) + "02 54 20 03 77 "));
        QCOMPARE(innerResponse, QStringLiteral("02 54 20 03 77 "));
        EXPECT_OK(b.unitShows(QStringLiteral("54h"),
                              {QStringLiteral("Card: no card. Cover: closed. Jam: no. Waiting: nothing.")}));

        // 52h waits for the wetted cleaning card, runs the cycle and gives the card back.
        b.insertWhenWaiting();
        b.click(0x52);
        EXPECT_OK(b.answered(0x52, hex("02 52 03 51"), QLatin1String(kNormal)));
        EXPECT_OK(
            b.unitShows(QStringLiteral("52h"), {QStringLiteral("Card: discharged, waiting to be pulled out."),
                                                QStringLiteral("cleaning 1")}));
    }

    // The unit's queries, its LED and buzzer, its two stored settings and the reset after a jam.
    void queriesSettingsAndReset()
    {
        Bench b;
        // The version text and both counters are set from outside, so the answers can be compared
        // with fixed values that differ from a new unit's zeros.
        QVERIFY(b.start({QStringLiteral("--rom-version"), QStringLiteral("RWSIM Ver 2.05"),
                         QStringLiteral("--transport-count"), QStringLiteral("1234"),
                         QStringLiteral("--print-count"), QStringLiteral("56")}));
        b.click(0x58);
        EXPECT_OK(b.answered(0x58, hex("02 58 03 5B"), QStringLiteral("ROM Version: RWSIM Ver 2.05")));
        b.click(0x59);
        EXPECT_OK(b.answered(0x59, hex("02 59 03 5A"), QStringLiteral("Status Request: 00001000")));
        b.click(0x95);
        EXPECT_OK(b.answered(0x95, hex("02 95 03 96"), QStringLiteral("Transport Count: 1234")));
        b.click(0x96);
        EXPECT_OK(b.answered(0x96, hex("02 96 03 95"), QStringLiteral("Print Count: 56")));

        // 5Ah: Frm5A shows over the main window; closed without ">>" it sends nothing.
        const ComposerRun closed = runComposer(b, 0x5A, closeBox);
        QCOMPARE(closed.composerName, QStringLiteral("Form5A"));
        QVERIFY2(!closed.mainHiddenMeanwhile, "5Ah: the main window was hidden behind Frm5A");
        EXPECT_OK(b.nothingSent(0x5A));
        EXPECT_OK(runComposer(b, 0x5A, [](QDialog* d, ScriptedDialogs&) {
                      press(d, "OptBuzzer4");   // 1 cycle
                      press(d, "OptLEDColor2"); // red
                      press(d, "OptLED3");      // flashing
                      press(d, "CmdNext");
                  }).faults);
        // The three choices become one data byte each, the characters 3, 2 and 2 without
        // separators.
        EXPECT_OK(b.answered(0x5A, hex("02 5A 33 32 32 03 6A"), QLatin1String(kNormal)));
        EXPECT_OK(b.unitShows(QStringLiteral("5Ah"),
                              {QStringLiteral("LED and buzzer: buzzer 1 cycle, LED red flashing.")}));

        // 5Bh: disable, then enable, which brings the power-cycle notice.
        b.dialogs.answerMsgBox(MsgBoxResult::Yes);
        b.dialogs.answerMsgBox(MsgBoxResult::No);
        b.click(0x5B);
        EXPECT_OK(b.answered(0x5B, hex("02 5B 30 03 68"), QLatin1String(kNormal)));
        EXPECT_OK(b.unitShows(QStringLiteral("5Bh No"),
                              {QStringLiteral("Cleaning button: disabled after power cycle."),
                               QStringLiteral("Sensor status (59h): 00000000")}));
        b.dialogs.answerMsgBox(MsgBoxResult::Yes);
        b.dialogs.answerMsgBox(MsgBoxResult::Yes);
        // A third answer, because enabling brings a notice that disabling does not. If the notice
        // failed to appear, this answer would stay queued and be reported.
        b.dialogs.answerMsgBox(MsgBoxResult::Ok);
        b.click(0x5B);
        EXPECT_OK(b.answered(0x5B, hex("02 5B 31 03 69"), QLatin1String(kNormal)));
        // The last box asked for has to be the notice, which shows that it comes after the two
        // questions.
        QCOMPARE(b.dialogs.asked.last().title, QStringLiteral("Reset Printer"));
        EXPECT_OK(b.unitShows(QStringLiteral("5Bh Yes"),
                              {QStringLiteral("Cleaning button: enabled after power cycle.")}));

        // The input holds two characters: the first names the setting and the second its new
        // value, so "12" stores "2" in setting 1.
        b.dialogs.answerMsgBox(MsgBoxResult::Yes);
        b.dialogs.answerInput(QStringLiteral("12"));
        b.click(0x91);
        EXPECT_OK(b.answered(0x91, hex("02 91 31 32 03 91"), QLatin1String(kNormal)));
        EXPECT_OK(b.unitShows(QStringLiteral("91h"), {QStringLiteral("91h setting 1 = \"2\".")}));

        // A jam stops everything but the reset.
        QVERIFY(b.atUnit(QStringLiteral("jam"), QStringLiteral("Card jam")));
        b.click(0x58);
        // The decoded line keeps the command's own label in front of the error, as it does for 21h
        // in unitRefusesMalformedData().
        EXPECT_OK(b.answered(0x58, hex("02 58 03 5B"), QStringLiteral("ROM Version: 38h: Card jam")));
        b.click(0x5F);
        EXPECT_OK(b.answered(0x5F, hex("02 5F 03 5C"), QLatin1String(kNormal)));
        // The same query before and after the reset shows that 5Fh cleared the jam and that the
        // unit answers normally again.
        b.click(0x58);
        EXPECT_OK(b.answered(0x58, hex("02 58 03 5B"), QStringLiteral("ROM Version: RWSIM Ver 2.05")));
        EXPECT_OK(b.unitShows(QStringLiteral("5Fh"), {QStringLiteral("Jam: no.")}));
    }

    // Data in a wrong format gets an answer that says so, and leaves the unit's buffers as they were.
    void unitRefusesMalformedData_data()
    {
        // "data" is the bare data field; the test adds the frame, so the check byte is right and
        // only the content is wrong. Entries need an explicit QByteArray, because QtTest stores a
        // plain literal as a QString and the column type would not match.
        QTest::addColumn<int>("code");
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<QString>("line"); // decoded line, or the transaction message
        // Three kinds of framed refusal, by what is wrong: the command's fields, the image or font
        // data, or the room for the expanded print. Data in the right form that runs past the
        // card's edge gets the unframed refusal instead.
        const QString invalid = QStringLiteral("41h: Invalid command");
        const QString bmp = QStringLiteral("4Ch: Non-Compatible BMP file data");
        const QString overflow = QStringLiteral("51h: Expansion buffer overflow error");
        QTest::newRow("41h without commas") << 0x41 << QByteArray("2047Test") << invalid;
        QTest::newRow("41h without the text field") << 0x41 << QByteArray("2,0,47") << invalid;
        QTest::newRow("41h text first") << 0x41 << QByteArray("Test,2,0,47") << invalid;
        QTest::newRow("41h off the card") << 0x41 << QByteArray("0,400,10,A") << overflow;
        QTest::newRow("42h without the image number") << 0x42 << QByteArray("2,0,47,") << invalid;
        QTest::newRow("43h without image data") << 0x43 << QByteArray("0,10,") << bmp;
        QTest::newRow("43h odd hex digits") << 0x43 << QByteArray("0,10,ABC") << bmp;
        QTest::newRow("43h six bytes in a column") << 0x43 << QByteArray("0,10,010203040506") << bmp;
        // Band 38 starts at dot row 304 and five bytes are 40 dots, which would end at 344. The
        // number of bytes as such is allowed, unlike the six in the row before.
        QTest::newRow("43h past the 320 dots")
            << 0x43 << QByteArray("0,38,0102030405") << QString(kRejectText);
        QTest::newRow("4Dh without the length") << 0x4D << QByteArray("100,10,01") << bmp;
        QTest::newRow("4Dh length after the data") << 0x4D << QByteArray("100,10,01,5") << bmp;
        QTest::newRow("4Dh data not whole columns") << 0x4D << QByteArray("100,10,5,0102") << bmp;
        // One byte per column and 22 digits make 11 columns. Starting at 470 they would reach
        // column 480, one past the last, 479.
        QTest::newRow("4Dh past the 480 columns")
            << 0x4D << QByteArray("470,0,1," + QByteArray(22, 'F')) << QString(kRejectText);
        QTest::newRow("44h number before size") << 0x44 << QByteArray("3,0," + QByteArray(144, '0')) << bmp;
        QTest::newRow("44h font data short") << 0x44 << QByteArray("0,3," + QByteArray(142, '0')) << bmp;
        QTest::newRow("45h with a double-byte character")
            << 0x45 << QByteArray("0,3," + QByteArray(144, '0')) << bmp;
        QTest::newRow("4Eh type after the code set") << 0x4E << QByteArray("0,47,B,0,2111") << invalid;
        QTest::newRow("4Eh Code 128 without code set") << 0x4E << QByteArray("0,47,0,2111") << invalid;
        QTest::newRow("4Eh start Y after end Y") << 0x4E << QByteArray("47,0,2,123") << invalid;
        // Each symbol is a pair of hex digits, so 24 digits are twelve symbols. The form is
        // correct and only the length is too much, hence the overflow answer.
        QTest::newRow("4Eh twelve Code 128 symbols")
            << 0x4E << QByteArray("0,47,0,A," + QByteArray(24, '1')) << overflow;
        QTest::newRow("5Ah two bytes") << 0x5A << QByteArray("\x20\x31") << invalid;
        QTest::newRow("31h write mask 8") << 0x31 << QByteArray("8") << invalid;
        QTest::newRow("21h with data")
            << 0x21 << QByteArray("1") << QStringLiteral("First Track: ") + invalid;
    }
    void unitRefusesMalformedData()
    {
        QFETCH(int, code);
        QFETCH(QByteArray, data);
        QFETCH(QString, line);
        Bench b;
        // With a card already in the unit, the card commands 21h and 31h have no reason to wait
        // for one.
        QVERIFY(b.start({QStringLiteral("--card")}));
        const auto c = static_cast<std::uint8_t>(code);
        const QByteArray request = packet(c, data);
        // Done by hand, because this test does not go through Bench::click().
        b.tap.clear();
        // Sends the packet past the buttons and composers, so the data reaches the unit exactly as
        // written in the table. The codes are not recorded as run either. The window divides the
        // 5000 ms by kTimeDivisor.
        b.window->SendCommand(BytesToHex(request), 5000);
        if (line.startsWith(QLatin1String("&H")))
            EXPECT_OK(b.endedWith(c, request, line));
        else
            EXPECT_OK(b.answered(c, request, line));
        // Every row expects the state of a new unit, whichever command it sent: refused data must
        // not be stored even in part.
        EXPECT_OK(b.unitShows(spaced(request),
                              {QStringLiteral("Print expansion buffer (0 of 8192 bytes): (empty)"),
                               QStringLiteral("Barcodes: (empty)"), QStringLiteral("Image register: (empty)"),
                               QStringLiteral("External characters: (none)"),
                               QStringLiteral("LED and buzzer: never set")}));
    }

    void everyCommandRanThroughItsButton()
    {
        // With only some functions selected, the set of codes is incomplete by design and proves
        // nothing, so the check is skipped.
        if (!WholePassRuns())
            QSKIP("Only some test functions ran.");
        // QtTest runs the functions in the order they are declared, so this one has to stay last:
        // a function added below it would record its codes too late. A command counts once its
        // button was clicked, whatever the outcome, as failures are reported where they occur.
        const QString never = CommandsNeverRun(codesRun(), commandName);
        QVERIFY2(never.isEmpty(), qPrintable(never));
    }
};

// Supplies main() with the application object that the widgets need. The moc output is included
// below because the class with Q_OBJECT is defined in a source file and not in a header.
QTEST_MAIN(TestConsoleE2e)
#include "test_console_e2e.moc"
