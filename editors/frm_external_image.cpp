// The external image editor. Two states: entering the coordinates (grid hidden, ">>" disabled) and drawing
// on the area that "Set" found to fit on the card (grid shown, ">>" enabled).
#include "frm_external_image.h"

#include "cached_group_box.h"
#include "command_data.h"
#include "common.h"
#include "dialogs.h"
#include "dot_grid_widget.h"
#include "editor_frame.h"
#include "number.h"

#include <QEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QStatusBar>

#include <limits>

namespace pelmora {

namespace {
constexpr int kPitchPx = 11;
constexpr int kCoordinateBoxWidthPx = 64;

constexpr char kUnsentData[] = "0";
constexpr char kTitleLineMode[] = "43h External image data expand command (Line Mode)";
constexpr char kTitleBlockMode[] = "4Dh External image data expand command (Block Mode)";
constexpr char kStatusLineMode[] = "Y: 0 - 39";
constexpr char kStatusBlockMode[] = "X: 0 - 479;   Y: 0 - 39";
constexpr const char* kBadXMessage = kImageXRangeText;
constexpr char kBadXTitle[] = "Invalid X coordinate";
constexpr const char* kBadYMessage = kImageYRangeText;
constexpr char kBadYTitle[] = "Invalid Y coordinate";

QString sizeCaption(int width, int height)
{
    return QStringLiteral("%1 X %2").arg(width).arg(height);
}
} // namespace

FrmExternalImage::FrmExternalImage(Common& common, DialogService& dialogs, QWidget* parent)
    : DotEditorFrame(common, dialogs, kRows, kColumns, parent)
{
    setObjectName(QStringLiteral("FrmExternalImage"));
    setAttribute(Qt::WA_DeleteOnClose, false);

    m_fraCoordinate = new CachedGroupBox(QStringLiteral("Printing Coordinate"), this);
    m_fraCoordinate->setObjectName(QStringLiteral("FraCoordinate"));
    auto* top = new QHBoxLayout(m_fraCoordinate);
    const auto coordinateBox = [&](const QString& caption, const QString& labelName, const QString& boxName) {
        auto* label = new QLabel(caption, m_fraCoordinate);
        label->setObjectName(labelName);
        auto* box = new QLineEdit(QStringLiteral("0"), m_fraCoordinate);
        box->setObjectName(boxName);
        box->setAccessibleName(caption);
        box->setFixedWidth(kCoordinateBoxWidthPx);
        // The key filter stops typing; the validator also stops pasting and dropping anything but digits.
        box->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), box));
        box->setMaxLength(std::numeric_limits<int>::max()); // sent as typed, however long
        box->installEventFilter(this);
        label->setBuddy(box);
        top->addWidget(label);
        top->addWidget(box);
        top->addSpacing(12);
        return box;
    };
    m_txtX = coordinateBox(QStringLiteral("X-Coordinate"), QStringLiteral("LblXCoordinate"),
                           QStringLiteral("TxtXCoordinate"));
    m_txtY = coordinateBox(QStringLiteral("Y-Coordinate"), QStringLiteral("LblYCoordinate"),
                           QStringLiteral("TxtYCoordinate"));
    top->addStretch(1);
    m_cmdSet = new QPushButton(QStringLiteral("Set"), m_fraCoordinate);
    m_cmdSet->setObjectName(QStringLiteral("CmdSet"));
    top->addWidget(m_cmdSet);

    m_fraDotMatrix = new CachedGroupBox(this);
    m_fraDotMatrix->setObjectName(QStringLiteral("FraDotMatrix"));
    // A caption from the start, so the frame is as tall while hidden as once "Set" shows it.
    m_fraDotMatrix->setTitle(sizeCaption(kColumns, kRows));
    m_gridWidget =
        new DotGridWidget(m_grid, {kPitchPx, QStringLiteral("Origin (0,0)"), true}, m_fraDotMatrix);
    m_cmdClear = new QPushButton(QStringLiteral("Clear All"), m_fraDotMatrix);
    m_cmdClear->setObjectName(QStringLiteral("CmdClear"));
    layOutDrawing(m_fraDotMatrix, {m_cmdClear});
    layOutWindow(m_fraCoordinate, m_fraDotMatrix);

    // The window keeps its size while the grid or "Set" is hidden, so nothing jumps under the mouse.
    for (QWidget* w : {static_cast<QWidget*>(m_fraDotMatrix), static_cast<QWidget*>(m_cmdSet)}) {
        QSizePolicy policy = w->sizePolicy();
        policy.setRetainSizeWhenHidden(true);
        w->setSizePolicy(policy);
    }

    // Enter in a coordinate box must not press a button.
    for (QPushButton* b : {m_cmdSet, m_cmdClear, m_cmdNext})
        b->setAutoDefault(false);

    connect(m_cmdSet, &QPushButton::clicked, this, &FrmExternalImage::CmdSet_Click);
    connect(m_cmdClear, &QPushButton::clicked, this, &FrmExternalImage::CmdClear_Click);
    connect(m_cmdNext, &QPushButton::clicked, this, &FrmExternalImage::CmdNext_Click);
    m_fraDotMatrix->setVisible(false);
    m_cmdNext->setEnabled(false);
}

void FrmExternalImage::resetForReopening()
{
    if (isVisible())
        return;
    // Restoring a minimised window shows it to itself, which must not count as this opening's activation.
    setWindowState(windowState() & ~Qt::WindowMinimized);
    m_activated = false;
    m_drawing = false;
    m_lastColumn = 0;
    m_lastBand = 4;
    setWindowTitle(QString());
    // setText also empties the undo history.
    m_txtX->setText(QStringLiteral("0"));
    m_txtY->setText(QStringLiteral("0"));
    m_statusPanel->clear();
    m_grid.clearDrawing();
    m_grid.setUsableArea(kColumns, kRows);
    m_fraDotMatrix->setTitle(sizeCaption(kColumns, kRows));
    m_fraDotMatrix->setVisible(false);
    m_cmdSet->setVisible(true);
    m_cmdNext->setEnabled(false);
    // The focus goes where it goes in a new window: to the first box.
    if (QWidget* focused = focusWidget())
        focused->clearFocus();
}

void FrmExternalImage::Form_Activate()
{
    m_activated = true;
    m_common.ComposedData = QString::fromLatin1(kUnsentData);
    m_lastBand = 4;
    m_grid.clearDrawing();
    if (m_common.ImageBlockMode) {
        setWindowTitle(QString::fromLatin1(kTitleBlockMode));
        m_statusPanel->setText(QString::fromLatin1(kStatusBlockMode));
        m_lastColumn = kColumns - 1;
    } else {
        setWindowTitle(QString::fromLatin1(kTitleLineMode));
        m_statusPanel->setText(QString::fromLatin1(kStatusLineMode));
        m_lastColumn = 0;
    }
    m_grid.setUsableArea(m_lastColumn + 1, kRows);
    if (!m_common.ImageBlockMode) {
        for (int r = 0; r < kRows; ++r)
            m_grid.setRowSelectorVisible(r, false);
    }
    m_gridWidget->resetCursor();
    enterCoordinates();
}

void FrmExternalImage::enterCoordinates()
{
    m_drawing = false;
    m_fraDotMatrix->setVisible(false);
    m_cmdNext->setEnabled(false);
    m_cmdSet->setVisible(true);
}

void FrmExternalImage::TxtXCoordinate_Click()
{
    enterCoordinates();
}

void FrmExternalImage::TxtYCoordinate_Click()
{
    enterCoordinates();
}

bool FrmExternalImage::acceptCoordinate(QLineEdit* box, bool (*accepts)(int), const char* message,
                                        const char* title, int& value)
{
    // The box holds digits only, so a number too large for 16 bits can still be typed; it is out of range
    // like any other.
    const TypedNumber n = ReadTypedNumber(box->text());
    if (n.inRange && accepts(n.value)) {
        value = n.value;
        return true;
    }
    m_dialogs.msgBox(QString::fromLatin1(message), MsgBoxStyle::OkOnly, QString::fromLatin1(title));
    box->setText(QStringLiteral("0"));
    box->setFocus();
    return false;
}

void FrmExternalImage::CmdSet_Click()
{
    int x = 0;
    int y = 0;
    if (!acceptCoordinate(m_txtX, ImageXAccepts, kBadXMessage, kBadXTitle, x))
        return;
    if (!acceptCoordinate(m_txtY, ImageYAccepts, kBadYMessage, kBadYTitle, y))
        return;
    m_cmdSet->setVisible(false);
    m_fraDotMatrix->setVisible(true);
    m_cmdNext->setEnabled(true);
    m_cmdClear->setFocus();
    m_drawing = true;
    layOut(x, y);
}

// The part of the grid that fits on the card from (x, y): cut-off cells are hidden and erased, the rest
// keep their dots.
void FrmExternalImage::layOut(int x, int y)
{
    const ImageArea area = ImageAreaAt(m_common.ImageBlockMode, x, y);
    m_lastBand = static_cast<std::int16_t>(area.bands - 1);
    m_lastColumn = static_cast<std::int16_t>(area.columns - 1);
    const int height = area.rows();
    m_grid.setUsableArea(m_lastColumn + 1, height);
    // Line mode shows no row selectors for a full column (each would stand for a single cell), but does
    // show those of the usable rows when the column is cut short.
    if (!m_common.ImageBlockMode && height == kRows) {
        for (int r = 0; r < kRows; ++r)
            m_grid.setRowSelectorVisible(r, false);
    }
    m_fraDotMatrix->setTitle(sizeCaption(m_lastColumn + 1, height));
}

void FrmExternalImage::CmdClear_Click()
{
    m_grid.clearAll();
}

void FrmExternalImage::CmdNext_Click()
{
    m_common.ComposedData.clear();
    const QString imageData = m_grid.EncodeDotColumns(kRows, m_lastColumn + 1, m_lastBand + 1);
    m_common.ComposedData =
        ExternalImageText(m_common.ImageBlockMode, m_txtX->text(), m_txtY->text(), m_lastBand + 1, imageData);
    accept();
}

bool FrmExternalImage::discardsKey(const QKeyEvent& key)
{
    // Keys that type nothing (Delete, arrows, Home, End) edit as usual, and Tab and Escape go on to the
    // window (Tab moves the focus); of the typed characters only digits pass.
    const QString text = key.text();
    if (text.isEmpty())
        return false;
    // X11 gives Ctrl+A the text 01h: selecting the text to type over it, and the other editing shortcuts,
    // type no character (a paste is held to digits by the validator).
    for (const QKeySequence::StandardKey shortcut :
         {QKeySequence::SelectAll, QKeySequence::Copy, QKeySequence::Cut, QKeySequence::Paste,
          QKeySequence::Undo, QKeySequence::Redo}) {
        if (key.matches(shortcut))
            return false;
    }
    // X11 reports Delete with the text DEL (7Fh); it still types nothing.
    if (key.key() == Qt::Key_Delete || key.key() == Qt::Key_Tab || key.key() == Qt::Key_Backtab ||
        key.key() == Qt::Key_Escape)
        return false;
    return !(text.size() == 1 && text.at(0) >= QLatin1Char('0') && text.at(0) <= QLatin1Char('9'));
}

bool FrmExternalImage::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_txtX || watched == m_txtY) {
        if (event->type() == QEvent::KeyPress) {
            if (discardsKey(*static_cast<QKeyEvent*>(event)))
                return true;
        } else if (event->type() == QEvent::MouseButtonPress &&
                   static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
            if (watched == m_txtX)
                TxtXCoordinate_Click();
            else
                TxtYCoordinate_Click();
        }
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace pelmora
