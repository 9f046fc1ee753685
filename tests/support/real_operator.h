// An operator at the real Qt message boxes, input boxes and composer windows: each time a new modal
// window comes up, the next step of the script runs on it, and what the window and the main window
// showed at that moment is recorded.
#pragma once

#include "frm_pelmora.h"

#include <QApplication>
#include <QDialog>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

namespace pelmora::test {

struct SeenWindow {
    QString kind; // "msgbox", "input" or the window's object name
    QString title;
    QString text;   // message, or the input box's prompt
    QString value;  // the input box's reply as it opened
    int icon = 0;   // QMessageBox::Icon
    QString hint;   // LblHints of the main window while the window was up
    QString panel1; // the main window's status panels meanwhile
    QString panel2;
    bool mainVisible = false;
};

// Steps: "Return", "Escape", "Close" (the close box), "key:y" (one letter), "type:TEXT" (replaces the
// reply and presses Return), "click:NAME" (clicks the named button or option), "closeWindow:NAME"
// (closes the named top-level window, as from outside, while this one stays up). A window that is still
// up after a step takes the next one.
class RealOperator {
public:
    RealOperator(FrmPelmora& window, QStringList steps) : m_window(window), m_steps(std::move(steps))
    {
        schedulePoll();
    }

    QList<SeenWindow> seen;
    [[nodiscard]] int stepsLeft() const { return int(m_steps.size()); }

private:
    [[nodiscard]] QString mainText(const char* name) const
    {
        auto* label = m_window.findChild<QLabel*>(QLatin1String(name));
        return label ? label->text() : QString();
    }

    // A fresh single-shot timer each time: a step that opens a box inside a click runs in a nested event
    // loop, where a repeating timer would not fire again until its own slot had returned.
    void schedulePoll()
    {
        QTimer::singleShot(5, &m_context, [this] { poll(); });
    }

    void poll()
    {
        schedulePoll();
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || modal->property("pelmoraSeen").toBool())
            return;
        modal->setProperty("pelmoraSeen", true);
        SeenWindow s;
        s.title = modal->windowTitle();
        s.hint = mainText("LblHints");
        s.panel1 = mainText("StatusPanel1");
        s.panel2 = mainText("StatusPanel2");
        s.mainVisible = m_window.isVisible();
        if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            s.kind = QStringLiteral("msgbox");
            s.text = box->text();
            s.icon = box->icon();
        } else if (auto* input = qobject_cast<QInputDialog*>(modal)) {
            s.kind = QStringLiteral("input");
            s.text = input->labelText();
            s.value = input->textValue();
        } else {
            s.kind = modal->objectName();
        }
        seen.append(s);
        // Several steps may act on one window; a step that closes it ends its turn.
        while (!m_steps.isEmpty()) {
            const QString step = m_steps.takeFirst();
            if (!act(modal, step))
                break;
        }
    }

    // Returns true when the window stays up for the next step (a step it ignored, such as Escape at a
    // Yes/No box, leaves it up).
    static bool act(QWidget* modal, const QString& step)
    {
        if (step == QLatin1String("Return")) {
            QTest::keyClick(modal, Qt::Key_Return);
        } else if (step == QLatin1String("Escape")) {
            QTest::keyClick(modal, Qt::Key_Escape);
        } else if (step == QLatin1String("Close")) {
            modal->close();
        } else if (step.startsWith(QLatin1String("closeWindow:"))) {
            // Another window closed from outside (the window manager, another program) while this one is up.
            for (QWidget* w : QApplication::topLevelWidgets())
                if (w->objectName() == step.mid(12) && w->isVisible())
                    w->close();
        } else if (step.startsWith(QLatin1String("key:"))) {
            QTest::keyClick(modal, step.at(4).toLatin1());
            // A message box's shortcut letter clicks its button a moment later, animated.
            QPointer<QWidget> box(modal);
            (void)QTest::qWaitFor([&box] { return !box || !box->isVisible(); }, 500);
            return box && box->isVisible();
        } else if (step.startsWith(QLatin1String("type:"))) {
            auto* edit = modal->findChild<QLineEdit*>();
            QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClick(edit, Qt::Key_Delete);
            QTest::keyClicks(edit, step.mid(5));
            QTest::keyClick(edit, Qt::Key_Return);
        } else if (step.startsWith(QLatin1String("click:"))) {
            auto* button = modal->findChild<QAbstractButton*>(step.mid(6));
            QTest::mouseClick(button, Qt::LeftButton);
        }
        return modal->isVisible();
    }

    FrmPelmora& m_window;
    QStringList m_steps;
    QObject m_context; // the pending poll goes with the operator
};

} // namespace pelmora::test
