// The print buffer and image commands: each opens its composer with the main window hidden and sends
// what the composer left behind.
#include "codec.h"
#include "console_fixture.h"
#include "dot_grid_widget.h"

#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

using namespace pelmora;
using namespace pelmora::test;

namespace {
// Frames data as the program does: FramePacket takes the data as hex text and HexToBytes turns the
// framed text back into bytes. Data "0" for command 43 gives 02 43 30 03 70, where the last byte
// is the exclusive or of 43, 30 and 03.
QByteArray packet(const char* command, const QByteArray& data)
{
    return HexToBytes(FramePacket(QString::fromLatin1(command), BytesToHex(data)));
}
} // namespace

class TestPrintCommands : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void closedComposerSends_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<QByteArray>("sent");
        QTest::addColumn<QString>("title");
        QTest::newRow("41h print text") << 0x41 << packet("41", "2,0,47,Test Print")
                                        << "41h Data String = Control Header String + Text Data String";
        // An empty title means that the title is not compared in this row.
        QTest::newRow("43h line image") << 0x43 << packet("43", "0") << QString();
        QTest::newRow("4Dh block image") << 0x4D << packet("4D", "0") << QString();
        QTest::newRow("44h font") << 0x44 << packet("44", QByteArray(144, 'F'))
                                  << "44h Double byte external character registered font command";
        QTest::newRow("45h font") << 0x45 << packet("45", QByteArray(144, 'F'))
                                  << "45h Single byte external character registered font command";
        // Written out byte by byte, so this row does not depend on FramePacket. With no data the
        // check byte is 4E xor 03 = 4D.
        QTest::newRow("4Eh barcode") << 0x4E << QByteArray("\x02\x4E\x03\x4D", 4)
                                     << "4Eh Barcode Data Setting command";
    }
    // GIVEN a composer command WHEN the operator closes the composer with its close box
    // THEN the main window was hidden meanwhile, comes back, and the composer's opening data is sent.
    void closedComposerSends()
    {
        QFETCH(int, code);
        QFETCH(QByteArray, sent);
        QFETCH(QString, title);
        ConsoleFixture f;
        // Shown first, since a window that was never visible would pass the hidden check below
        // without having been hidden.
        f.window->show();
        f.answerEveryRequest();
        bool mainHidden = false;
        QString shownTitle;
        // Runs inside click(), while the composer is open. It only notes what it sees, because a
        // failing QVERIFY in here would leave the lambda and not the test case.
        f.dialogs.driveModal([&](QDialog* composer) {
            mainHidden = !f.window->isVisible();
            shownTitle = composer->windowTitle();
            composer->close();
        });
        f.window->commandButton(std::uint8_t(code))->click();
        QVERIFY(mainHidden);
        QVERIFY(f.window->isVisible());
        if (!title.isEmpty())
            QCOMPARE(shownTitle, title);
        QCOMPARE(f.port.writes.size(), 1);
        QCOMPARE(f.port.writes.first(), sent);
    }

    // Unlike the commands above, 42h sends nothing when its composer is just closed; only CmdNext
    // releases the data.
    void fortyTwoSendsOnlyWhatNextComposed()
    {
        ConsoleFixture f;
        f.answerEveryRequest();
        f.dialogs.driveModal([](QDialog* composer) { composer->close(); });
        f.window->commandButton(0x42)->click();
        QVERIFY(f.port.writes.isEmpty());

        // The first drive function was used up by the first click, so the second composer needs
        // one of its own.
        f.dialogs.driveModal(
            [](QDialog* composer) { composer->findChild<QPushButton*>(QStringLiteral("CmdNext"))->click(); });
        f.window->commandButton(0x42)->click();
        QCOMPARE(f.port.writes.size(), 1);
        // The data is "2,0,47,0". The check byte is the exclusive or of everything after the 02,
        // up to and including the 03, which gives 5C.
        QCOMPARE(f.port.writes.first(), QByteArray("\x02\x42\x32\x2C\x30\x2C\x34\x37\x2C\x30\x03\x5C", 12));
    }

    // GIVEN an editor command WHEN the operator draws and presses ">>" THEN the request carries exactly
    // what the editor composed, one byte per character.
    void editorResultIsSent_data()
    {
        // Each row is the outcome of one dot in the first cell, seen as the "01" that starts the
        // dot data. For 44h, 144 digits follow "0,0,"; for 45h, 72 digits. The image rows begin
        // with the coordinates typed in the test, 7 or 470 and then 38.
        QTest::addColumn<int>("code");
        QTest::addColumn<QByteArray>("sent");
        QTest::newRow("44h") << 0x44 << packet("44", "0,0,01" + QByteArray(142, '0'));
        QTest::newRow("45h") << 0x45 << packet("45", "0,0,01" + QByteArray(70, '0'));
        QTest::newRow("43h") << 0x43 << packet("43", "7,38,0100");
        QTest::newRow("4Dh") << 0x4D << packet("4D", "470,38,2,0100" + QByteArray(36, '0'));
    }
    void editorResultIsSent()
    {
        QFETCH(int, code);
        QFETCH(QByteArray, sent);
        ConsoleFixture f;
        f.answerEveryRequest();
        const bool font = code == 0x44 || code == 0x45;
        f.dialogs.driveModal([&](QDialog* editor) {
            // The image editors need their coordinates, confirmed with CmdSet, before the dot is
            // drawn; the font editors go straight to the grid.
            if (!font) {
                editor->findChild<QLineEdit*>(QStringLiteral("TxtXCoordinate"))
                    ->setText(code == 0x43 ? QStringLiteral("7") : QStringLiteral("470"));
                editor->findChild<QLineEdit*>(QStringLiteral("TxtYCoordinate"))
                    ->setText(QStringLiteral("38"));
                editor->findChild<QPushButton*>(QStringLiteral("CmdSet"))->click();
            }
            auto* grid = editor->findChild<DotGridWidget*>(QStringLiteral("DotGrid"));
            // Aims at the middle of the cell, so the click cannot land on a border or in a
            // neighbouring cell.
            QTest::mouseClick(grid, Qt::LeftButton, {}, grid->cellRect(0).center());
            editor->findChild<QPushButton*>(QStringLiteral("CmdNext"))->click();
        });
        // Queued behind the drive function, because the box comes up while that function is
        // pressing CmdNext. By then the script has already taken the drive answer, so this one is
        // next.
        if (font)
            f.dialogs.answerMsgBox(MsgBoxResult::Ok);
        f.window->commandButton(std::uint8_t(code))->click();
        QCOMPARE(f.port.writes.size(), 1);
        QCOMPARE(f.port.writes.first(), sent);
        // The font editor shows its data ("Print Data", OK only) before it closes; the image editor says
        // nothing.
        int boxes = 0;
        // The editor window itself is recorded here as well, so only the message boxes are looked
        // at.
        for (const AskedDialog& asked : f.dialogs.asked) {
            if (asked.kind != AskedDialog::MsgBox)
                continue;
            ++boxes;
            QCOMPARE(asked.title, QStringLiteral("Print Data"));
            QCOMPARE(asked.buttons, MsgBoxStyle::OkOnly);
            // Strips the start byte and the command in front, and the end byte and the check byte
            // behind. The 45h packet has 80 bytes, so the box must show the 76 characters between
            // them.
            QCOMPARE(asked.text.toLatin1(), sent.mid(2, sent.size() - 4));
        }
        // The loop alone would pass if no box had come up, so the count makes the font editor's
        // box required and the image editor's forbidden.
        QCOMPARE(boxes, font ? 1 : 0);
        QVERIFY(f.window->isVisible());
    }

    // The two commands share one sentence about command 41h, but 44h shows it in the first panel
    // and 45h in the second, so a mix-up of the panels is noticed.
    void fontCommandsSetThePanelsAgainAfterTheTransaction_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("panel1");
        QTest::addColumn<QString>("panel2");
        QTest::newRow("44h") << 0x44 << "Expand the registered font to print buffer by command 41h"
                             << "24 dot Double byte -> ESC G; 16 dot Double byte -> ESC I";
        QTest::newRow("45h") << 0x45 << "Single byte external character font register command"
                             << "Expand the registered font to print buffer by command 41h";
    }
    void fontCommandsSetThePanelsAgainAfterTheTransaction()
    {
        QFETCH(int, code);
        QFETCH(QString, panel1);
        QFETCH(QString, panel2);
        ConsoleFixture f;
        f.answerEveryRequest();
        f.dialogs.driveModal([](QDialog* composer) { composer->close(); });
        f.window->commandButton(std::uint8_t(code))->click();
        // Read after click() has returned, when the composer is closed and the request is done, so
        // these are the texts left for the operator.
        QCOMPARE(f.panel(1), panel1);
        QCOMPARE(f.panel(2), panel2);
    }

    void hintAndPanelsWhileTheComposerIsOpen()
    {
        ConsoleFixture f;
        QString hint;
        QString p1;
        f.dialogs.driveModal([&](QDialog* composer) {
            // Read while the composer is still open, since the command may set these texts again
            // once it closes.
            hint = f.hints();
            p1 = f.panel(1);
            composer->close();
        });
        f.window->commandButton(0x4E)->click();
        // Both texts were copied inside the drive function, so it does not matter here how the
        // request itself went.
        QCOMPARE(hint, QStringLiteral("         Send: STX 4Eh 'BarCode Control Header String' 'Barcode Data "
                                      "String' ETX BCC\r\nResponse: STX 4Eh Status ETX BCC"));
        QCOMPARE(p1, QStringLiteral("Barcode Data Setting Command"));
    }
};

QTEST_MAIN(TestPrintCommands)
#include "test_print_commands.moc"
