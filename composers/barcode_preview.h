// What a composed barcode will look like, drawn from the shared encoders.
#pragma once

#include "barcode_encoder.h"

#include <QWidget>

namespace pelmora {

class BarcodePreview final : public QWidget {
    Q_OBJECT
public:
    explicit BarcodePreview(QWidget* parent = nullptr);
    void setBarcode(int type, char codeSet, const QString& startStop, const QString& data);
    [[nodiscard]] const BarcodeImage& image() const { return m_image; }
    [[nodiscard]] QSize sizeHint() const override { return {300, 70}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    BarcodeImage m_image;
};

} // namespace pelmora
