// The hints label in the place the window gives it: the command's syntax hint, then the decoded answer,
// shown whole. Long runs of digits wrap inside the run; a text taller than the room above the Syntax box
// scrolls.
#pragma once

#include <QScrollArea>

namespace pelmora {

class WrappingLabel;

class HintsView final : public QScrollArea {
    Q_OBJECT
public:
    // The label (object name LblHints) is drawn in the rectangle `room` of the parent.
    HintsView(const QRect& room, QWidget* parent);

    [[nodiscard]] WrappingLabel* label() const { return m_label; }

protected:
    bool viewportEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    // Sizes the label to its text at the width there is, and scrolls to what changed; true when the
    // label's size changed.
    bool fit();

    WrappingLabel* m_label = nullptr;
    QString m_fittedText;
};

} // namespace pelmora
