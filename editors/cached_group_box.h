// A group box that draws its frame and title once for each look and size and copies that picture on the
// paints that follow. The style draws a large frame (around a dot grid) by stretching a translucent picture
// over the whole box, which costs more than the rest of an editor's window together.
#pragma once

#include <QGroupBox>
#include <QPixmap>
#include <QString>

namespace pelmora {

class CachedGroupBox final : public QGroupBox {
    Q_OBJECT
public:
    using QGroupBox::QGroupBox;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPixmap m_picture;
    QString m_pictureKey; // what the picture was drawn for
};

} // namespace pelmora
