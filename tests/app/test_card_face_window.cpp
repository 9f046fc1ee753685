// View > Card Face in the console: it follows the transactions the unit accepted, outlines the text the
// print data composer holds, zooms, reads the dot under the mouse, forgets on request and saves PNG.
#include "card_face_window.h"
#include "card_geometry.h"
#include "card_picture.h"
#include "codec.h"
#include "console_fixture.h"
#include "window_placement.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QtTest>

using namespace pelmora;
using namespace pelmora::test;

namespace {

QString request(const char* code, const QByteArray& data)
{
    return FramePacket(QString::fromLatin1(code), BytesToHex(data));
}

DotBitmap bufferAfter(const QByteArray& data41)
{
    CardFace face;
    face.apply(0x41, data41);
    return face.printBuffer();
}

int pixelsOf(const QImage& image, const QColor& colour)
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            n += image.pixelColor(x, y) == colour ? 1 : 0;
    return n;
}

} // namespace

class TestCardFaceWindow : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Only an answer with status 20h brings the request into the model.
    void acceptedTransactionsOnly_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("reject");
        QTest::addColumn<bool>("applied");

        QTest::newRow("20h accepted") << 0x20 << false << true;
        QTest::newRow("51h overflow") << 0x51 << false << false;
        QTest::newRow("41h invalid") << 0x41 << false << false;
        QTest::newRow("reject byte") << 0x20 << true << false;
    }
    void acceptedTransactionsOnly()
    {
        QFETCH(int, status);
        QFETCH(bool, reject);
        QFETCH(bool, applied);
        ConsoleFixture f;
        f.port.onWrite = [&](const QByteArray& bytes) {
            const QByteArray answer =
                reject ? QByteArray(1, '\x10') : AnswerFrame(std::uint8_t(bytes.at(1)), std::uint8_t(status));
            QTimer::singleShot(0, &f.port, [&f, answer] { f.port.deliver(answer); });
        };
        const QByteArray data = "1,0,47,AB";
        f.window->SendCommand(request("41", data), 5000);
        const CardFace& model = f.window->cardFaceWindow()->model();
        QCOMPARE(model.printBuffer(), applied ? bufferAfter(data) : DotBitmap());
    }

    // A time-out and a port that is closed leave the model alone.
    void failedTransactionsLeaveTheModel()
    {
        ConsoleFixture f(1000);
        f.window->SendCommand(request("41", "1,0,47,AB"), 5000);
        QVERIFY(f.window->cardFaceWindow()->model().printBuffer().isEmpty());
        f.port.close();
        f.window->SendCommand(request("41", "1,0,47,AB"), 5000);
        QVERIFY(f.window->cardFaceWindow()->model().printBuffer().isEmpty());
    }

    // GIVEN the card face shown WHEN the operator composes 41h THEN the face window stays beside the
    // composer, outlines the text as typed, and after the accepted command shows it pending.
    void composerOutlinesTheText()
    {
        ConsoleFixture f;
        f.window->show();
        f.answerEveryRequest();
        auto* item = f.window->findChild<QAction*>(QStringLiteral("Mnu_CardFace"));
        QVERIFY(item);
        item->trigger();
        CardFaceWindow* face = f.window->cardFaceWindow();
        QVERIFY(face->isVisible());
        QVERIFY(f.window->isVisible());
        face->setPendingShown(true);
        QCOMPARE(pixelsOf(face->picture(), DraftColour()), 0);

        bool shownBeside = false;
        int draftFirst = 0;
        int draftLonger = 0;
        f.dialogs.driveModal([&](QDialog* composer) {
            shownBeside = face->isVisible();
            draftFirst = pixelsOf(face->picture(), DraftColour());
            composer->findChild<QPlainTextEdit*>(QStringLiteral("TxtPrint"))
                ->setPlainText("Test Print, longer");
            draftLonger = pixelsOf(face->picture(), DraftColour());
            composer->close();
        });
        f.window->commandButton(0x41)->click();
        QVERIFY(shownBeside);
        QVERIFY(draftFirst > 0);
        QVERIFY(draftLonger > draftFirst);
        QCOMPARE(pixelsOf(face->picture(), DraftColour()), 0);
        QCOMPARE(face->model().printBuffer(), bufferAfter("2,0,47,Test Print, longer"));
        QVERIFY(pixelsOf(face->picture(), PendingDotColour()) > 0);
        face->setPendingShown(false);
        QCOMPARE(pixelsOf(face->picture(), PendingDotColour()), 0);
    }

    // A window opened while another must stay in view goes beside it where it fits, else where it covers
    // least of it, and stays on the screen.
    void placeBeside_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QRect>("keep");
        QTest::addColumn<QPoint>("at");
        QTest::newRow("left of it") << QSize(840, 700) << QRect(1000, 100, 600, 500) << QPoint(152, 100);
        QTest::newRow("right of it") << QSize(840, 700) << QRect(100, 100, 600, 500) << QPoint(708, 100);
        QTest::newRow("below it") << QSize(949, 500) << QRect(500, 0, 900, 400) << QPoint(500, 408);
        QTest::newRow("held on the screen")
            << QSize(840, 900) << QRect(1000, 300, 600, 500) << QPoint(152, 180);
        QTest::newRow("nowhere whole: least covered")
            << QSize(1800, 1000) << QRect(1300, 0, 600, 500) << QPoint(0, 0);
    }
    void placeBeside()
    {
        QFETCH(QSize, size);
        QFETCH(QRect, keep);
        QFETCH(QPoint, at);
        const QRect screen(0, 0, 1920, 1080);
        const QPoint p = PlaceBeside(size, keep, screen);
        QCOMPARE(p, at);
    }

    // The print data composer opens beside the card face, whose outline it feeds, not over it.
    void composerOpensBesideTheCardFace()
    {
        ConsoleFixture f;
        f.window->show();
        f.answerEveryRequest();
        CardFaceWindow* face = f.window->cardFaceWindow();
        face->move(0, 0);
        face->show();
        QRect composerAt;
        f.dialogs.driveModal([&](QDialog* composer) {
            composerAt = QRect(composer->pos(), composer->size());
            composer->close();
        });
        f.window->commandButton(0x41)->click();
        const QRect screen = face->screen()->availableGeometry();
        const QRect expected(PlaceBeside(composerAt.size() + (face->frameGeometry().size() - face->size()),
                                         face->frameGeometry(), screen),
                             composerAt.size());
        QCOMPARE(composerAt.topLeft(), expected.topLeft());
    }

    // Zoomed in, the view keeps the drawn part in view: the design text at the top right, not the empty
    // corner.
    void zoomKeepsWhatIsDrawnInView()
    {
        ConsoleFixture f;
        f.answerEveryRequest();
        CardFaceWindow* face = f.window->cardFaceWindow();
        face->show();
        QVERIFY(QTest::qWaitForWindowExposed(face));
        f.window->SendCommand(request("41", "2,0,47,Test Print"), 5000);
        const QRect drawn = face->drawnRect().translated(CardPictureOrigin());
        QVERIFY(!drawn.isNull());
        face->setZoom(4);
        auto* scroll = face->findChild<QScrollArea*>(QStringLiteral("CardFaceScroll"));
        const QRect visible(scroll->horizontalScrollBar()->value(), scroll->verticalScrollBar()->value(),
                            scroll->viewport()->width(), scroll->viewport()->height());
        QVERIFY2(visible.contains(drawn.center() * 4), qPrintable(QStringLiteral("%1,%2 %3x%4")
                                                                      .arg(visible.x())
                                                                      .arg(visible.y())
                                                                      .arg(visible.width())
                                                                      .arg(visible.height())));
    }

    // A command the unit took but the picture cannot show is named under it, with why.
    void notDrawnIsSaid()
    {
        ConsoleFixture f;
        f.answerEveryRequest();
        CardFaceWindow* face = f.window->cardFaceWindow();
        face->show();
        auto* label = face->findChild<QLabel*>(QStringLiteral("LblNotDrawn"));
        QVERIFY(label);
        QVERIFY(label->isHidden());
        f.window->SendCommand(request("41", "2,,47,Test Print"), 5000);
        QVERIFY(label->isVisible());
        QCOMPARE(label->text(), QStringLiteral("41h not drawn: the X field \"\" is not one to four digits"));
        face->clearModel();
        QVERIFY(label->isHidden());
    }

    // The zoom multiplies the picture; the label reads the dot under the mouse in both spaces.
    void zoomAndPointer_data()
    {
        QTest::addColumn<int>("zoom");
        QTest::addColumn<QPoint>("dot");
        QTest::addColumn<QString>("text");

        QTest::newRow("1x top left") << 1 << QPoint(0, 0)
                                     << "Horizontal X 0, Y 0; vertical X 0, Y 479; image band 0";
        QTest::newRow("2x") << 2 << QPoint(10, 20)
                            << "Horizontal X 10, Y 20; vertical X 20, Y 469; image band 2";
        QTest::newRow("4x bottom right")
            << 4 << QPoint(479, 319) << "Horizontal X 479, Y 319; vertical X 319, Y 0; image band 39";
    }
    void zoomAndPointer()
    {
        QFETCH(int, zoom);
        QFETCH(QPoint, dot);
        QFETCH(QString, text);
        ConsoleFixture f;
        CardFaceWindow* face = f.window->cardFaceWindow();
        face->show();
        auto* combo = face->findChild<QComboBox*>(QStringLiteral("ComboZoom"));
        combo->setCurrentIndex(combo->findData(zoom));
        auto* view = face->findChild<CardFaceView*>(QStringLiteral("CardFaceView"));
        QCOMPARE(face->zoom(), zoom);
        QCOMPARE(view->size(), CardPictureSize() * zoom);
        const QPoint at = (CardPictureOrigin() + dot) * zoom + QPoint(zoom / 2, zoom / 2);
        face->findChild<QScrollArea*>(QStringLiteral("CardFaceScroll"))->ensureVisible(at.x(), at.y());
        QTest::mouseMove(view, at);
        QTRY_COMPARE(face->pointerText(), text);
        QPoint read;
        QVERIFY(!view->dotAt(CardPictureOrigin() * zoom - QPoint(1, 1), &read));
    }

    // Printed while the window was closed, shown when it opens; and while it is open, at once.
    void viewFollowsTheModelWhenShown()
    {
        ConsoleFixture f;
        f.answerEveryRequest();
        CardFaceWindow* face = f.window->cardFaceWindow();
        auto* view = face->findChild<CardFaceView*>(QStringLiteral("CardFaceView"));
        const auto shown = [view] { return view->grab().toImage().convertToFormat(QImage::Format_RGB32); };
        const auto drawn = [face] { return face->picture().convertToFormat(QImage::Format_RGB32); };
        f.window->SendCommand(request("41", "1,0,47,AB"), 5000);
        f.window->SendCommand(request("46", "0"), 5000);
        QVERIFY(!face->model().face().isEmpty());
        face->show();
        QVERIFY(QTest::qWaitForWindowExposed(face));
        QCOMPARE(shown(), drawn());
        f.window->SendCommand(request("41", "1,100,147,CD"), 5000);
        f.window->SendCommand(request("46", "0"), 5000);
        QCOMPARE(shown(), drawn());
        face->hide();
        f.window->SendCommand(request("40", ""), 5000);
        f.window->SendCommand(request("41", "1,200,47,EF"), 5000);
        f.window->SendCommand(request("46", "0"), 5000);
        face->show();
        QCOMPARE(shown(), drawn());
    }

    // GIVEN one console with View > Card Face open from the start and one that never opened it (nor built
    // the window) WHEN the same transactions run THEN the card face opened late shows the same face,
    // pending buffer and counts as the one open all along.
    void openedLateShowsEverything()
    {
        ConsoleFixture early;
        ConsoleFixture late;
        for (ConsoleFixture* f : {&early, &late}) {
            f->window->show();
            f->answerEveryRequest();
        }
        early.window->findChild<QAction*>(QStringLiteral("Mnu_CardFace"))->trigger();
        QVERIFY(early.window->findChild<CardFaceWindow*>());
        for (ConsoleFixture* f : {&early, &late}) {
            f->window->SendCommand(request("44", "0,1," + QByteArray(144, 'F')), 5000);
            f->window->SendCommand(request("41", "1,0,47,AB"), 5000);
            f->window->SendCommand(request("46", "0"), 5000);
            f->window->SendCommand(request("41", "3,10,100,Pending"), 5000);
        }
        QVERIFY(!late.window->findChild<CardFaceWindow*>());
        late.window->findChild<QAction*>(QStringLiteral("Mnu_CardFace"))->trigger();
        CardFaceWindow* lateFace = late.window->findChild<CardFaceWindow*>();
        CardFaceWindow* earlyFace = early.window->cardFaceWindow();
        QVERIFY(lateFace && lateFace->isVisible());
        QCOMPARE(lateFace, late.window->cardFaceWindow());
        QVERIFY(!lateFace->model().face().isEmpty());
        QCOMPARE(lateFace->picture(), earlyFace->picture());
        QCOMPARE(lateFace->grab().toImage(), earlyFace->grab().toImage());
        QCOMPARE(lateFace->findChild<QLabel*>(QStringLiteral("LblCounts"))->text(),
                 earlyFace->findChild<QLabel*>(QStringLiteral("LblCounts"))->text());
    }

    // A card face window first built while the print data composer is open outlines its text too.
    void builtWhileComposing()
    {
        ConsoleFixture f;
        f.window->show();
        f.answerEveryRequest();
        int draft = 0;
        f.dialogs.driveModal([&](QDialog* composer) {
            composer->findChild<QPlainTextEdit*>(QStringLiteral("TxtPrint"))->setPlainText("Late");
            draft = pixelsOf(f.window->cardFaceWindow()->picture(), DraftColour());
            composer->close();
        });
        f.window->commandButton(0x41)->click();
        QVERIFY(draft > 0);
        QCOMPARE(pixelsOf(f.window->cardFaceWindow()->picture(), DraftColour()), 0);
    }

    // Clear Model forgets the face, the buffers and the registered characters.
    void clearModelButton()
    {
        ConsoleFixture f;
        f.answerEveryRequest();
        f.window->SendCommand(request("44", "0,1," + QByteArray(144, 'F')), 5000);
        f.window->SendCommand(request("41", "1,0,47,AB"), 5000);
        f.window->SendCommand(request("46", "0"), 5000);
        CardFaceWindow* face = f.window->cardFaceWindow();
        QVERIFY(!face->model().face().isEmpty());
        QCOMPARE(face->model().characters().size(), 1);
        face->findChild<QPushButton*>(QStringLiteral("CmdClearModel"))->click();
        QVERIFY(face->model().face().isEmpty());
        QVERIFY(face->model().pending().isEmpty());
        QCOMPARE(face->model().characters().size(), 0);
    }

    // Save as PNG writes what the window shows; what is in the way and no regular file stays as it was.
    void saveAsPng()
    {
        ConsoleFixture f;
        f.answerEveryRequest();
        f.window->SendCommand(request("41", "3,10,100,Saved"), 5000);
        CardFaceWindow* face = f.window->cardFaceWindow();
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("face.png"));
        QVERIFY(face->saveTo(path));
        QCOMPARE(QImage(path).convertToFormat(QImage::Format_RGB32), face->picture());
        QString error;
        QVERIFY(!face->saveTo(dir.path(), &error));
        QVERIFY(!error.isEmpty());
        QVERIFY(QDir(dir.path()).exists());
        QVERIFY(!face->saveTo(QStringLiteral("/dev/null"), &error));
        QVERIFY(!face->saveTo(dir.filePath(QStringLiteral("missing/face.png")), &error));
        // A file nobody may write is kept as it was, also when root saves.
        const QString readOnly = dir.filePath(QStringLiteral("kept.png"));
        QFile kept(readOnly);
        QVERIFY(kept.open(QIODevice::WriteOnly) && kept.write("old") == 3);
        kept.close();
        QVERIFY(kept.setPermissions(QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
        error.clear();
        QVERIFY(!face->saveTo(readOnly, &error));
        QVERIFY(!error.isEmpty());
        QVERIFY(kept.open(QIODevice::ReadOnly));
        QCOMPARE(kept.readAll(), QByteArray("old"));
    }
};

QTEST_MAIN(TestCardFaceWindow)
#include "test_card_face_window.moc"
