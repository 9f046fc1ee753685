// pelmora-cli's reading of words: run-file lines, text escapes, every catalogue row reachable by its
// code with the dialogs' defaults, the lines of a run with their bound, and the program's own options
// with the environment's defaults.
#include "codec.h"
#include "command_line.h"
#include "commands.h"
#include "invocation.h"
#include "line_source.h"
#include "words.h"

#include <QtTest>

#include <memory>
#include <sys/wait.h>
#include <unistd.h>

using namespace pelmora;
using namespace pelmora::cli;

// Feeds text through the command-line reading code as far as the finished packet, sending nothing:
// SplitLine, LineSource, ParseInvocation, ExpandEscapes and ParseCommand are called directly and
// their results compared with expected values. Most tests come in pairs: a _data slot fills a
// table, and Qt Test runs the slot of the same name once per row. The column names and types used
// in the two must agree, since rows are fetched by name. The class has no data members, so no test
// depends on another having run first.
class TestCliWords : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void splitLine_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QStringList>("words");
        QTest::newRow("plain") << "46 --method 1" << true << QStringList{"46", "--method", "1"};
        QTest::newRow("double quotes")
            << "41 --text \"Test Print\"" << true << QStringList{"41", "--text", "Test Print"};
        QTest::newRow("single quotes") << "'a b'  c" << true << QStringList{"a b", "c"};
        // The word reaches the parser as a\"b\e: the backslashes stay in it, and the escaped quote
        // does not end the quoted part.
        QTest::newRow("escape kept for the text")
            << "35 --text \"a\\\"b\\e\"" << true << QStringList{"35", "--text", "a\\\"b\\e"};
        QTest::newRow("comment after a command") << "58   # ROM version" << true << QStringList{"58"};
        QTest::newRow("comment line") << "# nothing" << true << QStringList{};
        QTest::newRow("hash inside a word")
            << "91 --setting A#1" << true << QStringList{"91", "--setting", "A#1"};
        QTest::newRow("quoted hash") << "41 --text \"#1\"" << true << QStringList{"41", "--text", "#1"};
        QTest::newRow("unclosed quote") << "41 --text \"open" << false << QStringList{};
    }
    void splitLine()
    {
        QFETCH(QString, line);
        QStringList words;
        QString error;
        QTEST(SplitLine(line, &words, &error), "ok");
        // The words are compared only when no error was set, so the empty list in the
        // unclosed-quote row is never checked.
        if (error.isEmpty())
            QTEST(words, "words");
    }

    // The lines of a run as they come: CR LF taken as a line break, the last line without one, and a line
    // past the bound given as too long with its start only, the next line intact.
    void lineSource_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QStringList>("lines"); // "TOO LONG: start" for a line past the bound
        // One byte past the bound is the shortest line that must be refused.
        const QByteArray longLine(LineSource::kMaxLineBytes + 1, 'x');
        QTest::newRow("plain") << QByteArray("58\n59\n") << QStringList{"58", "59"};
        // The empty line in the middle is given as a line of its own, which keeps the line count
        // at 3.
        QTest::newRow("CR LF and no last break") << QByteArray("58\r\n\n59") << QStringList{"58", "", "59"};
        QTest::newRow("empty") << QByteArray() << QStringList{};
        QTest::newRow("too long, then a line") << longLine + "\n58\n"
                                               << QStringList{QStringLiteral("TOO LONG: xxxx"), "58"};
        QTest::newRow("too long at the end") << longLine << QStringList{QStringLiteral("TOO LONG: xxxx")};
        // The line break does not count towards the bound: exactly kMaxLineBytes bytes plus a
        // break is still an ordinary line.
        QTest::newRow("at the bound")
            << QByteArray(LineSource::kMaxLineBytes, 'y') + "\n"
            << QStringList{QStringLiteral("%1 bytes").arg(LineSource::kMaxLineBytes)};
    }
    void lineSource()
    {
        QFETCH(QByteArray, text);
        QFETCH(QStringList, lines);
        // The same lines from memory and from a pipe read as it arrives.
        for (const bool fromPipe : {false, true}) {
            int fds[2] = {-1, -1};
            std::unique_ptr<LineSource> source;
            if (fromPipe) {
                QVERIFY(::pipe(fds) == 0);
                // A child process does the writing because a pipe holds only a limited amount: one
                // process writing a long text before reading any of it could block forever. The
                // child leaves through _exit so that it runs none of the exit handlers and flushes
                // none of the buffers copied from the test process.
                if (::fork() == 0) {
                    ::close(fds[0]);
                    qsizetype done = 0;
                    while (done < text.size()) {
                        // write may take fewer bytes than offered, so each turn goes on from the
                        // count already written.
                        const auto n =
                            ::write(fds[1], text.constData() + done, static_cast<size_t>(text.size() - done));
                        if (n <= 0)
                            break;
                        done += n;
                    }
                    ::_exit(0);
                }
                ::close(fds[1]);
                // The parent has closed its own write end by now; while any write end stays open,
                // reading the pipe never comes to end of file and the loop below could not finish.
                source = std::make_unique<LineSource>(fds[0], nullptr);
            } else {
                source = std::make_unique<LineSource>(text);
            }
            QStringList got;
            QByteArray line;
            for (LineSource::Next n; (n = source->next(&line)) != LineSource::Next::End;) {
                // Any other result fails the row here instead of being counted as a line.
                QVERIFY(n == LineSource::Next::Line || n == LineSource::Next::TooLong);
                QVERIFY(line.size() <= LineSource::kMaxLineBytes);
                // Long content is shortened before comparing: a refused line to its first four
                // bytes, a line over 100 bytes to its length, so the table needs no huge strings.
                if (n == LineSource::Next::TooLong)
                    got << QStringLiteral("TOO LONG: ") + QString::fromLatin1(line.left(4));
                else
                    got << (line.size() > 100 ? QStringLiteral("%1 bytes").arg(line.size())
                                              : QString::fromLatin1(line));
            }
            // The line number counts the lines handed out, with empty and too long ones included,
            // and stays 0 for an empty text.
            QCOMPARE(source->lineNumber(), lines.size());
            QCOMPARE(got, lines);
            if (fromPipe) {
                ::close(fds[0]);
                ::wait(nullptr);
            }
        }
    }

    // The program's options, then PELMORA_PORT and PELMORA_BAUD; the hint about the default port only
    // when neither the option nor the environment chose it.
    void invocation_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("envPort");
        QTest::addColumn<QString>("envBaud");
        QTest::addColumn<int>("status"); // -2 when it goes on
        QTest::addColumn<QString>("port");
        QTest::addColumn<int>("baud");
        QTest::addColumn<bool>("hint");
        const QString com1 = QStringLiteral("/dev/ttyS0");
        QTest::newRow("defaults") << QStringList{"58"} << QString() << QString() << -2 << com1 << 9600
                                  << true;
        QTest::newRow("environment") << QStringList{"58"} << "/dev/ttyUSB3"
                                     << "38400" << -2 << "/dev/ttyUSB3" << 38400 << false;
        QTest::newRow("options over the environment")
            << QStringList{"--port", "/dev/ttyACM0", "--baud", "2400", "58"} << "/dev/ttyUSB3"
            << "38400" << -2 << "/dev/ttyACM0" << 2400 << false;
        // Only the status counts in a row that ends with 2; the port, baud and hint given here
        // fill the columns but are not compared.
        QTest::newRow("environment speed refused")
            << QStringList{"58"} << QString() << "115200" << 2 << com1 << 9600 << true;
        QTest::newRow("no command") << QStringList{"--json"} << QString() << QString() << 2 << QString()
                                    << 9600 << true;
        QTest::newRow("--dry-run and --json") << QStringList{"--dry-run", "--json", "58"} << QString()
                                              << QString() << -2 << com1 << 9600 << true;
    }
    void invocation()
    {
        QFETCH(QStringList, args);
        QFETCH(QString, envPort);
        QFETCH(QString, envBaud);
        QFETCH(int, status);
        // Stands in for the real environment, so variables set on the machine running the test
        // cannot change the outcome. An empty envPort or envBaud plays the part of an unset
        // variable.
        const auto env = [&](const char* name) {
            return qstrcmp(name, "PELMORA_PORT") == 0   ? envPort
                   : qstrcmp(name, "PELMORA_BAUD") == 0 ? envBaud
                                                        : QString();
        };
        Invocation inv;
        ErrorReport report;
        const std::optional<int> ended = ParseInvocation(args, env, &inv, &report);
        // An empty optional means the program goes on; it becomes -2 so that one int column covers
        // both outcomes.
        QCOMPARE(ended.value_or(-2), status);
        if (ended)
            return;
        QTEST(inv.port, "port");
        QTEST(inv.baud, "baud");
        QTEST(!DefaultPortHint(inv).isEmpty(), "hint");
        // Taken from the arguments themselves, so the table needs no column for it.
        QCOMPARE(inv.dryRun, args.contains(QLatin1String("--dry-run")));
    }

    void escapes_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("expanded");
        // The C++ escape \x1B stops at G, which is no hex digit, so the expected text is the ESC
        // byte followed by G5.
        QTest::newRow("ESC") << "\\eG5" << true << QStringLiteral("\x1BG5");
        QTest::newRow("CR LF") << "a\\r\\nb" << true << QStringLiteral("a\r\nb");
        QTest::newRow("hex") << "\\x41\\x7e" << true << QStringLiteral("A~");
        QTest::newRow("backslash") << "a\\\\b" << true << QStringLiteral("a\\b");
        QTest::newRow("unknown") << "\\q" << false << QString();
        // \x takes two hex digits; a single one is refused, not read as 4.
        QTest::newRow("short hex") << "\\x4" << false << QString();
        QTest::newRow("lone backslash") << "a\\" << false << QString();
    }
    void escapes()
    {
        QFETCH(QString, text);
        QString expanded;
        QString error;
        const bool ok = ExpandEscapes(text, &expanded, &error);
        QTEST(ok, "ok");
        // The error text must be set on failure and stay empty on success.
        QCOMPARE(error.isEmpty(), ok);
        if (ok)
            QTEST(expanded, "expanded");
    }

    // Every row of the catalogue has a parser: with the options a row needs, each sends its own code with
    // its row's time-out (or --timeout's), and a fixed row its packet as the table holds it.
    void everyRowIsReachable()
    {
        const QTemporaryDir dir;
        const QString pic = dir.filePath(QStringLiteral("dot.pbm"));
        QFile file(pic);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // A plain-text PBM picture, one pixel wide and one high, with that pixel black.
        file.write("P1\n1 1\n1\n");
        file.close();
        for (const CommandInfo& row : CommandTable()) {
            QStringList words{HexByte(row.code)};
            switch (row.kind) {
            case ParamKind::DischargeChoice:
                words << QStringLiteral("--discharge") << QStringLiteral("front");
                break;
            case ParamKind::CleaningButton:
                words << QStringLiteral("--enable") << QStringLiteral("--yes");
                break;
            case ParamKind::Setting:
                words << QStringLiteral("--setting") << QStringLiteral("1") << QStringLiteral("--yes");
                break;
            case ParamKind::ExternalImage:
            // Font rows get the same picture file as image rows.
            case ParamKind::ExternalFont:
                words << pic;
                break;
            // The remaining kinds must parse from the code alone, which checks that their defaults
            // are enough.
            default:
                break;
            }
            // Each row is parsed twice: without a time-out, expecting the row's own, then with
            // 1234, which must replace it.
            for (const std::optional<int> timeout : {std::optional<int>(), std::optional<int>(1234)}) {
                Request request;
                QString error;
                QVERIFY2(ParseCommand(words, {timeout, false}, &request, &error),
                         qPrintable(words.join(QLatin1Char(' ')) + QStringLiteral(": ") + error));
                // The packet is hex text, two digits a byte: digits 0 and 1 are the leading 02,
                // digits 2 and 3 the code.
                QCOMPARE(request.packetHex.mid(2, 2), HexByte(row.code));
                // The last byte is the check byte, worked out again here over all that stands
                // before it.
                QCOMPARE(request.packetHex.right(2), CalcBcc(request.packetHex.chopped(2)));
                QCOMPARE(request.timeoutMs, timeout.value_or(row.timeoutMs));
                if (row.kind == ParamKind::Fixed)
                    QCOMPARE(request.packetHex, QString::fromLatin1(row.fixedPacket));
            }
        }
    }

    // 4Eh's words: each --type word names its family's type, --subscript the one with the text under the
    // bars; the code set and CODABAR letters are the unit's; a wrong word is named with what it may be.
    void barcodeWords_data()
    {
        QTest::addColumn<QStringList>("words");
        QTest::addColumn<QString>("result"); // the data sent, or the error

        // The first entry of options is the value of --data, so it must come before any option
        // word.
        const auto row = [](const char* name, const QStringList& options, const char* result) {
            QTest::newRow(name) << (QStringList{"4E", "--data"} + options) << QString::fromLatin1(result);
        };
        // In set A the characters 0 and 1 have the values 16 and 17, sent as hex 10 and 11, hence
        // 1011.
        row("Code 128 by default", {"01"}, "0,47,0,A,1011");
        // Set C takes the digits as a pair, so 01 is the single value 1, sent as 01. The
        // lower-case c is accepted and sent as C.
        row("Code 128 set C", {"01", "--set", "c"}, "0,47,0,C,01");
        row("Code 128 with subscript", {"01", "--type", "code128", "--subscript"}, "0,47,1,A,1011");
        row("Code 39 as named", {"1", "--type", "Code 39"}, "0,47,2,1");
        row("ITF with subscript", {"12", "--type", "ITF", "--subscript"}, "0,47,5,12");
        row("CODABAR start B stop D", {"1", "--type", "CODABAR", "--start", "b", "--end", "D"},
            "0,47,6,BD,1");
        row("unknown type", {"1", "--type", "EAN13"},
            "4E --type: \"EAN13\" is none of CODE128, CODE39, ITF, CODABAR");
        row("code set D", {"01", "--set", "D"}, "4E --set: \"D\" is none of A, B, C");
        // Both letters are valid singly, so this row fails if the word is merely looked up as a
        // piece of "ABC".
        row("code set of two letters", {"01", "--set", "AB"}, "4E --set: \"AB\" is none of A, B, C");
        row("code set for Code 39", {"1", "--type", "CODE39", "--set", "A"},
            "4E --set: only Code 128 has code sets");
        row("CODABAR stop E", {"1", "--type", "CODABAR", "--end", "E"},
            "4E --end: \"E\" is none of A, B, C, D");
    }
    void barcodeWords()
    {
        QFETCH(QStringList, words);
        QFETCH(QString, result);
        Request request;
        QString error;
        if (ParseCommand(words, {}, &request, &error)) {
            const QString hex = request.packetHex;
            // Drops four hex digits at each end, 02 and the code in front, 03 and the check byte
            // behind, leaving the data.
            QCOMPARE(QString::fromLatin1(HexToBytes(hex.mid(4, hex.size() - 8))), result);
        } else {
            // A row expecting data that is refused also lands here, and the failure then shows the
            // error text.
            QCOMPARE(error, result);
        }
    }

    void rawFramesAnyCode_data()
    {
        QTest::addColumn<QStringList>("words");
        QTest::addColumn<QString>("packet");
        // The check byte is the XOR of the code, the data and the closing 03: 5A^33^32^32^03 = 6A.
        // The leading 02 is left out.
        QTest::newRow("hex data") << QStringList{"raw", "5A", "--hex", "33 32 32"}
                                  << QStringLiteral("025A333232036A");
        // The text goes out as its character codes 31 and 32. As 31^32^03 is 0, the check byte
        // equals the code, 91.
        QTest::newRow("text data") << QStringList{"raw", "91", "--text", "12"}
                                   << QStringLiteral("0291313203"
                                                     "91");
        QTest::newRow("no data") << QStringList{"raw", "21"} << QStringLiteral("02210322");
        // A single digit is padded to a full byte, 07, and 07^03 gives 04.
        QTest::newRow("unknown code") << QStringList{"raw", "7"} << QStringLiteral("02070304");
    }
    void rawFramesAnyCode()
    {
        QFETCH(QStringList, words);
        Request request;
        QString error;
        QVERIFY2(ParseCommand(words, {}, &request, &error), qPrintable(error));
        QTEST(request.packetHex, "packet");
    }
};

QTEST_GUILESS_MAIN(TestCliWords)
#include "test_cli_words.moc"
