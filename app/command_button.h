// A command button of the main window and how it draws its caption.
#pragma once

#include <QPushButton>

namespace pelmora {

// Keeps its caption as its text and draws it wrapped onto as many lines as it needs, in a font small
// enough to show it whole. The tag is the button's group mark: "1" is locked during a transaction.
class CommandButton final : public QPushButton {
    Q_OBJECT
public:
    CommandButton(const QString& caption, const QString& tag, QWidget* parent);
    [[nodiscard]] QString tag() const { return m_tag; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QFont fittedFont(const QRect& area, int flags);

    QString m_tag;
    // The last caption font fitted, and what it was fitted to.
    bool m_fitted = false;
    QString m_fitText;
    QSize m_fitArea;
    QFont m_fitBase;
    QFont m_fitFont;
};

} // namespace pelmora
