// A command button of the main window and how it draws its caption.
#pragma once

#include <QPixmap>
#include <QPushButton>

#include <vector>

namespace pelmora {

// Keeps its caption as its text and draws it wrapped onto as many lines as it needs, in a font small
// enough to show it whole. The tag is the button's group mark: "1" is locked during a transaction.
//
// Each look (enabled or not, pressed, hovered, focused) is drawn once into a picture and copied from
// there on every later paint, and the button repaints only when its look changes: a transaction locks
// and unlocks 43 buttons, and drawing their bevels and captions was most of the window's paint.
class CommandButton final : public QPushButton {
    Q_OBJECT
public:
    CommandButton(const QString& caption, const QString& tag, QWidget* parent);
    [[nodiscard]] QString tag() const { return m_tag; }

    // Locking disables the button at once (a click does nothing, assistive technology reads it as
    // disabled) but keeps its enabled look until showLockedLook(): a transaction that ends within a
    // glance would otherwise flash every button. Unlocking enables it and shows the enabled look.
    void setLocked(bool locked);
    void showLockedLook();
    // Whether it is drawn as enabled.
    [[nodiscard]] bool looksEnabled() const { return m_looksEnabled; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    struct Look {
        int state = 0;
        int features = 0;
        QSize size;
        qreal dpr = 1;
        QPixmap picture;
    };

    void setLook(bool enabled);
    QPixmap drawLook(const QStyleOptionButton& opt);
    QFont fittedFont(const QRect& area, int flags);

    QString m_tag;
    bool m_looksEnabled = true;
    bool m_keepLook = false; // locked, and the locked look not shown yet
    std::vector<Look> m_looks;
    QString m_looksText; // the caption the looks were drawn with
    // The caption font last fitted, and the area it was fitted to.
    QSize m_fitArea;
    QFont m_fitFont;
};

} // namespace pelmora
