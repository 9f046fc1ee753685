// The main window on a fake line with the real Qt message boxes, input boxes and composers, every
// request answered with 20h: the setting of the tests that drive the real dialogs (see real_operator.h).
#pragma once

#include "console_fixture.h"
#include "dialogs.h"
#include "real_operator.h"

#include <QTest>
#include <QTimer>

#include <memory>

namespace pelmora::test {

struct RealConsole {
    RealConsole()
    {
        StartOptions options;
        options.timeDivisor = 100;
        options.endProgram = [] {};
        window = std::make_unique<FrmPelmora>(port, dialogs, options);
        port.onWrite = [this](const QByteArray& bytes) {
            const auto command = static_cast<std::uint8_t>(bytes.at(1));
            QTimer::singleShot(0, &port, [this, command] { port.deliver(AnswerFrame(command, 0x20)); });
        };
        window->show();
    }
    FakeSerialPort port;
    QtDialogService dialogs;
    std::unique_ptr<FrmPelmora> window;
};

// What the operator met: the windows as they came up, and how many steps were not taken.
struct OperatorRun {
    QList<SeenWindow> seen;
    int stepsLeft = 0;
    [[nodiscard]] QStringList titles() const
    {
        QStringList out;
        for (const SeenWindow& s : seen)
            out << s.title;
        return out;
    }
};

// The command's button clicked with the mouse, the operator then taking these steps at what opens.
inline OperatorRun ClickAsTheOperator(RealConsole& c, int code, const QStringList& steps)
{
    RealOperator op(*c.window, steps);
    QTest::mouseClick(c.window->commandButton(static_cast<std::uint8_t>(code)), Qt::LeftButton);
    return {op.seen, op.stepsLeft()};
}

// The row's command (column code) clicked, the operator taking the row's steps at the real boxes: every
// step is taken, the windows come up with the row's titles, and the line gets what was sent.
inline void OperatorAtRealBoxes(const QByteArray& sent)
{
    QFETCH(int, code);
    QFETCH(QStringList, steps);
    QFETCH(QStringList, titles);
    RealConsole c;
    const OperatorRun op = ClickAsTheOperator(c, code, steps);
    QCOMPARE(op.stepsLeft, 0);
    QCOMPARE(op.titles(), titles);
    QCOMPARE(c.port.written, sent);
}

} // namespace pelmora::test
