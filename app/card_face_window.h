// View > Card Face: the face that the commands the unit accepted would print, beside the main window. The
// printed face in black, what the next print would add in blue, the text being composed in the print
// data composer as an orange outline; a zoom, the dot under the mouse, a button that empties the model
// and Save as PNG.
#pragma once

#include "card_face.h"
#include "transaction_record.h"

#include <QImage>
#include <QWidget>

class QCheckBox;
class QComboBox;
class QLabel;
class QScrollArea;

namespace pelmora {

class DialogService;

// A finished transaction: its request reaches the model when the unit answered it with 20h. True when the
// model took it.
bool TakeAcceptedTransaction(CardFace& model, const TransactionRecord& record);

// The picture at a whole-number zoom; tells which face dot the mouse is over.
class CardFaceView final : public QWidget {
    Q_OBJECT
public:
    explicit CardFaceView(QWidget* parent = nullptr);
    void setPicture(const QImage& picture);
    void setZoom(int zoom);
    [[nodiscard]] int zoom() const { return m_zoom; }
    // The face dot under a point of the view; false outside the card.
    [[nodiscard]] bool dotAt(QPoint pos, QPoint* dot) const;
    [[nodiscard]] QSize sizeHint() const override;

Q_SIGNALS:
    void pointerMoved(QPoint dot, bool onCard);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    QImage m_picture;
    int m_zoom = 1;
};

class CardFaceWindow final : public QWidget {
    Q_OBJECT
public:
    // Shows model, which must outlive the window; the console keeps it from start-up on and builds the
    // window when it is first shown.
    CardFaceWindow(CardFace& model, DialogService& dialogs, QWidget* parent = nullptr);

    [[nodiscard]] const CardFace& model() const { return m_model; }
    // The model took a command.
    void modelChanged();
    // The 41h data of the print data composer as it stands, as text; drawn until clearDraft().
    void setDraft(const QString& data41);
    void clearDraft();
    void clearModel();

    void setZoom(int zoom);
    [[nodiscard]] int zoom() const;
    void setPendingShown(bool shown);
    // What the window shows, at one dot per pixel.
    [[nodiscard]] QImage picture() const;
    // Writes the picture as PNG, replacing a regular file only once the new one is wholly written.
    bool saveTo(const QString& path, QString* error = nullptr) const;
    // Asks for a file name and saves; a failure is shown in a message box.
    void saveAs();
    [[nodiscard]] QString pointerText() const;
    // The face rectangle of what is drawn (the printed face, the pending buffers, the draft); null on a
    // blank card. A zoom keeps it in view.
    [[nodiscard]] QRect drawnRect() const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void refresh();
    void showPointer(QPoint dot, bool onCard);
    void applyZoom(int zoom);

    DialogService& m_dialogs;
    CardFace& m_model;
    bool m_hasDraft = false;
    bool m_pictureStale = false; // the view's picture waits for the window to be shown
    DotBitmap m_draft;
    QRect m_draftCells;
    CardFaceView* m_view = nullptr;
    QScrollArea* m_scroll = nullptr;
    QLabel* m_notDrawn = nullptr;
    QComboBox* m_zoom = nullptr;
    QCheckBox* m_pending = nullptr;
    QLabel* m_pointer = nullptr;
    QLabel* m_counts = nullptr;
};

} // namespace pelmora
