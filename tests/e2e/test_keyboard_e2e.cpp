// The console by keyboard alone, end to end: pelmora-unit as a child process, the real main window with the
// real message boxes, input boxes and composers, and every one of the 46 commands run with key events only,
// each sent to the widget that has the keyboard focus, as a person at the keyboard sends them. Buttons,
// options and boxes are reached with Tab and the arrow keys, wherever the focus order puts them.
//
// Each dot grid is drawn twice, once by keys and once by mouse, and the two runs must put the same bytes
// on the line.
#include "codec.h"
#include "command_button.h"
#include "commands.h"
#include "console_fixture.h"
#include "dialogs.h"
#include "dot_grid_widget.h"
#include "frm_pelmora.h"
#include "grid_gestures.h"
#include "line_tap.h"
#include "long_line_box.h"
#include "qt_serial_port.h"
#include "unit_process.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDeadlineTimer>
#include <QDialog>
#include <QElapsedTimer>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTimer>
#include <QtTest>

#include <functional>
#include <set>

using namespace pelmora;
using namespace pelmora::test;

namespace {

constexpr int kTimeDivisor = 5;
constexpr int kUnitWaitMs = 5000;
// A window that the keys never reach (no focus in it) is given up after this long.
constexpr int kStepPatienceMs = 10000;
// More Tab presses than the largest window has focus stops: a target not met in that many is unreachable.
constexpr int kMaxTabs = 300;

QByteArray packet(std::uint8_t code, const QByteArray& data = {})
{
    return HexToBytes(FramePacket(HexByte(code), BytesToHex(data)));
}

QString spaced(const QByteArray& bytes)
{
    return SpacedHex(BytesToHex(bytes));
}

QString commandName(std::uint8_t code)
{
    return HexByte(code) + QLatin1Char('h');
}

// Faults of the keys: a widget that could not be reached, no focus anywhere.
QStringList& keyFaults()
{
    static QStringList faults;
    return faults;
}

QWidget* focused()
{
    return QApplication::focusWidget();
}

void press(Qt::Key key, Qt::KeyboardModifiers modifiers = {})
{
    QWidget* target = focused();
    if (!target) {
        keyFaults() << QStringLiteral("no widget had the keyboard focus for key %1").arg(key);
        return;
    }
    QTest::keyClick(target, key, modifiers);
}

void typeText(const QString& text)
{
    if (QWidget* target = focused())
        QTest::keyClicks(target, text);
    else
        keyFaults() << QStringLiteral("no widget had the keyboard focus to type \"%1\"").arg(text);
}

// Presses Tab until the focused widget is the one wanted.
bool tabTo(const std::function<bool(QWidget*)>& wanted, const QString& what)
{
    for (int i = 0; i <= kMaxTabs && focused(); ++i) {
        if (wanted(focused()))
            return true;
        press(Qt::Key_Tab);
    }
    keyFaults() << QStringLiteral("Tab never reached %1 (the focus is on %2)")
                       .arg(what, focused() ? focused()->objectName() : QStringLiteral("nothing"));
    return false;
}

bool tabToName(const QString& name)
{
    return tabTo([&](QWidget* w) { return w->objectName() == name; }, name);
}

QString caption(const QAbstractButton* button)
{
    return button->text().remove(QLatin1Char('&'));
}

// Tab to the button with this caption, then Space.
void pressButton(const QString& text)
{
    if (tabTo(
            [&](QWidget* w) {
                auto* button = qobject_cast<QAbstractButton*>(w);
                return button && caption(button) == text;
            },
            QStringLiteral("the button \"%1\"").arg(text)))
        press(Qt::Key_Space);
}

void pressNamed(const QString& name)
{
    if (tabToName(name))
        press(Qt::Key_Space);
}

// A key of the barcode pad: reached by Tab where each key is a stop of its own, else Tab to the pad and the
// arrows row by row, as along a table.
void pressPadKey(const QString& name)
{
    const QRegularExpression padKey(QStringLiteral("^CmdKey\\d+$"));
    const int faultsBefore = int(keyFaults().size());
    if (tabToName(name)) {
        press(Qt::Key_Space);
        return;
    }
    // Tab alone does not get there: the pad is one stop.
    keyFaults().erase(keyFaults().begin() + faultsBefore, keyFaults().end());
    if (!tabTo([&](QWidget* w) { return padKey.match(w->objectName()).hasMatch(); },
               QStringLiteral("the key pad")))
        return;
    const auto moved = [](Qt::Key arrow) {
        QWidget* before = focused();
        press(arrow);
        return focused() != before;
    };
    while (moved(Qt::Key_Up)) {
    }
    do {
        while (moved(Qt::Key_Left)) {
        }
        do {
            if (focused()->objectName() == name) {
                press(Qt::Key_Space);
                return;
            }
        } while (moved(Qt::Key_Right));
    } while (moved(Qt::Key_Down));
    keyFaults() << QStringLiteral("neither Tab nor the arrows reached %1").arg(name);
}

// Replaces the text of the focused box: select everything, type over it.
void retype(const QString& text)
{
    press(Qt::Key_A, Qt::ControlModifier);
    typeText(text);
}

// Tab into an option group, then the arrows to the option; the arrows that move along a group depend on
// how it is laid out.
void chooseOption(const std::function<bool(QWidget*)>& inGroup, const QString& name)
{
    if (!tabTo(inGroup, name))
        return;
    for (const Qt::Key arrow : {Qt::Key_Down, Qt::Key_Right, Qt::Key_Up, Qt::Key_Left}) {
        for (int i = 0; i < 16 && focused() && focused()->objectName() != name; ++i)
            press(arrow);
    }
    if (!focused() || focused()->objectName() != name) {
        keyFaults() << QStringLiteral("the arrows never reached %1").arg(name);
        return;
    }
    press(Qt::Key_Space);
}

// An option of a numbered group: its name is the group's and a number.
void chooseOption(const QString& prefix, const QString& name)
{
    const QRegularExpression member(QStringLiteral("^%1\\d+$").arg(QRegularExpression::escape(prefix)));
    chooseOption([&](QWidget* w) { return member.match(w->objectName()).hasMatch(); }, name);
}

// What the operator does in one modal window, once it is up with the focus in it.
struct Step {
    QString window; // "msgbox", "input" or the window's object name
    std::function<void()> keys;
};

Step answerBox(const QString& button)
{
    return {QStringLiteral("msgbox"), [button] { pressButton(button); }};
}

Step answerInput(const QString& text)
{
    return {QStringLiteral("input"), [text] {
                retype(text);
                press(Qt::Key_Return);
            }};
}

// Runs the steps as their windows come up. A window that comes without a step, or a step whose window
// never gets the focus, is noted and the window closed, so that a fault does not hang the test.
class KeyboardOperator {
public:
    KeyboardOperator() { schedulePoll(); }

    // Steps for the next command; a window kept from an earlier one is a new window to them.
    void queue(const QList<Step>& steps)
    {
        m_steps += steps;
        m_handled = nullptr;
    }
    void setMainWindow(QWidget* window) { m_main = window; }
    [[nodiscard]] int pending() const { return int(m_steps.size()); }
    QStringList faults;

private:
    static QString kindOf(QWidget* modal)
    {
        if (qobject_cast<QMessageBox*>(modal))
            return QStringLiteral("msgbox");
        if (qobject_cast<QInputDialog*>(modal))
            return QStringLiteral("input");
        return modal->objectName();
    }

    // A fresh single-shot timer each time: a step that opens a window runs in a nested event loop, where a
    // repeating timer would not fire again until its slot had returned.
    void schedulePoll()
    {
        QTimer::singleShot(5, &m_context, [this] { poll(); });
    }

    void poll()
    {
        schedulePoll();
        activateAsAWindowManagerDoes();
        if (m_handled && !m_handled->isVisible())
            m_handled = nullptr;
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || modal == m_handled) {
            m_waiting.invalidate();
            return;
        }
        if (!m_waiting.isValid())
            m_waiting.start();
        const bool focusInside = focused() && focused()->window() == modal;
        const bool matches = !m_steps.isEmpty() && m_steps.first().window == kindOf(modal);
        if (focusInside && matches) {
            m_handled = modal;
            m_waiting.invalidate();
            const Step step = m_steps.takeFirst();
            step.keys();
            return;
        }
        if (m_waiting.elapsed() < (matches ? kStepPatienceMs : 500))
            return;
        faults
            << (matches
                    ? QStringLiteral("%1 came up but the keyboard focus never reached it").arg(kindOf(modal))
                    : QStringLiteral("%1 (\"%2\") came up, expected %3")
                          .arg(kindOf(modal), modal->windowTitle(),
                               m_steps.isEmpty() ? QStringLiteral("no window") : m_steps.first().window));
        m_waiting.invalidate();
        m_handled = modal;
        if (auto* dialog = qobject_cast<QDialog*>(modal))
            dialog->reject();
        else
            modal->close();
    }

    // A window manager gives the activation (and so the keyboard focus) back to the window below a
    // closed one; the offscreen platform and a bare X server have none, so the operator does it.
    void activateAsAWindowManagerDoes()
    {
        if (QApplication::activeWindow())
            return;
        QWidget* top = QApplication::activeModalWidget();
        if (!top)
            top = m_main;
        if (top && top->isVisible())
            top->activateWindow();
    }

    QList<Step> m_steps;
    QPointer<QWidget> m_main;
    QPointer<QWidget> m_handled;
    QElapsedTimer m_waiting;
    QObject m_context;
};

// How a dot grid is drawn in one run: keys on the focused grid, or mouse gestures (grid_gestures.h).
struct Drawing {
    QString keys;
    QString mouse;
};

std::function<void()> draw(const Drawing& drawing, bool byKeys)
{
    return [drawing, byKeys] {
        QWidget* editor = QApplication::activeModalWidget();
        auto* grid = editor ? editor->findChild<DotGridWidget*>(QStringLiteral("DotGrid")) : nullptr;
        if (!grid) {
            keyFaults() << QStringLiteral("no dot grid to draw on");
            return;
        }
        if (!byKeys) {
            useMouse(*grid, drawing.mouse);
            return;
        }
        if (tabToName(QStringLiteral("DotGrid")))
            pressKeys(focused(), drawing.keys);
    };
}

} // namespace

Q_DECLARE_METATYPE(Step)
Q_DECLARE_METATYPE(Drawing)

class TestKeyboardE2e : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        PELMORA_SKIP_WITHOUT_UNIT();
        QVERIFY(m_unit.start({QStringLiteral("--card")}));
        QVERIFY(m_tap.open(m_unit.devicePath()));
        StartOptions options;
        options.port1Device = m_tap.consoleDevice();
        options.timeDivisor = kTimeDivisor;
        options.endProgram = [] {};
        m_window = std::make_unique<FrmPelmora>(m_port, m_dialogs, options);
        m_operator.setMainWindow(m_window.get());
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
        m_window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
        QVERIFY(m_port.isOpen());
    }

    void cleanupTestCase() { m_window.reset(); }

    // GIVEN the console on the unit, a card inserted WHEN each command is run by keys alone THEN the unit
    // received its request and its framed answer shows in the Response box.
    void everyCommandByKeys_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<QList<Step>>("steps");
        QTest::addColumn<QByteArray>("request");
        const QList<Step> none;
        for (const int code : {0x58, 0x59, 0x95, 0x96, 0x21, 0x22, 0x23, 0x25, 0x26, 0x27, 0x29, 0x2A, 0x2B})
            QTest::newRow(qPrintable(commandName(code))) << code << none << packet(code);
        const struct {
            int code;
            const char* text;
        } tracks[] = {{0x35, "Reverse one"}, {0x36, "two 0123"},  {0x37, "three"},
                      {0x38, "Pelmora one"}, {0x39, "two: 0123"}, {0x3A, "three!"},
                      {0x3B, "TRACK%1^"},    {0x3C, "12345"},     {0x3D, "0123456789"}};
        for (const auto& t : tracks)
            QTest::newRow(qPrintable(commandName(t.code)))
                << t.code << QList<Step>{answerBox(QStringLiteral("Yes")), answerInput(QLatin1String(t.text))}
                << packet(t.code, t.text);
        QTest::newRow("31h") << 0x31 << QList<Step>{answerInput(QStringLiteral("7"))} << packet(0x31, "7");
        QTest::newRow("32h") << 0x32 << QList<Step>{answerInput(QStringLiteral("4"))} << packet(0x32, "4");
        QTest::newRow("40h") << 0x40 << none << packet(0x40);
        QTest::newRow("41h ESC G") << 0x41
                                   << QList<Step>{{QStringLiteral("FrmPrintBuffer"),
                                                   [] { pressNamed(QStringLiteral("CmdEsc_G")); }},
                                                  answerInput(QStringLiteral("5"))}
                                   << packet(0x41, "2,0,47,\x1bG5");
        QTest::newRow("41h typed, Ctrl+W") << 0x41
                                           << QList<Step>{{QStringLiteral("FrmPrintBuffer"),
                                                           [] {
                                                               if (tabToName(QStringLiteral("TxtPrint")))
                                                                   retype(QStringLiteral("Hello card"));
                                                               press(Qt::Key_W, Qt::ControlModifier);
                                                           }}}
                                           << packet(0x41, "2,0,47,Hello card");
        QTest::newRow("42h") << 0x42
                             << QList<Step>{{QStringLiteral("FrmPrintBuffer"),
                                             [] {
                                                 if (tabToName(QStringLiteral("TxtImageNo")))
                                                     retype(QStringLiteral("7"));
                                                 pressNamed(QStringLiteral("CmdNext"));
                                             }}}
                             << packet(0x42, "2,0,47,7");
        QTest::newRow("4Eh Code 128") << 0x4E
                                      << QList<Step>{{QStringLiteral("Frm4E"),
                                                      [] {
                                                          pressPadKey(QStringLiteral("CmdKey33"));
                                                          pressPadKey(QStringLiteral("CmdKey34"));
                                                          pressNamed(QStringLiteral("CmdNext"));
                                                      }}}
                                      << packet(0x4E, "0,47,0,A,2122");
        QTest::newRow("49h") << 0x49 << none << packet(0x49);
        QTest::newRow("5Ah")
            << 0x5A
            << QList<Step>{{QStringLiteral("Form5A"),
                            [] {
                                chooseOption(QStringLiteral("OptBuzzer"), QStringLiteral("OptBuzzer4"));
                                chooseOption(QStringLiteral("OptLEDColor"), QStringLiteral("OptLEDColor2"));
                                chooseOption(QStringLiteral("OptLED"), QStringLiteral("OptLED3"));
                                pressNamed(QStringLiteral("CmdNext"));
                            }}}
            << packet(0x5A, "322");
        QTest::newRow("5Bh") << 0x5B
                             << QList<Step>{answerBox(QStringLiteral("Yes")), answerBox(QStringLiteral("No"))}
                             << packet(0x5B, "0");
        QTest::newRow("91h") << 0x91 << QList<Step>{answerBox(QStringLiteral("Yes")), answerInput("12")}
                             << packet(0x91, "12");
        for (const int code : {0x54, 0x55, 0x53, 0x51})
            QTest::newRow(qPrintable(commandName(code))) << code << none << packet(code);
        QTest::newRow("50h No") << 0x50 << QList<Step>{answerBox(QStringLiteral("No"))} << packet(0x50, "0");
        for (const int code : {0x47, 0x46, 0x48})
            QTest::newRow(qPrintable(commandName(code)))
                << code << QList<Step>{answerInput(QStringLiteral("0"))} << packet(code, "0");
        QTest::newRow("5Fh") << 0x5F << none << packet(0x5F);
    }
    void everyCommandByKeys()
    {
        QFETCH(int, code);
        QFETCH(QList<Step>, steps);
        QFETCH(QByteArray, request);
        const Run r = run(static_cast<std::uint8_t>(code), steps);
        QVERIFY2(r.fault.isEmpty(), qPrintable(r.fault));
        QCOMPARE(spaced(m_tap.toUnit), spaced(request));
    }

    // GIVEN an editor WHEN the same drawing is made once by keys and once by mouse THEN the same bytes go out
    // and the unit takes them.
    void dotGridsByKeysAndByMouse_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<QStringList>("fields"); // coordinates or size option and registration number
        QTest::addColumn<Drawing>("drawing");
        QTest::addColumn<QByteArray>("request");
        // 1 x 24 at X 12, Y 37: rows 0 and 2, then the row selector of row 23.
        QTest::newRow("43h line") << 0x43 << QStringList{"12", "37"}
                                  << Drawing{"Space Down Down Space Ctrl+End R", "cell:0,0 cell:0,2 row:23"}
                                  << packet(0x43, "12,37,050080");
        // 40 x 40 at X 100, Y 10: the origin, column 2 set, row 1 set and cleared, the last cell.
        QTest::newRow("4Dh block") << 0x4D << QStringList{"100", "10"}
                                   << Drawing{"Space Right Right C Down Shift+R Ctrl+End Space",
                                              "cell:0,0 col:2 rowdbl:1 cell:39,39"}
                                   << packet(0x4D, "100,10,5,01000000000000000000FDFFFFFFFF" +
                                                       QByteArray(2 * 5 * 36, '0') + "0000000080");
        // 24 x 24, number 3: the top-left dot, the last column set, then its top dot cleared.
        QTest::newRow("44h 24 dot") << 0x44 << QStringList{"24", "3"}
                                    << Drawing{"Space End C Space", "cell:0,0 col:23 cell:23,0"}
                                    << packet(0x44, "0,3,010000" + QByteArray(2 * 3 * 22, '0') + "FEFFFF");
        // 8 x 16, number A: row 15 set; column 1 set and cleared by its double-click, the origin.
        QTest::newRow("45h 16 dot") << 0x45 << QStringList{"16", "A"}
                                    << Drawing{"Ctrl+End R Ctrl+Home Right Shift+C Left Space",
                                               "row:15 coldbl:1 cell:0,0"}
                                    << packet(0x45, "1,A,0180" + QByteArray(4, '0') +
                                                        QByteArray("0080").repeated(6));
    }
    void dotGridsByKeysAndByMouse()
    {
        QFETCH(int, code);
        QFETCH(QStringList, fields);
        QFETCH(Drawing, drawing);
        QFETCH(QByteArray, request);
        const auto c = static_cast<std::uint8_t>(code);
        QByteArray sent[2];
        for (const bool byKeys : {true, false}) {
            QList<Step> steps;
            if (c == 0x43 || c == 0x4D) {
                steps << Step{QStringLiteral("FrmExternalImage"), [fields, drawing, byKeys] {
                                  if (tabToName(QStringLiteral("TxtXCoordinate")))
                                      retype(fields.at(0));
                                  if (tabToName(QStringLiteral("TxtYCoordinate")))
                                      retype(fields.at(1));
                                  pressNamed(QStringLiteral("CmdSet"));
                                  draw(drawing, byKeys)();
                                  pressNamed(QStringLiteral("CmdNext"));
                              }};
            } else {
                steps << Step{QStringLiteral("FrmExternalFont"),
                              [fields, drawing, byKeys] {
                                  if (fields.at(0) == QLatin1String("16"))
                                      chooseOption(
                                          [](QWidget* w) {
                                              return w->objectName().endsWith(QLatin1String("dot"));
                                          },
                                          QStringLiteral("Opt16dot"));
                                  if (tabToName(QStringLiteral("ComboImageNo")))
                                      retype(fields.at(1));
                                  draw(drawing, byKeys)();
                                  pressNamed(QStringLiteral("CmdNext"));
                              }}
                      << answerBox(QStringLiteral("OK")); // the "Print Data" box
            }
            const Run r = run(c, steps);
            QVERIFY2(r.fault.isEmpty(), qPrintable(r.fault));
            QVERIFY2(r.answer.size() > 3 && r.answer.at(2) == '\x20',
                     qPrintable(QStringLiteral("%1 by %2: the unit answered \"%3\"")
                                    .arg(commandName(c), byKeys ? "keys" : "mouse", spaced(r.answer))));
            sent[byKeys ? 0 : 1] = m_tap.toUnit;
        }
        QCOMPARE(spaced(sent[0]), spaced(sent[1]));
        QCOMPARE(spaced(sent[0]), spaced(request));
    }

    // 52h waits for the wetted cleaning card; the unit is given one while the command waits.
    void cleaningByKeys()
    {
        QVERIFY(atUnit(QStringLiteral("remove"), QStringLiteral("Card taken out by hand.")));
        const int from = m_unit.output().size();
        QTimer poll;
        connect(&poll, &QTimer::timeout, this, [&] {
            if (m_unit.output().mid(from).contains(QLatin1String("waits for a card"))) {
                poll.stop();
                m_unit.console(QStringLiteral("insert"));
            }
        });
        poll.start(10);
        const Run r = run(0x52, {});
        QVERIFY2(r.fault.isEmpty(), qPrintable(r.fault));
        QCOMPARE(spaced(m_tap.toUnit), spaced(packet(0x52)));
        QVERIFY(r.answer.size() > 3 && r.answer.at(2) == '\x20');
    }

    void everyCommandRan()
    {
        if (!WholePassRuns())
            QSKIP("Only some test functions ran.");
        const QString never = CommandsNeverRun(m_codesRun, commandName);
        QVERIFY2(never.isEmpty(), qPrintable(never));
    }

private:
    struct Run {
        QString fault;
        QByteArray answer; // the unit's framed answer without its ACK, when it is in the Response box
    };
    // Tab to the command's button and press Space; the windows it opens are worked by the steps. Done once
    // the focus is back in the main window.
    Run run(std::uint8_t code, const QList<Step>& steps)
    {
        keyFaults().clear();
        m_operator.faults.clear();
        m_operator.queue(steps);
        m_codesRun.insert(code);
        QAbstractButton* button = m_window->commandButton(code);
        if (!tabTo([button](QWidget* w) { return w == button; }, caption(button)))
            return {commandName(code) + QStringLiteral(": ") + keyFaults().join(QStringLiteral("; "))};
        m_tap.clear();
        // The whole command runs inside the key press: its dialogs, its transaction.
        press(Qt::Key_Space);
        const bool back =
            QTest::qWaitFor([this] { return focused() && focused()->window() == m_window.get(); });
        QStringList faults = keyFaults() + m_operator.faults;
        if (m_operator.pending() != 0)
            faults << QStringLiteral("%1 windows never came").arg(m_operator.pending());
        if (!back)
            faults << QStringLiteral("the focus did not come back to the main window");
        if (!faults.isEmpty())
            return {commandName(code) + QStringLiteral(": ") + faults.join(QStringLiteral("; "))};
        if (!m_tap.fromUnit.startsWith('\x06'))
            return {commandName(code) +
                    QStringLiteral(": the unit answered \"%1\"").arg(spaced(m_tap.fromUnit))};
        const QString response = m_window->findChild<LongLineBox*>(QStringLiteral("TxtResponse"))->text();
        if (response != spaced(m_tap.fromUnit.mid(1)))
            return {commandName(code) +
                    QStringLiteral(": the Response box shows \"%1\", the unit answered \"%2\"")
                        .arg(response, spaced(m_tap.fromUnit))};
        return {{}, m_tap.fromUnit.mid(1)};
    }

    bool atUnit(const QString& command, const QString& note)
    {
        return m_unit.consoleUntil(command, note, kUnitWaitMs);
    }

    UnitProcess m_unit;
    LineTap m_tap;
    QtDialogService m_dialogs;
    QtSerialPortService m_port;
    std::unique_ptr<FrmPelmora> m_window;
    KeyboardOperator m_operator;
    std::set<std::uint8_t> m_codesRun;
};

QTEST_MAIN(TestKeyboardE2e)
#include "test_keyboard_e2e.moc"
