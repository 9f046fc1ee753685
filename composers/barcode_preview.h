// What a composed barcode will look like: Code 128 from the key pad's symbol values by our own encoder,
// Code 39, Interleaved 2 of 5 and CODABAR drawn with zint.
#pragma once

#include <QString>
#include <QWidget>

#include <vector>

namespace pelmora {

// Bars and spaces of one Code 128 symbol value (0 to 106, 106 being the stop), as "1" (bar) and "0"
// (space) modules: eleven for a value, thirteen for the stop.
[[nodiscard]] QString Code128Pattern(int value);
// Start code of the set ('A', 'B' or 'C'), the values, the modulo-103 check symbol and the stop.
[[nodiscard]] std::vector<int> Code128Symbols(char codeSet, const std::vector<int>& values);
// The modules of a whole symbol sequence, without quiet zones.
[[nodiscard]] QString Code128Modules(const std::vector<int>& symbols);

struct BarcodeImage {
    QString modules;       // "1" bar, "0" space; empty when there is nothing to draw
    QString humanReadable; // the line under the bars of the "with Subscript" types
    QString error;         // why nothing could be drawn
};

// type: the barcode type number 0 to 7; codeSet: 'A', 'B' or 'C' (Code 128 only); startStop: the two
// CODABAR start and stop characters; data: the barcode data string as the composer holds it (hex digit
// pairs for Code 128, characters for the others).
[[nodiscard]] BarcodeImage RenderBarcode(int type, char codeSet, const QString& startStop,
                                         const QString& data);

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
