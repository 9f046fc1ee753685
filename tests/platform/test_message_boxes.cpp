// The real message and input boxes: a long unbroken text wraps inside a box no wider than the screen,
// and a pasted reply is taken whole.
#include "dialogs.h"

#include <QApplication>
#include <QClipboard>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QtTest>

using namespace pelmora;

namespace {

// Runs check on the first modal box that comes up, then lets finish close it.
template <typename Box> void whenUp(std::function<void(Box*)> check)
{
    auto* poll = new QTimer;
    poll->setInterval(5);
    QObject::connect(poll, &QTimer::timeout, [poll, check] {
        auto* box = qobject_cast<Box*>(QApplication::activeModalWidget());
        if (!box || !box->isVisible())
            return;
        poll->stop();
        poll->deleteLater();
        check(box);
    });
    poll->start();
}

} // namespace

class TestMessageBoxes : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void longRunsWrapWithinTheScreen_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("title");
        QTest::newRow("44h font data")
            << QStringLiteral("0,3,") + QString(144, QLatin1Char('F')) << QStringLiteral("Print Data");
        QTest::newRow("digits after prose") << QStringLiteral("The data is:\r\n") +
                                                   QString(600, QLatin1Char('7')) + QStringLiteral("\r\nEnd.")
                                            << QStringLiteral("Print Data");
        QTest::newRow("prose") << QStringLiteral(
                                      "Please turn off the power and restart the printer to initialize "
                                      "the new setting!")
                               << QStringLiteral("Reset Printer");
    }
    // GIVEN a message whose longest run is wider than the screen WHEN the box comes up THEN the box and
    // its OK button lie within the screen's available width, the text is the text asked for, and every
    // line of it lies inside the box
    void longRunsWrapWithinTheScreen()
    {
        QFETCH(QString, text);
        QFETCH(QString, title);
        QtDialogService dialogs;
        bool checked = false;
        const auto inspect = [&](QMessageBox* box) {
            const QRect screen = box->screen()->availableGeometry();
            QVERIFY2(
                box->frameGeometry().width() <= screen.width(),
                qPrintable(QStringLiteral("%1 > %2").arg(box->frameGeometry().width()).arg(screen.width())));
            QCOMPARE(box->text(), text);
            QPushButton* ok = box->findChild<QPushButton*>();
            QVERIFY(ok);
            const QRect okRect(ok->mapToGlobal(QPoint(0, 0)), ok->size());
            QVERIFY(screen.contains(okRect));
            // The label that shows the text: its laid-out lines fit the room it has.
            QLabel* shown = nullptr;
            for (QLabel* l : box->findChildren<QLabel*>())
                if (l->isVisible() && l->text() == text)
                    shown = l;
            QVERIFY(shown);
            QVERIFY(box->rect().contains(QRect(shown->mapTo(box, QPoint(0, 0)), shown->size())));
            QVERIFY(shown->heightForWidth(shown->width()) <= shown->height());
            checked = true;
        };
        whenUp<QMessageBox>([&](QMessageBox* box) {
            inspect(box);
            box->done(0);
        });
        QCOMPARE(dialogs.msgBox(text, MsgBoxStyle::OkOnly, title), MsgBoxResult::Ok);
        QVERIFY(checked);
    }

    void pastedReplyTakenWhole_data()
    {
        QTest::addColumn<int>("length");
        QTest::addColumn<bool>("asDefault"); // the default reply instead of a paste
        QTest::newRow("pasted 40000") << 40000 << false;
        QTest::newRow("pasted 32768") << 32768 << false;
        QTest::newRow("default 40000") << 40000 << true;
    }
    // GIVEN the real input box WHEN a reply longer than 32767 characters is pasted (or given as the default)
    // THEN the whole reply comes back
    void pastedReplyTakenWhole()
    {
        QFETCH(int, length);
        QFETCH(bool, asDefault);
        const QString reply(length, QLatin1Char('1'));
        QtDialogService dialogs;
        whenUp<QInputDialog>([&](QInputDialog* box) {
            auto* edit = box->findChild<QLineEdit*>();
            QVERIFY(edit);
            if (!asDefault) {
                QApplication::clipboard()->setText(reply);
                QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
                QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
            }
            QTest::keyClick(edit, Qt::Key_Return);
        });
        const QString got = dialogs.inputBox(QStringLiteral("Input the paremeter"),
                                             QStringLiteral("91h Command"), asDefault ? reply : QString());
        QCOMPARE(got.size(), reply.size());
        QCOMPARE(got, reply);
    }
};

QTEST_MAIN(TestMessageBoxes)
#include "test_message_boxes.moc"
