// How the composers and editors close: Escape leaves a drawing alone, and a print data composer closed
// while one of its boxes is open still sends its control header, once.
#include "codec.h"
#include "console_fixture.h"
#include "dialogs.h"
#include "real_console.h"
#include "real_operator.h"

#include <QtTest>

using namespace pelmora;
using namespace pelmora::test;

namespace {

QByteArray packet(const char* command, const QByteArray& data)
{
    return HexToBytes(FramePacket(QString::fromLatin1(command), BytesToHex(data)));
}

} // namespace

class TestComposerClosing : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void escapeKeepsTheEditorOpen_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<QByteArray>("closed"); // what the close box then sends
        QTest::newRow("44h") << 0x44 << packet("44", QByteArray(144, 'F'));
        QTest::newRow("45h") << 0x45 << packet("45", QByteArray(144, 'F'));
        QTest::newRow("43h") << 0x43 << packet("43", "0");
        QTest::newRow("4Dh") << 0x4D << packet("4D", "0");
    }
    // GIVEN an editor WHEN the operator presses Escape THEN it stays open and nothing is sent; its close
    // box still sends what closing leaves behind
    void escapeKeepsTheEditorOpen()
    {
        QFETCH(int, code);
        QFETCH(QByteArray, closed);
        ConsoleFixture f;
        f.window->show();
        f.answerEveryRequest();
        bool openAfterEscape = false;
        int sentBeforeClose = -1;
        f.dialogs.driveModal([&](QDialog* editor) {
            QTest::keyClick(editor, Qt::Key_Escape);
            if (QWidget* focus = editor->focusWidget())
                QTest::keyClick(focus, Qt::Key_Escape);
            QCoreApplication::processEvents();
            openAfterEscape = editor->isVisible();
            sentBeforeClose = int(f.port.writes.size());
            editor->close();
        });
        f.window->commandButton(std::uint8_t(code))->click();
        QVERIFY(openAfterEscape);
        QCOMPARE(sentBeforeClose, 0);
        QCOMPARE(f.port.writes.size(), 1);
        QCOMPARE(f.port.writes.first(), closed);
    }

    void headerOnceWhateverFinishesFirst_data()
    {
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QByteArray>("sent");
        const QByteArray esc("\x1B");
        QTest::newRow("input box answered, then the window closes")
            << QStringList{"click:CmdEsc_G", "type:5"} << packet("41", "2,0,47," + esc + "G5");
        QTest::newRow("window closed while the input box is open")
            << QStringList{"click:CmdEsc_G", "closeWindow:FrmPrintBuffer", "type:5"}
            << packet("41", "2,0,47," + esc + "G5");
        QTest::newRow("window closed while the Notice is open, then Yes")
            << QStringList{"click:CmdEsc_i", "closeWindow:FrmPrintBuffer", "key:y", "type:3"}
            << packet("41", "2,0,47," + esc + "i3");
        QTest::newRow("window closed while the Notice is open, then No")
            << QStringList{"click:CmdEsc_I", "closeWindow:FrmPrintBuffer", "key:n"}
            << packet("41", "2,0,47,Test Print");
    }
    // GIVEN the 41h composer with a sequence button's box open WHEN the window is closed from outside
    // before or after the box is answered THEN the packet carries the control header once, in front
    void headerOnceWhateverFinishesFirst()
    {
        QFETCH(QStringList, steps);
        QFETCH(QByteArray, sent);
        RealConsole c;
        QCOMPARE(ClickAsTheOperator(c, 0x41, steps).stepsLeft, 0);
        QCOMPARE(c.port.written, sent);
        QVERIFY(c.window->isVisible());
    }
};

QTEST_MAIN(TestComposerClosing)
#include "test_composer_closing.moc"
