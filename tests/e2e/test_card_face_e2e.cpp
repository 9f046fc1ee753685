// The card face end to end: a card composed through the real window, its composers and the real serial
// port against pelmora-unit (text in two sizes, a registered character, an image, a barcode, then 46h),
// and the console's Card Face window agrees pixel for pixel with the face the unit saved.
#include "card_face_window.h"
#include "command_button.h"
#include "composer_controls.h"
#include "dialogs.h"
#include "frm_pelmora.h"
#include "qt_serial_port.h"
#include "scripted_dialogs.h"
#include "unit_process.h"

#include <QImage>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>

using namespace pelmora;
using namespace pelmora::test;

namespace {

constexpr int kTimeDivisor = 5;

} // namespace

class TestCardFaceE2e : public QObject {
    Q_OBJECT

    UnitProcess m_unit;
    ScriptedDialogs m_dialogs;
    QtSerialPortService m_port;
    std::unique_ptr<FrmPelmora> m_window;

    void compose(std::uint8_t code, const std::function<void(QDialog*)>& drive)
    {
        m_dialogs.driveModal(drive);
        m_window->commandButton(code)->click();
    }

private Q_SLOTS:
    // GIVEN pelmora-unit with a card and --face-png WHEN a card is composed and printed through the
    // window THEN the console's face (without the pending buffer) equals the unit's saved face.
    void consoleAndUnitFacesAgree()
    {
        QTemporaryDir dir;
        const QString unitPng = dir.filePath(QStringLiteral("unit-face.png"));
        QVERIFY(m_unit.start({QStringLiteral("--card"), QStringLiteral("--face-png"), unitPng}));
        QTRY_VERIFY(QFile::exists(unitPng));
        StartOptions options;
        options.port1Device = m_unit.devicePath();
        options.timeDivisor = kTimeDivisor;
        options.endProgram = [] {};
        m_window = std::make_unique<FrmPelmora>(m_port, m_dialogs, options);
        m_window->show();
        QVERIFY(m_port.isOpen());
        CardFaceWindow* face = m_window->cardFaceWindow();
        const QImage blank = face->picture();

        // A registered 24 dot character 1: filled, with a cross cut out of it.
        compose(0x44, [this](QDialog* d) {
            typeInto(d, "ComboImageNo", QStringLiteral("1"));
            press(d, "CmdAll0");
            std::vector<int> cross;
            for (int k = 4; k < 20; ++k) {
                cross.push_back(12 * 24 + k);
                if (k != 12)
                    cross.push_back(k * 24 + 12);
            }
            drawCells(d, cross);
            m_dialogs.answerMsgBox(MsgBoxResult::Ok);
            press(d, "CmdNext");
        });
        // Text in two sizes: "Card", four line breaks, ESC E22, "Card".
        compose(0x41, [this](QDialog* d) {
            press(d, "Opt_direction1");
            typeInto(d, "TxtXCoordinate", QStringLiteral("10"));
            typeInto(d, "TxtYCoordinate", QStringLiteral("40"));
            typeInto(d, "TxtPrint", QStringLiteral("Card"));
            m_dialogs.answerInput(QStringLiteral("22"));
            press(d, "CmdEsc_E");
        });
        // The registered character on its own.
        compose(0x41, [this](QDialog* d) {
            press(d, "Opt_direction1");
            typeInto(d, "TxtXCoordinate", QStringLiteral("200"));
            typeInto(d, "TxtYCoordinate", QStringLiteral("60"));
            m_dialogs.answerInput(QStringLiteral("1"));
            press(d, "CmdEsc_G");
        });
        // A 40 x 40 image: both diagonals.
        compose(0x4D, [](QDialog* d) {
            typeInto(d, "TxtXCoordinate", QStringLiteral("400"));
            typeInto(d, "TxtYCoordinate", QStringLiteral("2"));
            press(d, "CmdSet");
            std::vector<int> cells;
            for (int c = 0; c < 40; ++c) {
                cells.push_back(c * 40 + c);
                if (c != 39 - c)
                    cells.push_back(c * 40 + 39 - c);
            }
            drawCells(d, cells);
            press(d, "CmdNext");
        });
        // A Code 128 barcode with its text under the bars.
        compose(0x4E, [](QDialog* d) {
            press(d, "OptBarcodeType1");
            press(d, "OptCodeSet1");
            typeInto(d, "TxtStartCoordinate", QStringLiteral("300"));
            typeInto(d, "TxtEndCoordinate", QStringLiteral("360"));
            for (const char* key : {"CmdKey48", "CmdKey37", "CmdKey44", "CmdKey17", "CmdKey25"})
                press(d, key);
            press(d, "CmdNext");
        });
        const CardFace& model = face->model();
        QVERIFY(model.face().isEmpty());
        QCOMPARE(model.characters().size(), 1);
        QCOMPARE(model.barcodeCount(), 1);
        QVERIFY(model.printBuffer().count() > 1000);
        QCOMPARE(model.imageRegister().count(), 80);

        // Erase and print, the card held at the front.
        m_dialogs.answerInput(QStringLiteral("0"));
        m_window->commandButton(0x46)->click();
        QVERIFY(!m_dialogs.exhausted);
        QCOMPARE(model.face(), model.pending());
        for (int c = 0; c < 40; ++c)
            QVERIFY(model.face().dot(400 + c, 16 + c));

        face->setPendingShown(false);
        const QString consolePng = dir.filePath(QStringLiteral("console-face.png"));
        QVERIFY(face->saveTo(consolePng));
        const QImage console = QImage(consolePng).convertToFormat(QImage::Format_RGB32);
        QVERIFY(console != blank);
        QTRY_COMPARE(QImage(unitPng).convertToFormat(QImage::Format_RGB32), console);

        // The unit's console saves the same picture on request.
        const QString asked = dir.filePath(QStringLiteral("Asked Face.png"));
        m_unit.console(QStringLiteral("face ") + asked);
        QVERIFY(m_unit.waitForOutput(QStringLiteral("Printed face saved to ") + asked));
        QCOMPARE(QImage(asked).convertToFormat(QImage::Format_RGB32), console);

        // 48h erases: the unit rewrites its file with the blank face.
        m_dialogs.answerInput(QStringLiteral("0"));
        m_window->commandButton(0x48)->click();
        QVERIFY(model.face().isEmpty());
        QTRY_COMPARE(QImage(unitPng).convertToFormat(QImage::Format_RGB32), blank);
        m_window.reset();
        m_unit.stop();
    }
};

QTEST_MAIN(TestCardFaceE2e)
#include "test_card_face_e2e.moc"
