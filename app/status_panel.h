// A panel of the main window's status bar: it keeps its width and shows its whole prompt, the way the
// command buttons fit their captions (the largest size that shows it on one line, down to a readable
// minimum, then two lines), with the whole text as its tool tip and as what assistive technology reads.
#pragma once

#include <QLabel>

namespace pelmora {

class StatusPanel final : public QLabel {
    Q_OBJECT
public:
    static constexpr qreal kReadablePointSize = 7.0;

    StatusPanel(const QString& objectName, const QString& whatItIs, int widthPx, QWidget* parent);

    // Height of a panel that shows two lines at the smallest readable size of that font.
    [[nodiscard]] static int twoLinesHeight(const QFont& base);

    // The font and the drawText flags the current text is drawn with.
    [[nodiscard]] QFont fittedFont() const;
    [[nodiscard]] int fittedFlags() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void fit() const;

    // The last fit, and what it was made for.
    mutable bool m_fitted = false;
    mutable QString m_fitText;
    mutable QSize m_fitArea;
    mutable QFont m_fitBase;
    mutable QFont m_fitFont;
    mutable int m_fitFlags = 0;
};

} // namespace pelmora
