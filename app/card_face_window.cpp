/*
 * Keeps a picture of the card's face in step with a CardFace model that the window holds by
 * reference. A change to the model, the draft or the pending check box leads to refresh(), which
 * composes the layers with picture() and hands the image to the view. The view scales that image
 * by a whole number and turns mouse positions back into face dots, which reach showPointer() by
 * signal. While the window is hidden only its labels are updated; showEvent() then draws the stale
 * picture.
 */
#include "card_face_window.h"

#include "accessible_role.h"
#include "card_geometry.h"
#include "card_picture.h"
#include "charset.h"
#include "codec.h"
#include "dialogs.h"
#include "response.h"
#include "transaction_log_file.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace pelmora {

namespace {
// Bounds both the view's zoom and the entries of the zoom box, so every clamped zoom has an entry
// to select.
constexpr int kMaxZoom = 4;
constexpr char kTitle[] = "Card Face";
constexpr char kSaveTitle[] = "Save Card Face";
} // namespace

CardFaceView::CardFaceView(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("CardFaceView"));
    SetAccessibleRole(this, QAccessible::Graphic);
    setAccessibleName(QStringLiteral("Card face"));
    setAccessibleDescription(QStringLiteral(
        "Picture of the card's face: in black what the unit has printed on it, in blue what the next print "
        "would add; the line below it names the dot under the mouse and counts the dots."));
    // Without tracking, move events would arrive only while a mouse button is held down.
    setMouseTracking(true);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void CardFaceView::setPicture(const QImage& picture)
{
    const bool resized = picture.size() != m_picture.size();
    m_picture = picture;
    if (resized)
        updateGeometry();
    update();
}

void CardFaceView::setZoom(int zoom)
{
    // At least 1, so dotAt() never divides by zero. The view then fixes its own size, because the
    // scroll area does not resize its widget.
    m_zoom = std::clamp(zoom, 1, kMaxZoom);
    setFixedSize(sizeHint());
    update();
}

QSize CardFaceView::sizeHint() const
{
    return CardPictureSize() * m_zoom;
}

bool CardFaceView::dotAt(QPoint pos, QPoint* dot) const
{
    // Each picture pixel covers m_zoom by m_zoom view pixels: at zoom 3, positions 6, 7 and 8 all
    // divide to 2. Subtracting the origin makes (0, 0) the corner of the face. The result is
    // stored even when the point is off the card.
    const QPoint p = QPoint(pos.x() / m_zoom, pos.y() / m_zoom) - CardPictureOrigin();
    *dot = p;
    // The position itself is tested too, because integer division rounds towards zero: at zoom 4,
    // -3 would divide to 0 and pass for the first pixel.
    return pos.x() >= 0 && pos.y() >= 0 && p.x() >= 0 && p.y() >= 0 && p.x() < kFaceWidthDots &&
           p.y() < kFaceHeightDots;
}

void CardFaceView::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    // Without the smooth transform hint the painter repeats pixels instead of blending them, so an
    // enlarged dot stays a sharp square.
    p.drawImage(QRect(QPoint(0, 0), m_picture.size() * m_zoom), m_picture);
}

void CardFaceView::mouseMoveEvent(QMouseEvent* event)
{
    QPoint dot;
    const bool onCard = dotAt(event->position().toPoint(), &dot);
    Q_EMIT pointerMoved(dot, onCard);
}

void CardFaceView::leaveEvent(QEvent*)
{
    // No move event follows once the mouse has left, so without this the label would keep the last
    // dot.
    Q_EMIT pointerMoved({}, false);
}

bool TakeAcceptedTransaction(CardFace& model, const TransactionRecord& record)
{
    // ACK, STX, the command, then the status byte.
    constexpr int kStatusAt = 3;
    // The size is tested before the status is read: an answer of three bytes or fewer has nothing
    // at index 3 and is refused.
    if (record.end != TransactionEnd::Complete || record.requestCut() ||
        record.received.size() <= kStatusAt ||
        static_cast<std::uint8_t>(record.received.at(kStatusAt)) != status::kNormal)
        return false;
    return model.applyPacket(record.request);
}

CardFaceWindow::CardFaceWindow(CardFace& model, DialogService& dialogs, QWidget* parent)
    : QWidget(parent, Qt::Window), m_dialogs(dialogs), m_model(model)
{
    setObjectName(QStringLiteral("CardFaceWindow"));
    SetAccessibleRole(this, QAccessible::Window);
    setWindowTitle(QLatin1String(kTitle));
    setAccessibleDescription(QStringLiteral("The face of the card in the unit, as the transactions so far "
                                            "have printed and erased it."));

    // Made without a parent: setWidget() below gives it to the scroll area, which then owns it.
    m_view = new CardFaceView;
    m_scroll = new QScrollArea;
    QScrollArea* scroll = m_scroll;
    scroll->setObjectName(QStringLiteral("CardFaceScroll"));
    scroll->setWidget(m_view);
    scroll->setAlignment(Qt::AlignCenter);
    // A focus stop of its own (its arrow keys scroll a zoomed face): named, or a screen reader says nothing.
    scroll->setAccessibleName(QStringLiteral("Card face view"));
    scroll->setAccessibleDescription(QStringLiteral("The arrow keys scroll the picture."));

    auto* zoomLabel = new QLabel(QStringLiteral("&Zoom:"));
    m_zoom = new QComboBox;
    m_zoom->setObjectName(QStringLiteral("ComboZoom"));
    m_zoom->setAccessibleName(QStringLiteral("Zoom"));
    // The number goes along as item data, so the handler reads the zoom from there and need not
    // parse "3x".
    for (int z = 1; z <= kMaxZoom; ++z)
        m_zoom->addItem(QStringLiteral("%1x").arg(z), z);
    zoomLabel->setBuddy(m_zoom);
    m_pending = new QCheckBox(QStringLiteral("Show &pending print buffer"));
    m_pending->setObjectName(QStringLiteral("ChkPending"));
    m_pending->setChecked(true);
    auto* clear = new QPushButton(QStringLiteral("&Clear Model"));
    clear->setObjectName(QStringLiteral("CmdClearModel"));
    clear->setToolTip(QStringLiteral("Forget the face, the buffers and the registered characters; the unit "
                                     "keeps its own"));
    auto* save = new QPushButton(QStringLiteral("&Save as PNG..."));
    save->setObjectName(QStringLiteral("CmdSavePng"));
    for (QPushButton* b : {clear, save})
        b->setAutoDefault(false);

    m_pointer = new QLabel;
    m_pointer->setObjectName(QStringLiteral("LblPointer"));
    m_pointer->setAccessibleName(QStringLiteral("Dot under the mouse"));
    m_pointer->setTextFormat(Qt::PlainText);
    m_counts = new QLabel;
    m_counts->setObjectName(QStringLiteral("LblCounts"));
    m_counts->setTextFormat(Qt::PlainText);
    m_notDrawn = new QLabel;
    m_notDrawn->setObjectName(QStringLiteral("LblNotDrawn"));
    m_notDrawn->setTextFormat(Qt::PlainText);
    m_notDrawn->setWordWrap(true);
    m_notDrawn->setAccessibleDescription(
        QStringLiteral("Commands the unit accepted that the picture does not show"));
    // Needed here because refresh() changes the visibility only when the text changes: an empty
    // list equals the label's first text and would leave an empty label showing.
    m_notDrawn->hide();
    auto* legend = new QLabel(QStringLiteral("Black: printed face. Blue: what the next print would add. "
                                             "Orange: the text being composed."));
    legend->setObjectName(QStringLiteral("LblLegend"));
    legend->setWordWrap(true);

    auto* controls = new QHBoxLayout;
    controls->addWidget(zoomLabel);
    controls->addWidget(m_zoom);
    controls->addWidget(m_pending);
    controls->addStretch();
    controls->addWidget(clear);
    controls->addWidget(save);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(controls);
    layout->addWidget(scroll, 1);
    layout->addWidget(m_pointer);
    layout->addWidget(m_counts);
    layout->addWidget(m_notDrawn);
    layout->addWidget(legend);

    // Connected only now: adding the first zoom entry moves the box from no selection to index 0,
    // and that signal would scroll and measure a window still being built.
    connect(m_zoom, &QComboBox::currentIndexChanged, this,
            [this] { applyZoom(m_zoom->currentData().toInt()); });
    connect(m_pending, &QCheckBox::toggled, this, &CardFaceWindow::refresh);
    connect(clear, &QPushButton::clicked, this, &CardFaceWindow::clearModel);
    connect(save, &QPushButton::clicked, this, &CardFaceWindow::saveAs);
    connect(m_view, &CardFaceView::pointerMoved, this, &CardFaceWindow::showPointer);

    // Set directly, since the box already stands at its first entry and will not signal it.
    m_view->setZoom(1);
    showPointer({}, false);
    // The window is not visible yet, so this fills the labels and marks the picture as stale.
    refresh();
    resize(CardPictureSize() + QSize(60, 150));
}

void CardFaceWindow::modelChanged()
{
    refresh();
}

void CardFaceWindow::setDraft(const QString& data41)
{
    // Composed once, from the model as it stands now. A later refresh() draws the stored dots
    // again and does not compose them anew.
    m_draft = m_model.draft(Charset::system().encode(data41), &m_draftCells);
    m_hasDraft = true;
    refresh();
}

void CardFaceWindow::clearDraft()
{
    if (!m_hasDraft)
        return;
    // m_draft keeps its old dots; picture() and drawnRect() read it only while this flag is set.
    m_hasDraft = false;
    m_draftCells = {};
    refresh();
}

void CardFaceWindow::clearModel()
{
    // A draft stays in the picture, as only the model is emptied.
    m_model.clear();
    refresh();
}

void CardFaceWindow::setZoom(int zoom)
{
    // Goes through the box, whose signal runs applyZoom(), so that box and view agree: 9 is
    // clamped to 4 and selects index 3.
    const int index = m_zoom->findData(std::clamp(zoom, 1, kMaxZoom));
    m_zoom->setCurrentIndex(index);
}

int CardFaceWindow::zoom() const
{
    return m_view->zoom();
}

void CardFaceWindow::setPendingShown(bool shown)
{
    m_pending->setChecked(shown);
}

QImage CardFaceWindow::picture() const
{
    CardPictureLayers layers;
    layers.face = &m_model.face();
    // A named local, because the layers hold only pointers: the bitmap must live until
    // CardPicture() has returned.
    const DotBitmap pending = m_model.pending();
    if (m_pending->isChecked())
        layers.pending = &pending;
    if (m_hasDraft) {
        layers.draft = &m_draft;
        layers.draftCells = m_draftCells;
    }
    return CardPicture(layers);
}

bool CardFaceWindow::saveTo(const QString& path, QString* error) const
{
    // A file nobody may write is kept, as the log's Save As keeps it: QSaveFile would let root replace it.
    const QString refusal = LogRefusal(LogTarget(path));
    if (!refusal.isEmpty()) {
        if (error)
            *error = refusal;
        return false;
    }
    // Composed afresh rather than taken from the view, so the file is up to date even when the
    // window is hidden, and the zoom does not affect it.
    return SaveCardPicture(picture(), path, error);
}

void CardFaceWindow::saveAs()
{
    const QString path = m_dialogs.saveFileName(QLatin1String(kSaveTitle), QStringLiteral("card-face.png"),
                                                QStringLiteral("PNG image (*.png)"));
    if (path.isEmpty())
        return;
    QString error;
    if (!saveTo(path, &error))
        m_dialogs.msgBox(QStringLiteral("Could not write %1: %2").arg(path, error),
                         MsgBoxStyle::OkOnly + MsgBoxStyle::Exclamation, QLatin1String(kSaveTitle));
}

QString CardFaceWindow::pointerText() const
{
    return m_pointer->text();
}

QRect CardFaceWindow::drawnRect() const
{
    // A union with a null rectangle gives the other one, so an empty layer does not stretch the
    // result towards the corner.
    QRect drawn = m_model.face().bounds();
    if (m_pending->isChecked())
        drawn |= m_model.pending().bounds();
    if (m_hasDraft)
        drawn |= m_draftCells | m_draft.bounds();
    return drawn;
}

void CardFaceWindow::applyZoom(int zoom)
{
    // Before the scrolling: a scroll bar limits its value to its range, which follows the size of
    // the view.
    m_view->setZoom(zoom);
    // Zoomed in, the picture is larger than the window: what is drawn stays in view (its middle in the
    // middle), or the card's middle on a blank card, rather than the empty top left corner.
    const QRect drawn = drawnRect();
    // Face dots, moved by the origin into picture pixels.
    const QPoint centre = (drawn.isNull() ? QRect(0, 0, kFaceWidthDots, kFaceHeightDots) : drawn).center() +
                          CardPictureOrigin();
    const QSize view = m_scroll->viewport()->size();
    // Puts the centre in the middle of the viewport: pixel 200 at zoom 3 in a viewport 400 wide
    // scrolls to 600 - 200 = 400. A negative result becomes the bar's minimum.
    m_scroll->horizontalScrollBar()->setValue(centre.x() * m_view->zoom() - view.width() / 2);
    m_scroll->verticalScrollBar()->setValue(centre.y() * m_view->zoom() - view.height() / 2);
}

// A zoom does not need this, because the view scales the picture it already holds.
void CardFaceWindow::refresh()
{
    // Drawing the face takes about a millisecond: a hidden window draws it when it is shown again, so a
    // fast run of transactions does not pay it for every one.
    m_pictureStale = !isVisible();
    if (!m_pictureStale)
        m_view->setPicture(picture());
    m_counts->setText(QStringLiteral("Registered characters: %1. Barcodes in the buffer: %2.")
                          .arg(m_model.characters().size())
                          .arg(m_model.barcodeCount()));
    const QString notDrawn = m_model.notDrawn().join(QLatin1Char('\n'));
    if (notDrawn != m_notDrawn->text()) {
        m_notDrawn->setText(notDrawn);
        m_notDrawn->setVisible(!notDrawn.isEmpty());
    }
}

void CardFaceWindow::showEvent(QShowEvent* event)
{
    // Qt marks a widget visible before it sends the show event, so refresh() draws here instead of
    // marking the picture stale again.
    if (m_pictureStale)
        refresh();
    QWidget::showEvent(event);
}

void CardFaceWindow::showPointer(QPoint dot, bool onCard)
{
    if (!onCard) {
        m_pointer->setText(QStringLiteral("Point at the card to read its dot coordinates."));
        return;
    }
    // The dot is in horizontal coordinates; this gives the same dot as vertical printing counts
    // it. The band below is a whole-number division and counts from 0, so dots 0 to kBandDots - 1
    // are band 0.
    const QPoint v = FromFace(Orientation::Vertical, dot.x(), dot.y());
    m_pointer->setText(QStringLiteral("Horizontal X %1, Y %2; vertical X %3, Y %4; image band %5")
                           .arg(dot.x())
                           .arg(dot.y())
                           .arg(v.x())
                           .arg(v.y())
                           .arg(dot.y() / kBandDots));
}

} // namespace pelmora
