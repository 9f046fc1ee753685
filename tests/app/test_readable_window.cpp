// What the operator reads in the main window is there whole: every track's longest answer in the hints
// (wrapped inside its run of digits, scrolled where it is taller than its room), every prompt of the
// catalogue in its status panel, and the changing texts reach assistive technology.
#include "commands.h"
#include "console_fixture.h"
#include "frm_external_font.h"
#include "status_panel.h"
#include "wrapping_label.h"

#include <QAccessible>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStatusBar>
#include <QtTest>

using namespace pelmora;
using namespace pelmora::test;

namespace {

constexpr QPoint kHintsPlace{168, 528};
constexpr int kHintsRoomPx = 592 - 528; // down to the Syntax box

QString accessibleName(QWidget* w)
{
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(w);
    return face ? face->text(QAccessible::Name) : QString();
}

// Track text of a given length from the characters the track may hold.
QByteArray trackText(int length, char first, char last)
{
    QByteArray text;
    for (int i = 0; i < length; ++i)
        text.append(static_cast<char>(first + i % (last - first + 1)));
    return text;
}

} // namespace

class TestReadableWindow : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void hintsShowTheWholeAnswer_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<QByteArray>("data");
        const QByteArray track1 = trackText(76, 'A', 'Z');
        const QByteArray track2 = trackText(37, '0', '9');
        const QByteArray track3 = trackText(104, '0', '9');
        for (const int code : {0x21, 0x25, 0x29})
            QTest::addRow("%02Xh track 1, 76 characters", code) << code << track1;
        for (const int code : {0x22, 0x26, 0x2A})
            QTest::addRow("%02Xh track 2, 37 digits", code) << code << track2;
        for (const int code : {0x23, 0x27, 0x2B})
            QTest::addRow("%02Xh track 3, 104 digits", code) << code << track3;
        QTest::addRow("58h answer taller than the room") << 0x58 << trackText(400, '0', '9');
    }
    // GIVEN the window WHEN a track read brings its longest answer THEN the hints label holds the whole
    // decoded text, keeps its place, lays every line out within its width, and where it is taller than
    // its room, a scroll bar reaches all of it
    void hintsShowTheWholeAnswer()
    {
        QFETCH(int, code);
        QFETCH(QByteArray, data);
        ConsoleFixture f;
        f.window->show();
        QVERIFY(QTest::qWaitForWindowExposed(f.window.get()));
        f.answerEveryRequest(0x20, data);
        f.window->commandButton(std::uint8_t(code))->click();
        QTRY_VERIFY(!f.window->transactionRunning());
        auto* hints = f.window->findChild<QLabel*>(QStringLiteral("LblHints"));
        QVERIFY(hints->text().contains(
                    QString::fromLatin1(data).replace(QStringLiteral("\r\n"), QStringLiteral("<0D><0A>"))) ||
                hints->text().contains(QString::fromLatin1(data)));
        QCoreApplication::processEvents();

        // Laid out whole in its width: no line runs past the label, no line falls below it.
        QVERIFY2(hints->minimumSizeHint().width() <= hints->width(),
                 qPrintable(QStringLiteral("needs %1 px, has %2")
                                .arg(hints->minimumSizeHint().width())
                                .arg(hints->width())));
        QVERIFY(hints->heightForWidth(hints->width()) <= hints->height());
        QWidget* client = f.window->centralWidget();
        auto* area = qobject_cast<QScrollArea*>(hints->parentWidget() ? hints->parentWidget()->parentWidget()
                                                                      : nullptr);
        QVERIFY2(area, "the hints have a room of their own");
        // The room: its place, its width to the window's right margin and its height to the Syntax box.
        QCOMPARE(area->mapTo(client, QPoint(0, 0)), kHintsPlace);
        QCOMPARE(area->height(), kHintsRoomPx);
        QCOMPARE(area->mapTo(client, QPoint(area->width(), 0)).x(), 672);
        QVERIFY(hints->width() <= area->viewport()->width());
        // Taller than the room: the scroll bar reaches every line.
        QScrollBar* bar = area->verticalScrollBar();
        if (hints->height() > area->viewport()->height()) {
            QVERIFY(bar->isVisible());
            QVERIFY(code == 0x58); // the track reads fit without scrolling
            QCOMPARE(bar->maximum(), hints->height() - area->viewport()->height());
        } else {
            QCOMPARE(bar->maximum(), 0);
        }
        QCOMPARE(hints->font().pointSizeF(), area->font().pointSizeF() - 1.0);
    }

    // The prompts of every catalogue row, in the panel that shows them: whole, at a readable size.
    // A label keeps what it measured of its last texts: after other texts and a new font it measures and
    // draws as a label that was given only the last text and font.
    void aLabelMeasuresAsAFreshOneAfterChanges_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("before");
        QTest::addColumn<qreal>("pointSize");
        const QString hint =
            QStringLiteral("         Send: STX 58h ETX 5Bh\r\nResponse: ACK STX 58h Status Data ETX BCC");
        QTest::newRow("hint, then the hint with its answer")
            << hint + QStringLiteral("\r\nROM Version: V1.0") << hint << 8.0;
        QTest::newRow("the hint again, after its answer")
            << hint << hint + QStringLiteral("\r\nROM Version: V1.0") << 8.0;
        QTest::newRow("a run of digits after prose")
            << QString::fromLatin1(trackText(300, '0', '9')) << hint << 8.0;
        QTest::newRow("the same text in a larger font") << hint << hint << 14.0;
        QTest::newRow("emptied") << QString() << hint << 8.0;
    }
    void aLabelMeasuresAsAFreshOneAfterChanges()
    {
        QFETCH(QString, text);
        QFETCH(QString, before);
        QFETCH(qreal, pointSize);
        QFont font = QApplication::font();
        font.setPointSizeF(8.0);
        WrappingLabel used;
        used.setFont(font);
        for (const QString& t : {before, text, before}) {
            used.setText(t);
            for (const int width : {60, 200, 500})
                (void)used.heightForWidth(width);
            (void)used.sizeHint();
            (void)used.minimumSizeHint();
        }
        used.setText(text);
        font.setPointSizeF(pointSize);
        used.setFont(font);
        WrappingLabel fresh(text, nullptr);
        fresh.setFont(font);
        for (const int width : {60, 200, 500}) {
            QCOMPARE(used.heightForWidth(width), fresh.heightForWidth(width));
            QCOMPARE(used.widestLine(width), fresh.widestLine(width));
        }
        QCOMPARE(used.sizeHint(), fresh.sizeHint());
        QCOMPARE(used.minimumSizeHint(), fresh.minimumSizeHint());
        QCOMPARE(used.naturalWidth(), fresh.naturalWidth());
        used.resize(200, used.heightForWidth(200));
        fresh.resize(used.size());
        QCOMPARE(used.grab().toImage(), fresh.grab().toImage());
    }

    void everyPromptFitsItsPanel()
    {
        ConsoleFixture f;
        f.window->show();
        QVERIFY(QTest::qWaitForWindowExposed(f.window.get()));
        for (const int n : {1, 2}) {
            auto* panel = f.window->findChild<StatusPanel*>(QStringLiteral("StatusPanel%1").arg(n));
            QVERIFY(panel);
            QCOMPARE(panel->width(), n == 1 ? 380 : 300);
            for (const CommandInfo& c : CommandTable()) {
                const QString prompt = QString::fromLatin1(n == 1 ? c.panel1 : c.panel2);
                panel->setText(prompt);
                const QFont font = panel->fittedFont();
                QVERIFY2(font.pointSizeF() >= StatusPanel::kReadablePointSize, qPrintable(prompt));
                const QRect room = panel->contentsRect();
                const QRect need = QFontMetrics(font).boundingRect(room, panel->fittedFlags(), prompt);
                QVERIFY2(need.width() <= room.width() && need.height() <= room.height(),
                         qPrintable(QStringLiteral("%1: %2x%3 in %4x%5")
                                        .arg(prompt)
                                        .arg(need.width())
                                        .arg(need.height())
                                        .arg(room.width())
                                        .arg(room.height())));
            }
        }
    }

    // GIVEN a command that waits WHEN its prompts show THEN the whole texts are the panels' tool tips
    // and what assistive technology reads, as are the hints
    void changingTextsReachAssistiveTechnology()
    {
        ConsoleFixture f;
        f.window->show();
        QStringList seen;
        f.port.onWrite = [&](const QByteArray&) {
            for (const char* name : {"StatusPanel1", "StatusPanel2", "LblHints"}) {
                auto* label = f.window->findChild<QLabel*>(QLatin1String(name));
                seen << label->text() << accessibleName(label);
                if (qstrcmp(name, "LblHints") != 0)
                    seen << label->toolTip();
            }
            QTimer::singleShot(0, &f.port, [&] { f.port.deliver(AnswerFrame(0x21, 0x20, "TRACK ONE")); });
        };
        f.window->commandButton(0x21)->click();
        const CommandInfo& c = *FindCommand(0x21);
        const QString p1 = QString::fromLatin1(c.panel1);
        const QString p2 = QString::fromLatin1(c.panel2);
        QCOMPARE(seen.mid(0, 6), (QStringList{p1, p1, p1, p2, p2, p2}));
        QCOMPARE(seen.at(7), seen.at(6));
        auto* hints = f.window->findChild<QLabel*>(QStringLiteral("LblHints"));
        QVERIFY(hints->text().endsWith(QStringLiteral("TRACK ONE")));
        QCOMPARE(accessibleName(hints), hints->text());
        QCOMPARE(hints->accessibleDescription(), QStringLiteral("Hints"));
        // An editor's status panel, as its text changes.
        Common common;
        ScriptedDialogs dialogs;
        FrmExternalFont editor(common, dialogs);
        editor.show();
        editor.findChild<QRadioButton*>(QStringLiteral("Opt16dot"))->setChecked(true);
        auto* status = editor.findChild<QLabel*>(QStringLiteral("StatusBarExImagePanel"));
        QCOMPARE(status->text(),
                 QStringLiteral("16 dot font is invalid on Japan, China, HK & Taiwan version"));
        QCOMPARE(accessibleName(status), status->text());
    }
};

QTEST_MAIN(TestReadableWindow)
#include "test_readable_window.moc"
