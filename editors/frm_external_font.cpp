// The external font editor. The character size follows DoubleByteFont and the size option; every size
// change starts a fresh drawing.
#include "frm_external_font.h"

#include "cached_group_box.h"
#include "command_data.h"
#include "common.h"
#include "dialogs.h"
#include "dot_grid_widget.h"
#include "editor_frame.h"

#include <QComboBox>
#include <QCompleter>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QStatusBar>

#include <limits>

namespace pelmora {

namespace {
constexpr int kPitchPx = 16;
// Left in ComposedData from opening on, so closing without ">>" still sends something.
constexpr int kUnsentDataLength = 144;

constexpr char kTitleDoubleByte[] = "44h Double byte external character registered font command";
constexpr char kTitleSingleByte[] = "45h Single byte external character registered font command";
constexpr char kStatusOpened[] = "Max 16 registered fonts";
constexpr char kStatus16Dot[] = "16 dot font is invalid on Japan, China, HK & Taiwan version";
constexpr char kPrintDataTitle[] = "Print Data";
} // namespace

FrmExternalFont::FrmExternalFont(Common& common, DialogService& dialogs, QWidget* parent)
    : DotEditorFrame(common, dialogs, kRows, kColumns, parent)
{
    setObjectName(QStringLiteral("FrmExternalFont"));
    setAttribute(Qt::WA_DeleteOnClose, false);

    m_fraCoordinate = new CachedGroupBox(QStringLiteral("Font Type And Number"), this);
    m_fraCoordinate->setObjectName(QStringLiteral("FraCoordinate"));
    m_opt24dot = new QRadioButton(FontSizeOption(true), m_fraCoordinate);
    m_opt24dot->setObjectName(QStringLiteral("Opt24dot"));
    m_opt24dot->setChecked(true);
    m_opt16dot = new QRadioButton(FontSizeOption(false), m_fraCoordinate);
    m_opt16dot->setObjectName(QStringLiteral("Opt16dot"));
    auto* lblImageNo = new QLabel(QStringLiteral("Image No:"), m_fraCoordinate);
    lblImageNo->setObjectName(QStringLiteral("LblImageNo"));
    m_comboImageNo = new QComboBox(m_fraCoordinate);
    m_comboImageNo->setObjectName(QStringLiteral("ComboImageNo"));
    m_comboImageNo->setEditable(true);
    m_comboImageNo->setInsertPolicy(QComboBox::NoInsert);
    m_comboImageNo->lineEdit()->setMaxLength(std::numeric_limits<int>::max()); // passed on unchanged
    // The typed text is sent as it stands: Enter must not swap a typed "a" for the listed "A".
    m_comboImageNo->completer()->setCaseSensitivity(Qt::CaseSensitive);
    m_comboImageNo->addItems(RegistrationNumbers());
    m_comboImageNo->setCurrentIndex(0);
    m_comboImageNo->setAccessibleName(lblImageNo->text());
    lblImageNo->setBuddy(m_comboImageNo);
    auto* topRow = new QHBoxLayout(m_fraCoordinate);
    topRow->addWidget(m_opt24dot);
    topRow->addWidget(m_opt16dot);
    topRow->addStretch(1);
    topRow->addWidget(lblImageNo);
    topRow->addWidget(m_comboImageNo);

    m_fraFontMatrix = new CachedGroupBox(this);
    m_fraFontMatrix->setObjectName(QStringLiteral("FraFontMatrix"));
    m_gridWidget =
        new DotGridWidget(m_grid, {kPitchPx, QStringLiteral("Origin(0,0)"), false}, m_fraFontMatrix);
    m_cmdFillAll = new QPushButton(QStringLiteral("Fill All"), m_fraFontMatrix);
    m_cmdFillAll->setObjectName(QStringLiteral("CmdAll0"));
    m_cmdClearAll = new QPushButton(QStringLiteral("Clear All"), m_fraFontMatrix);
    m_cmdClearAll->setObjectName(QStringLiteral("CmdAll1"));
    layOutDrawing(m_fraFontMatrix, {m_cmdFillAll, m_cmdClearAll});
    layOutWindow(m_fraCoordinate, m_fraFontMatrix);

    // Enter must not press a button behind the operator's back (a stray "Fill All" loses the drawing).
    for (QPushButton* b : {m_cmdFillAll, m_cmdClearAll, m_cmdNext})
        b->setAutoDefault(false);

    connect(m_opt24dot, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            Opt24dot_Click();
    });
    connect(m_opt16dot, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            Opt16dot_Click();
    });
    connect(m_cmdFillAll, &QPushButton::clicked, this, [this] { CmdAll_Click(0); });
    connect(m_cmdClearAll, &QPushButton::clicked, this, [this] { CmdAll_Click(1); });
    connect(m_cmdNext, &QPushButton::clicked, this, &FrmExternalFont::CmdNext_Click);

    applySize();
}

void FrmExternalFont::resetForReopening()
{
    if (isVisible())
        return;
    // Restoring a minimised window shows it to itself, which must not count as this opening's activation.
    setWindowState(windowState() & ~Qt::WindowMinimized);
    m_activated = false;
    setWindowTitle(QString());
    {
        const QSignalBlocker block24(m_opt24dot);
        const QSignalBlocker block16(m_opt16dot);
        m_opt24dot->setChecked(true);
    }
    m_comboImageNo->setCurrentIndex(0);
    // setCurrentIndex leaves a text that already equals the entry alone, and with it the last opening's
    // undo history (typed "5", then Backspace: Ctrl+Z brought the 5 back); setText always empties it.
    m_comboImageNo->lineEdit()->setText(m_comboImageNo->itemText(0));
    m_statusPanel->clear();
    applySize();
    if (QWidget* focused = focusWidget())
        focused->clearFocus();
}

bool FrmExternalFont::is24dot() const
{
    return m_opt24dot->isChecked();
}

void FrmExternalFont::setStatus(const QString& text)
{
    m_statusPanel->setText(text);
}

void FrmExternalFont::Form_Activate()
{
    m_activated = true;
    m_common.ComposedData = QString(kUnsentDataLength, QLatin1Char('F'));
    setWindowTitle(QString::fromLatin1(m_common.DoubleByteFont ? kTitleDoubleByte : kTitleSingleByte));
    setStatus(QString::fromLatin1(kStatusOpened));
    {
        // Opening always starts at "24 dot"; the option's own handler must not run in between.
        const QSignalBlocker block24(m_opt24dot);
        const QSignalBlocker block16(m_opt16dot);
        m_opt24dot->setChecked(true);
    }
    applySize();
    m_gridWidget->resetCursor();
}

// LastDotIndex, the frame caption, a clear drawing, and the cells and selectors of the size.
void FrmExternalFont::applySize()
{
    const FontSize& size = FontSizeFor(m_common.DoubleByteFont, is24dot());
    m_lastDotIndex = static_cast<std::int16_t>(size.columns * kRows - 1);
    m_fraFontMatrix->setTitle(QStringLiteral("%1 X %2").arg(size.columns).arg(size.rows)); // columns first
    m_grid.clearDrawing();
    m_grid.setUsableArea(size.columns, size.rows);
}

void FrmExternalFont::Opt24dot_Click()
{
    applySize();
}

void FrmExternalFont::Opt16dot_Click()
{
    setStatus(QString::fromLatin1(kStatus16Dot));
    applySize();
}

void FrmExternalFont::CmdAll_Click(int index)
{
    if (index == 0)
        m_grid.fillAll();
    else if (index == 1)
        m_grid.clearAll();
}

void FrmExternalFont::CmdNext_Click()
{
    const bool dot24 = is24dot();
    m_common.ComposedData.clear();
    const FontSize& size = FontSizeFor(m_common.DoubleByteFont, dot24);
    const QString fontData = m_grid.EncodeDotColumns(kRows, columnCount(), size.bands);
    m_common.ComposedData = ExternalFontText(dot24, m_comboImageNo->currentText(), fontData);
    m_dialogs.msgBox(m_common.ComposedData, MsgBoxStyle::OkOnly, QString::fromLatin1(kPrintDataTitle));
    accept();
}

} // namespace pelmora
