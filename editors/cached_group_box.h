// A group box that draws its frame and title once for each look and size and copies that picture on the
// paints that follow. The style draws a large frame (around a dot grid) by stretching a translucent picture
// over the whole box, which costs more than the rest of an editor's window together.
#pragma once

#include <QColor>
#include <QGroupBox>
#include <QPixmap>
#include <QRect>
#include <QSize>
#include <QString>

namespace pelmora {

class CachedGroupBox final : public QGroupBox {
    Q_OBJECT
public:
    using QGroupBox::QGroupBox;

    [[nodiscard]] QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void takePicture(const QString& key, const QColor& background, qreal ratio);

    QPixmap m_picture;
    QString m_pictureKey; // what the picture was drawn for
    // Inside the frame the picture is one colour: filled there instead of copied.
    QRect m_inside;
    QColor m_insideColour;
    mutable QSize m_minimumSizeHint;
    mutable QString m_hintKey;
};

} // namespace pelmora
