// Labels whose text changes as the console runs: the hints, message texts and status panels.
#pragma once

#include "window_background.h"

#include <QLabel>
#include <QPixmap>

#include <memory>
#include <vector>

class QTextLayout;

namespace pelmora {

// Text that changes as the console runs (an answer, a prompt) reaches assistive technology as the label's
// name: the label gets no accessible name of its own, which would replace its text, and says what it is
// in its description instead.
void ReadableByAssistiveTechnology(QLabel* label, const QString& whatItIs);

// A plain-text label that wraps at blanks and, where a run without one is longer than a line (the digits
// of a track or a font), inside the run. text() stays the text as given; only the drawing is wrapped.
class WrappingLabel : public QLabel {
public:
    explicit WrappingLabel(QWidget* parent = nullptr);
    WrappingLabel(const QString& text, QWidget* parent);
    ~WrappingLabel() override;

    [[nodiscard]] bool hasHeightForWidth() const override { return true; }
    [[nodiscard]] int heightForWidth(int width) const override;
    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] QSize minimumSizeHint() const override;

    // Width of the longest line as written, without wrapping.
    [[nodiscard]] int naturalWidth() const;
    // Widest line once laid out in lines of at most width pixels.
    [[nodiscard]] int widestLine(int width) const;
    // Width below which prose is not wrapped, as QMessageBox wraps its text.
    void setProseWidth(int widthPx) { m_proseWidthPx = widthPx; }
    // For a label that shows the window's own background (no parent between fills one of its own): it
    // draws that background itself and is opaque to the repaint.
    void setOpaqueOnWindow(bool opaque);

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    // A text laid out at one width, kept for the next question about the same text and width: a label
    // is asked its size several times for one text (size hints, height for its width, its paint), and
    // the hints go back and forth between a command's hint and the hint with its answer. So is the
    // picture of an opaque label: a command given again shows the same hint and often the same answer.
    struct Laid {
        QString text;
        int width = 0;
        QSizeF size;
        std::unique_ptr<QTextLayout> layout;
        // The text drawn, and what it was drawn for.
        mutable QPixmap picture;
        mutable PictureFrame pictureFrame;
        mutable bool pictureEnabled = false;
    };
    // What a text measures whatever the width.
    struct Measures {
        QString text;
        int longestWord = 0;
        int natural = -1; // not measured yet
    };

    [[nodiscard]] int preferredWidth() const;
    [[nodiscard]] int longestWordWidth() const;
    [[nodiscard]] Measures& measures() const;
    // The text laid out in lines of at most width pixels.
    const Laid& laidOut(int width) const;

    int m_proseWidthPx = 500;
    bool m_opaque = false;
    mutable std::vector<Laid> m_laid;         // most recent first
    mutable std::vector<Measures> m_measures; // most recent first
};

} // namespace pelmora
