#include "frm_print_buffer.h"

#include "composer_parts.h"
#include "number_box.h"
#include "unit_data.h"
#include "wrapping_label.h"

#include <QApplication>
#include <QButtonGroup>
#include <QFocusEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QShortcut>
#include <QTimer>
#include <QVBoxLayout>

namespace pelmora {

namespace {

// The 42h window keeps only the left column; its outer width, frame included.
constexpr int kNarrowOuterWidthPx = 416;
constexpr int kLeftColumnWidthPx = 392;
constexpr int kSequenceButtonWidthPx = 128;
constexpr int kSequenceButtonHeightPx = 30;
constexpr int kPrintTextHeightPx = 150;

struct DirectionOption {
    const char* caption;
};
constexpr std::array<DirectionOption, 4> kDirections = {{
    {"'0': Vertical + Overwrite"},
    {"'1': Horizontal + Overwrite"},
    {"'2': Vertical + Added Writing"},
    {"'3': Horizontal + Added Writing"},
}};
constexpr int kDesignDirection = 2;

// The card as the unit sees it in one orientation: the print area with its origin and axes, and the
// way the card goes into the unit.
class CardDrawing final : public QWidget {
public:
    CardDrawing(bool vertical, QWidget* parent) : QWidget(parent), m_vertical(vertical)
    {
        // One height for both, so the window keeps its size when the orientation changes.
        setFixedSize(m_vertical ? QSize(120, 150) : QSize(190, 150));
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QColor ink = palette().color(QPalette::WindowText);
        // Card proportions of an ID-1 card, long side along the Y axis when vertical.
        const QSize card = m_vertical ? QSize(80, 126) : QSize(126, 80);
        const QRect r(14, (height() - card.height()) / 2, card.width(), card.height());
        p.setPen(QPen(ink, 1.5));
        p.setBrush(palette().color(QPalette::Base));
        p.drawRoundedRect(r, 6, 6);
        // Axes from the origin, the top left corner.
        p.setPen(QPen(ink, 1.2));
        arrow(p, r.topLeft() + QPoint(0, -6), r.topRight() + QPoint(-4, -6));
        arrow(p, r.topLeft() + QPoint(-6, 0), r.bottomLeft() + QPoint(-6, -4));
        p.setBrush(ink);
        p.drawEllipse(r.topLeft(), 3, 3);
        // Insert direction: the card goes in short side first.
        p.setPen(QPen(QColor(0, 90, 170), 2));
        if (m_vertical)
            arrow(p, QPoint(r.right() + 18, r.bottom()), QPoint(r.right() + 18, r.top() + 10));
        else
            arrow(p, QPoint(r.right() + 40, r.center().y()), QPoint(r.right() + 10, r.center().y()));
    }

private:
    static void arrow(QPainter& p, QPointF from, QPointF to)
    {
        p.drawLine(from, to);
        const QLineF line(to, from);
        QLineF head1 = line;
        head1.setLength(6);
        head1.setAngle(line.angle() + 25);
        QLineF head2 = line;
        head2.setLength(6);
        head2.setAngle(line.angle() - 25);
        p.drawLine(head1);
        p.drawLine(head2);
    }

    bool m_vertical = true;
};

QWidget* buildDescription(bool vertical, QWidget* parent)
{
    auto* frame = new QGroupBox(vertical ? QStringLiteral("Vertical") : QStringLiteral("Horizontal"), parent);
    frame->setObjectName(vertical ? QStringLiteral("FraDescription0") : QStringLiteral("FraDescription1"));
    auto* grid = new QGridLayout(frame);
    auto* origin = new QLabel(QStringLiteral("Origin (0,0)"), frame);
    const CoordinateRange range = PrintCoordinateRange(vertical);
    auto* xRange = new QLabel(QStringLiteral("X: 0 - %1").arg(range.maxX), frame);
    auto* yRange = new QLabel(QStringLiteral("Y: 0 - %1").arg(range.maxY), frame);
    auto* insert = new QLabel(QStringLiteral("Insert Card Direction"), frame);
    insert->setWordWrap(true);
    auto* reference = new QLabel(QStringLiteral("Reference Point (X,Y) = Left Bootom"), frame);
    grid->addWidget(origin, 0, 0, Qt::AlignRight | Qt::AlignBottom);
    grid->addWidget(xRange, 0, 1, Qt::AlignHCenter | Qt::AlignBottom);
    grid->addWidget(yRange, 1, 0, Qt::AlignRight | Qt::AlignVCenter);
    grid->addWidget(new CardDrawing(vertical, frame), 1, 1, Qt::AlignCenter);
    grid->addWidget(insert, 1, 2, Qt::AlignLeft | Qt::AlignVCenter);
    grid->addWidget(reference, 2, 0, 1, 3, Qt::AlignHCenter);
    grid->setColumnStretch(2, 1);
    return frame;
}

QLabel* buildPanel(const QString& name, const QString& accessible, QWidget* parent)
{
    QLabel* panel = NewStatusPanel(name, accessible, parent);
    panel->setWordWrap(true);
    panel->setMinimumHeight(2 * panel->fontMetrics().height() + 6);
    panel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    return panel;
}

} // namespace

FrmPrintBuffer::FrmPrintBuffer(Common& common, DialogService& dialogs, QWidget* parent)
    : QDialog(parent), m_model(common, dialogs)
{
    setObjectName(QStringLiteral("FrmPrintBuffer"));
    setAttribute(Qt::WA_DeleteOnClose, false);
    buildWindow();
    m_model.panelsChanged = [this] { showPanels(); };
    // Activation: the window is built anew for every opening, so this runs once per opening.
    m_model.Form_Activate();
    setWindowTitle(m_model.title());
    m_direction.at(kDesignDirection)->setChecked(true);
    // The window sends nothing itself; in 41h mode its closing sends the print data. The close box is no
    // key of its own without a window manager, and Escape is kept from closing by accident: Ctrl+W
    // closes the window as the close box does.
    auto* closeKey = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_W), this);
    closeKey->setObjectName(QStringLiteral("CloseShortcut"));
    connect(closeKey, &QShortcut::activated, this, &QWidget::close);
    setAccessibleDescription(
        m_model.printDataMode()
            ? QStringLiteral("Composes the print data of command 41h. The data is sent when this window "
                             "closes: a control sequence button closes it with its sequence, Ctrl+W or the "
                             "close box with the text as it stands.")
            : QStringLiteral("Composes the internal image data of command 42h: >>> sends it. Ctrl+W or the "
                             "close box closes the window."));
    showOrientation();
    if (!m_model.printDataMode()) {
        m_rightColumn->hide();
        m_fraImageNo->show();
    }
    showPanels();
}

void FrmPrintBuffer::buildWindow()
{
    QWidget* left = buildLeftColumn();
    QWidget* right = buildRightColumn();
    LayOutComposer(this, left, right, buildStatusBar());
}

QWidget* FrmPrintBuffer::buildLeftColumn()
{
    QVBoxLayout* layout = nullptr;
    QWidget* column = NewComposerColumn(this, kLeftColumnWidthPx, &layout);

    auto* fraDirection = new QGroupBox(QStringLiteral("Card Arrangement Direction"), column);
    fraDirection->setObjectName(QStringLiteral("FraDirection"));
    auto* directionLayout = new QVBoxLayout(fraDirection);
    auto* directionGroup = new QButtonGroup(this);
    for (int i = 0; i < static_cast<int>(kDirections.size()); ++i) {
        auto* option = new QRadioButton(QLatin1String(kDirections.at(i).caption), fraDirection);
        option->setObjectName(QStringLiteral("Opt_direction%1").arg(i));
        directionGroup->addButton(option, i);
        directionLayout->addWidget(option);
        m_direction.at(i) = option;
        connect(option, &QRadioButton::toggled, this, [this, i](bool checked) {
            if (!checked)
                return;
            m_model.Opt_direction_Click(i);
            showOrientation();
            emitDraft();
        });
    }
    layout->addWidget(fraDirection);

    auto* boxes = new QHBoxLayout;
    auto* fraCoordinate = new QGroupBox(QStringLiteral("Printing Coordinate"), column);
    fraCoordinate->setObjectName(QStringLiteral("FraCoordinate"));
    auto* coordinateGrid = new QGridLayout(fraCoordinate);
    const auto addNumberBox = [this](QGridLayout* grid, int row, const QString& name, const QString& caption,
                                     const QString& text, QWidget* frame) {
        auto* label = new QLabel(caption, frame);
        auto* box = new NumberBox(text, frame);
        box->setObjectName(name);
        box->setAccessibleName(caption);
        box->setFixedWidth(70);
        label->setBuddy(box);
        box->installEventFilter(this);
        grid->addWidget(label, row, 0);
        grid->addWidget(box, row, 1);
        return box;
    };
    m_txtX = addNumberBox(coordinateGrid, 0, QStringLiteral("TxtXCoordinate"), QStringLiteral("X-Coordinate"),
                          m_model.xText, fraCoordinate);
    m_txtY = addNumberBox(coordinateGrid, 1, QStringLiteral("TxtYCoordinate"), QStringLiteral("Y-Coordinate"),
                          m_model.yText, fraCoordinate);
    connect(m_txtX, &QLineEdit::textChanged, this, [this](const QString& t) {
        m_model.xText = t;
        emitDraft();
    });
    connect(m_txtY, &QLineEdit::textChanged, this, [this](const QString& t) {
        m_model.yText = t;
        emitDraft();
    });
    boxes->addWidget(fraCoordinate);

    auto* fraImageNo = new QGroupBox(QStringLiteral("Image No"), column);
    fraImageNo->setObjectName(QStringLiteral("FraImageNo"));
    auto* imageLayout = new QHBoxLayout(fraImageNo);
    m_txtImageNo = new NumberBox(m_model.imageNoText, fraImageNo);
    m_txtImageNo->setObjectName(QStringLiteral("TxtImageNo"));
    m_txtImageNo->setAccessibleName(QStringLiteral("Image No"));
    m_txtImageNo->setFixedWidth(70);
    m_txtImageNo->installEventFilter(this);
    connect(m_txtImageNo, &QLineEdit::textChanged, this,
            [this](const QString& t) { m_model.imageNoText = t; });
    m_cmdNext = new QPushButton(QStringLiteral(">>>"), fraImageNo);
    m_cmdNext->setObjectName(QStringLiteral("CmdNext"));
    m_cmdNext->setAutoDefault(false);
    connect(m_cmdNext, &QPushButton::clicked, this, &FrmPrintBuffer::onNextClicked);
    imageLayout->addWidget(m_txtImageNo);
    imageLayout->addWidget(m_cmdNext);
    fraImageNo->hide();
    m_fraImageNo = fraImageNo;
    boxes->addWidget(fraImageNo);
    layout->addLayout(boxes);

    m_description.at(0) = buildDescription(true, column);
    m_description.at(1) = buildDescription(false, column);
    layout->addWidget(m_description.at(0));
    layout->addWidget(m_description.at(1));
    layout->addStretch(1);
    return column;
}

QWidget* FrmPrintBuffer::buildRightColumn()
{
    QVBoxLayout* layout = nullptr;
    QWidget* column = NewComposerColumn(this, 0, &layout);

    auto* fraPrintText = new QGroupBox(QStringLiteral("Print Text"), column);
    fraPrintText->setObjectName(QStringLiteral("FraPrintText"));
    auto* textLayout = new QVBoxLayout(fraPrintText);
    m_txtPrint = new QPlainTextEdit(m_model.printText, fraPrintText);
    m_txtPrint->setObjectName(QStringLiteral("TxtPrint"));
    m_txtPrint->setAccessibleName(QStringLiteral("Print Text"));
    m_txtPrint->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_txtPrint->setFixedHeight(kPrintTextHeightPx);
    m_txtPrint->setTabChangesFocus(true);
    // The unit's print language breaks lines with CR LF, as the sequence bodies do.
    connect(m_txtPrint, &QPlainTextEdit::textChanged, this, [this] {
        m_model.printText = m_txtPrint->toPlainText().replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
        emitDraft();
    });
    textLayout->addWidget(m_txtPrint);
    layout->addWidget(fraPrintText);

    auto* fraCmdBtn = new QGroupBox(column);
    fraCmdBtn->setObjectName(QStringLiteral("FraCmdBtn"));
    auto* grid = new QGridLayout(fraCmdBtn);
    const auto& buttons = SequenceButtons();
    for (int i = 0; i < kSequenceButtonCount; ++i) {
        const SequenceButtonInfo& info = buttons.at(static_cast<std::size_t>(i));
        auto* button = new QPushButton(QLatin1String(info.caption), fraCmdBtn);
        button->setObjectName(SequenceButtonObjectName(info.caption));
        button->setAutoDefault(false);
        button->setFixedSize(kSequenceButtonWidthPx, kSequenceButtonHeightPx);
        grid->addWidget(button, i % kSequenceButtonRows, i / kSequenceButtonRows);
        connect(button, &QPushButton::clicked, this, [this, i] { onSequenceClicked(i); });
    }
    layout->addWidget(fraCmdBtn);
    layout->addStretch(1);
    m_rightColumn = column;
    return column;
}

QWidget* FrmPrintBuffer::buildStatusBar()
{
    auto* bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("StatusBarFrmPrintBuffer"));
    auto* layout = new QHBoxLayout(bar);
    layout->setContentsMargins(0, 0, 0, 0);
    m_panel1 =
        buildPanel(QStringLiteral("StatusBarFrmPrintBuffer_Panel1"), QStringLiteral("Status panel 1"), bar);
    m_panel2 =
        buildPanel(QStringLiteral("StatusBarFrmPrintBuffer_Panel2"), QStringLiteral("Status panel 2"), bar);
    layout->addWidget(m_panel1, 1);
    layout->addWidget(m_panel2, 1);
    return bar;
}

void FrmPrintBuffer::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (m_shownOnce)
        return;
    m_shownOnce = true;
    // The keyboard starts on the option that is chosen, not on the first of the group.
    for (QRadioButton* option : m_direction)
        if (option->isChecked())
            option->setFocus(Qt::OtherFocusReason);
    if (m_model.printDataMode()) {
        setFixedSize(sizeHint());
        emitDraft();
    } else {
        fitNarrowWidth();
        setFixedHeight(sizeHint().height());
    }
}

void FrmPrintBuffer::emitDraft()
{
    if (m_model.printDataMode() && m_shownOnce)
        Q_EMIT draftChanged(m_model.draftData());
}

void FrmPrintBuffer::moveEvent(QMoveEvent* event)
{
    QDialog::moveEvent(event);
    // A window manager reports its frame some time after the first show, with a move or by the time
    // it makes the window active.
    if (m_shownOnce && !m_model.printDataMode())
        fitNarrowWidth();
}

void FrmPrintBuffer::changeEvent(QEvent* event)
{
    QDialog::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && m_shownOnce && !m_model.printDataMode())
        fitNarrowWidth();
}

void FrmPrintBuffer::fitNarrowWidth()
{
    // The outer width includes the frame the window manager adds.
    const int frameExtra = frameGeometry().width() - geometry().width();
    const int width = kNarrowOuterWidthPx - frameExtra;
    if (minimumWidth() != width || maximumWidth() != width)
        setFixedWidth(width);
}

void FrmPrintBuffer::showPanels()
{
    m_panel1->setText(m_model.panel1());
    m_panel2->setText(m_model.panel2());
}

void FrmPrintBuffer::showOrientation()
{
    const bool vertical = m_model.vertical();
    m_description.at(0)->setVisible(vertical);
    m_description.at(1)->setVisible(!vertical);
}

NumberBoxId FrmPrintBuffer::boxId(const QObject* box) const
{
    if (box == m_txtX)
        return NumberBoxId::XCoordinate;
    if (box == m_txtY)
        return NumberBoxId::YCoordinate;
    return NumberBoxId::ImageNo;
}

bool FrmPrintBuffer::eventFilter(QObject* watched, QEvent* event)
{
    if (m_awaitingRelease && event->type() == QEvent::MouseButtonRelease) {
        // The press that took the focus is over. Its click, if it makes one, runs as this release is
        // delivered and reports the check itself before it acts; a press that ends elsewhere makes no
        // click, and the report follows here.
        stopAwaitingRelease();
        QTimer::singleShot(0, this, [this] { reportPendingCheck(); });
        return QDialog::eventFilter(watched, event);
    }
    if (event->type() == QEvent::FocusOut && !m_closing && !m_restoringFocus && isVisible() &&
        (watched == m_txtX || watched == m_txtY || watched == m_txtImageNo)) {
        // Only a move to another control of this window counts; a message box or another window taking
        // the focus does not, or the report would set off a new check.
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        const bool withinWindow = reason == Qt::MouseFocusReason || reason == Qt::TabFocusReason ||
                                  reason == Qt::BacktabFocusReason || reason == Qt::ShortcutFocusReason ||
                                  reason == Qt::OtherFocusReason;
        RangeCheck check;
        if (withinWindow && !m_pending.box && m_model.outsideRange(boxId(watched), &check)) {
            // Decided now, with the orientation of now. A mouse press moved the focus: the report waits
            // until the button is let go, so a message box never swallows the release and the click on
            // a sequence button or ">>>" still takes place after the message.
            m_pending = {static_cast<QLineEdit*>(watched), check};
            if (reason == Qt::MouseFocusReason) {
                m_awaitingRelease = true;
                qApp->installEventFilter(this);
            } else {
                QTimer::singleShot(0, this, [this] { reportPendingCheck(); });
            }
        }
    }
    return QDialog::eventFilter(watched, event);
}

void FrmPrintBuffer::stopAwaitingRelease()
{
    if (!m_awaitingRelease)
        return;
    m_awaitingRelease = false;
    qApp->removeEventFilter(this);
}

bool FrmPrintBuffer::reportPendingCheck()
{
    if (!m_pending.box)
        return false;
    const PendingCheck pending = m_pending;
    m_pending = {};
    stopAwaitingRelease();
    if (m_closing || !isVisible())
        return false;
    // The focus leaving the control that had taken it is no operator's move: checking it here would
    // bounce the focus between two boxes that are both outside their ranges.
    m_restoringFocus = true;
    pending.box->setFocus(Qt::OtherFocusReason);
    m_restoringFocus = false;
    m_model.reportOutsideRange(pending.check);
    return true;
}

void FrmPrintBuffer::onSequenceClicked(int index)
{
    // A check failed by the move to this button is reported first; the button then does its work, as
    // the check only warns.
    reportPendingCheck();
    if (m_model.CmdSequence_Click(index))
        accept();
}

void FrmPrintBuffer::onNextClicked()
{
    reportPendingCheck();
    m_model.CmdNext_Click();
    accept();
}

void FrmPrintBuffer::keyPressEvent(QKeyEvent* event)
{
    // In 41h mode Escape would also send the print data.
    if (!SwallowEscape(event))
        QDialog::keyPressEvent(event);
}

void FrmPrintBuffer::done(int result)
{
    m_closing = true;
    stopAwaitingRelease();
    m_model.Form_Unload();
    QDialog::done(result);
}

} // namespace pelmora
