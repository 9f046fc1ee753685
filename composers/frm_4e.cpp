#include "frm_4e.h"

#include "announcer.h"
#include "barcode_preview.h"
#include "composer_parts.h"
#include "key_pad_focus.h"
#include "number_box.h"
#include "wrapping_label.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace pelmora {

namespace {

constexpr int kKeyWidthPx = 54;
constexpr int kKeyHeightPx = 32;
constexpr int kLeftColumnWidthPx = 330;
constexpr int kCoordinateBoxWidthPx = 80;
constexpr int kComboWidthPx = 60;
constexpr int kPreviewHeightPx = 72;

QLabel* buildPanel(const QString& name, const QString& accessible, QWidget* parent)
{
    QLabel* panel = NewStatusPanel(name, accessible, parent);
    panel->setMinimumHeight(panel->fontMetrics().height() + 8);
    return panel;
}

// Size policy that keeps a control's place while it is hidden, so the window does not jump when a
// barcode type shows fewer keys or another frame.
void keepPlaceWhenHidden(QWidget* w)
{
    QSizePolicy policy = w->sizePolicy();
    policy.setRetainSizeWhenHidden(true);
    w->setSizePolicy(policy);
}

// What the data label is for assistive technology: for the Code 128 types the label shows symbol values
// in hex, which read as nothing a person typed, so the keys' captions follow them.
QString BarcodeDataAsCharacters(const BarcodeModel& model)
{
    const QString& data = model.barcodeData();
    if (model.family() != BarcodeFamily::Code128 || data.isEmpty())
        return QStringLiteral("Barcode Data");
    QStringList captions;
    for (qsizetype i = 0; i + 1 < data.size(); i += 2) {
        bool ok = false;
        const int value = data.mid(i, 2).toInt(&ok, 16);
        if (ok)
            captions
                << Code128Caption(model.codeSet(), value).replace(QStringLiteral("&&"), QStringLiteral("&"));
    }
    return QStringLiteral("Barcode Data, as characters: ") + captions.join(QLatin1Char(' '));
}

} // namespace

Frm4E::Frm4E(Common& common, DialogService& dialogs, QWidget* parent) : QDialog(parent), m_model(common)
{
    Q_UNUSED(dialogs) // the window asks nothing; the parameter keeps the composers alike
    setObjectName(QStringLiteral("Frm4E"));
    setAttribute(Qt::WA_DeleteOnClose, false);

    QWidget* left = buildLeftColumn();
    QWidget* right = buildRightColumn();
    LayOutComposer(this, left, right, buildStatusBar());
    layout()->setSizeConstraint(QLayout::SetFixedSize);

    m_model.Form_Load();
    refresh();
}

QWidget* Frm4E::buildLeftColumn()
{
    QVBoxLayout* layout = nullptr;
    QWidget* column = NewComposerColumn(this, kLeftColumnWidthPx, &layout);

    auto* fraType = new QGroupBox(QStringLiteral("Barcode Type"), column);
    fraType->setObjectName(QStringLiteral("FraBarcodeType"));
    auto* typeLayout = new QVBoxLayout(fraType);
    // Explicit groups: the code-set options sit inside this frame, and automatic exclusivity would
    // lump all eleven options together.
    auto* typeGroup = new QButtonGroup(this);
    for (int t = 0; t < kBarcodeTypeCount; ++t) {
        auto* option =
            new QRadioButton(QLatin1String(BarcodeTypes().at(static_cast<std::size_t>(t)).caption), fraType);
        option->setObjectName(QStringLiteral("OptBarcodeType%1").arg(t));
        typeGroup->addButton(option, t);
        typeLayout->addWidget(option);
        m_types.at(static_cast<std::size_t>(t)) = option;
        connect(option, &QRadioButton::toggled, this, [this, t](bool checked) {
            if (!checked || m_refreshing)
                return;
            m_model.OptBarcodeType_Click(t);
            refresh();
            if (m_model.family() == BarcodeFamily::Codabar)
                m_comboStart->setFocus(Qt::OtherFocusReason);
        });
    }

    // The code sets and the start and stop characters share one place: at most one is shown.
    auto* choices = new QGridLayout;
    m_fraCodeSet = new QGroupBox(QStringLiteral("CodeSet"), fraType);
    m_fraCodeSet->setObjectName(QStringLiteral("FraCodeSet"));
    // A group inside a group would be announced by the outer one's title.
    m_fraCodeSet->setAccessibleName(m_fraCodeSet->title());
    auto* setLayout = new QHBoxLayout(m_fraCodeSet);
    auto* setGroup = new QButtonGroup(this);
    for (int s = 0; s < kCodeSetCount; ++s) {
        auto* option = new QRadioButton(CodeSetCaption(s), m_fraCodeSet);
        option->setObjectName(QStringLiteral("OptCodeSet%1").arg(s));
        setGroup->addButton(option, s);
        setLayout->addWidget(option);
        m_codeSets.at(static_cast<std::size_t>(s)) = option;
        connect(option, &QRadioButton::toggled, this, [this, s](bool checked) {
            if (!checked || m_refreshing)
                return;
            m_model.OptCodeSet_Click(s);
            refresh();
        });
    }
    keepPlaceWhenHidden(m_fraCodeSet);
    choices->addWidget(m_fraCodeSet, 0, 0);

    m_fraStartStop = new QGroupBox(QStringLiteral("Start / End Characters"), fraType);
    m_fraStartStop->setObjectName(QStringLiteral("FraStartStop"));
    m_fraStartStop->setAccessibleName(m_fraStartStop->title());
    auto* startStopLayout = new QHBoxLayout(m_fraStartStop);
    const auto addCombo = [this](const QString& name, const QString& caption, QHBoxLayout* into) {
        auto* label = new QLabel(caption, m_fraStartStop);
        auto* combo = new QComboBox(m_fraStartStop);
        combo->setObjectName(name);
        combo->setAccessibleName(caption);
        combo->setFixedWidth(kComboWidthPx);
        for (const QChar c : CodabarStartStop())
            combo->addItem(QString(c), c);
        label->setBuddy(combo);
        into->addWidget(label);
        into->addWidget(combo);
        return combo;
    };
    m_comboStart = addCombo(QStringLiteral("ComboStart"), QStringLiteral("Start"), startStopLayout);
    startStopLayout->addSpacing(12);
    m_comboEnd = addCombo(QStringLiteral("ComboEnd"), QStringLiteral("End"), startStopLayout);
    startStopLayout->addStretch(1);
    connect(m_comboStart, &QComboBox::currentIndexChanged, this, [this] {
        m_model.startCharacter = m_comboStart->currentData().toChar();
        updatePreview();
    });
    connect(m_comboEnd, &QComboBox::currentIndexChanged, this, [this] {
        m_model.stopCharacter = m_comboEnd->currentData().toChar();
        updatePreview();
    });
    keepPlaceWhenHidden(m_fraStartStop);
    choices->addWidget(m_fraStartStop, 0, 0);
    typeLayout->addLayout(choices);
    layout->addWidget(fraType);

    auto* fraY = new QGroupBox(QStringLiteral("Y Coordinate"), column);
    fraY->setObjectName(QStringLiteral("FraYCoordinate"));
    auto* yLayout = new QHBoxLayout(fraY);
    const auto addBox = [this, fraY, yLayout](const QString& name, const QString& caption,
                                              const QString& text) {
        auto* label = new QLabel(caption, fraY);
        auto* box = new NumberBox(text, fraY);
        box->setObjectName(name);
        box->setAccessibleName(caption);
        box->setFixedWidth(kCoordinateBoxWidthPx);
        label->setBuddy(box);
        yLayout->addWidget(label);
        yLayout->addWidget(box);
        return box;
    };
    m_txtStart =
        addBox(QStringLiteral("TxtStartCoordinate"), QStringLiteral("Start"), m_model.startCoordinate);
    yLayout->addSpacing(12);
    m_txtEnd = addBox(QStringLiteral("TxtEndCoordinate"), QStringLiteral("End"), m_model.endCoordinate);
    yLayout->addStretch(1);
    connect(m_txtStart, &QLineEdit::textChanged, this,
            [this](const QString& t) { m_model.startCoordinate = t; });
    connect(m_txtEnd, &QLineEdit::textChanged, this, [this](const QString& t) { m_model.endCoordinate = t; });
    layout->addWidget(fraY);
    layout->addStretch(1);
    return column;
}

QWidget* Frm4E::buildRightColumn()
{
    QVBoxLayout* layout = nullptr;
    QWidget* column = NewComposerColumn(this, 0, &layout);

    m_fraKey = new QGroupBox(QStringLiteral("Characters"), column);
    m_fraKey->setObjectName(QStringLiteral("FraKey"));
    auto* grid = new QGridLayout(m_fraKey);
    grid->setSpacing(3);
    for (int k = 0; k < kKeyCount; ++k) {
        auto* key = new QPushButton(m_fraKey);
        key->setObjectName(QStringLiteral("CmdKey%1").arg(k));
        key->setAutoDefault(false);
        key->setFixedSize(kKeyWidthPx, kKeyHeightPx);
        keepPlaceWhenHidden(key);
        grid->addWidget(key, k / kKeysPerRow, k % kKeysPerRow);
        m_keys.at(static_cast<std::size_t>(k)) = key;
        connect(key, &QPushButton::clicked, this, [this, k] {
            // The key keeps the focus, so a screen reader hears nothing of the data: what the key added is
            // spoken, as its caption.
            const QString before = m_model.barcodeData();
            const QString caption = m_model.key(k).caption;
            m_model.CmdKey_Click(k);
            refresh();
            if (m_model.barcodeData().size() > before.size())
                m_announcer->announce(QString(caption).replace(QStringLiteral("&&"), QStringLiteral("&")));
        });
    }
    m_announcer = new Announcer(this);
    // One focus stop for the whole pad, the arrow keys moving in it.
    new KeyPadFocus(std::vector<QPushButton*>(m_keys.begin(), m_keys.end()), kKeysPerRow, this);
    layout->addWidget(m_fraKey);

    auto* fraData = new QGroupBox(QStringLiteral("Barcode Data"), column);
    fraData->setObjectName(QStringLiteral("FraBarcodeData"));
    auto* dataColumn = new QVBoxLayout(fraData);
    auto* dataLayout = new QHBoxLayout;
    dataColumn->addLayout(dataLayout);
    m_lblBarcodeData = new QLabel(fraData);
    m_lblBarcodeData->setObjectName(QStringLiteral("LblBarcodeData"));
    ReadableByAssistiveTechnology(m_lblBarcodeData, QStringLiteral("Barcode Data"));
    m_lblBarcodeData->setFrameShape(QFrame::StyledPanel);
    m_lblBarcodeData->setFrameShadow(QFrame::Sunken);
    m_lblBarcodeData->setMinimumHeight(kKeyHeightPx);
    m_lblBarcodeData->setTextFormat(Qt::PlainText);
    m_lblBarcodeData->setTextInteractionFlags(Qt::TextSelectableByMouse);
    QFont dataFont = m_lblBarcodeData->font();
    dataFont.setPointSize(kLargeKeyPt);
    m_lblBarcodeData->setFont(dataFont);
    dataLayout->addWidget(m_lblBarcodeData, 1);
    m_cmdNext = new QPushButton(QStringLiteral(">>"), fraData);
    m_cmdNext->setObjectName(QStringLiteral("CmdNext"));
    m_cmdClear = new QPushButton(QStringLiteral("Clear"), fraData);
    m_cmdClear->setObjectName(QStringLiteral("CmdClear"));
    for (QPushButton* b : {m_cmdNext, m_cmdClear}) {
        b->setAutoDefault(false);
        b->setFixedSize(2 * kKeyWidthPx - 10, kKeyHeightPx);
        dataLayout->addWidget(b);
    }
    // What the unit will print, below the data it is drawn from.
    m_preview = new BarcodePreview(fraData);
    m_preview->setFixedHeight(kPreviewHeightPx);
    dataColumn->addWidget(m_preview);
    connect(m_cmdNext, &QPushButton::clicked, this, [this] {
        m_model.CmdNext_Click();
        accept();
    });
    connect(m_cmdClear, &QPushButton::clicked, this, [this] {
        m_model.CmdClear_Click();
        refresh();
    });
    layout->addWidget(fraData);
    return column;
}

QWidget* Frm4E::buildStatusBar()
{
    auto* bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("StatusBarFrm4E"));
    auto* layout = new QHBoxLayout(bar);
    layout->setContentsMargins(0, 0, 0, 0);
    m_panel1 = buildPanel(QStringLiteral("StatusBarFrm4E_Panel1"), QStringLiteral("Prompt"), bar);
    m_panel2 = buildPanel(QStringLiteral("StatusBarFrm4E_Panel2"), QStringLiteral("Limit"), bar);
    layout->addWidget(m_panel1, 2);
    layout->addWidget(m_panel2, 3);
    return bar;
}

void Frm4E::refresh()
{
    m_refreshing = true;
    m_types.at(static_cast<std::size_t>(m_model.barcodeType()))->setChecked(true);
    m_codeSets.at(static_cast<std::size_t>(m_model.codeSet()))->setChecked(true);
    m_fraCodeSet->setVisible(m_model.codeSetShown());
    m_fraStartStop->setVisible(m_model.startStopShown());
    for (int k = 0; k < kKeyCount; ++k) {
        const KeyState& state = m_model.key(k);
        QPushButton* key = m_keys.at(static_cast<std::size_t>(k));
        key->setText(state.caption);
        if (key->font().pointSize() != state.pointSize) {
            QFont f = key->font();
            f.setPointSize(state.pointSize);
            key->setFont(f);
        }
        key->setVisible(state.visible);
    }
    m_fraKey->setEnabled(m_model.keyPadEnabled());
    m_lblBarcodeData->setText(m_model.barcodeData());
    m_lblBarcodeData->setAccessibleDescription(BarcodeDataAsCharacters(m_model));
    m_cmdNext->setEnabled(m_model.nextEnabled());
    m_panel1->setText(m_model.promptPanel());
    m_panel2->setText(m_model.limitPanel());
    m_comboStart->setCurrentIndex(m_comboStart->findData(m_model.startCharacter));
    m_comboEnd->setCurrentIndex(m_comboEnd->findData(m_model.stopCharacter));
    m_refreshing = false;
    updatePreview();
}

// The combo handlers call this directly. Start and stop are joined into one string, AB for start A
// and stop B, and are passed for every type, even while their frame is hidden.
void Frm4E::updatePreview()
{
    m_preview->setBarcode(m_model.barcodeType(), Code128CodeSetLetter(m_model.codeSet()),
                          QString(m_model.startCharacter) + QString(m_model.stopCharacter),
                          m_model.barcodeData());
}

void Frm4E::keyPressEvent(QKeyEvent* event)
{
    if (!SwallowEscape(event))
        QDialog::keyPressEvent(event);
}

} // namespace pelmora
