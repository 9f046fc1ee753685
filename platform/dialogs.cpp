#include "dialogs.h"

#include <QApplication>
#include <QDialog>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QRegularExpression>
#include <QScreen>

#include <algorithm>

namespace pelmora {

namespace {

// Room the window manager takes from a title bar for its icon and buttons.
constexpr int kTitleDecorationPx = 140;

// QMessageBox caps its width well below the screen's and wraps only at blanks, so a long run without one
// (the 144 digits of a font's data) would be cut off, and the window manager cuts a title short to the
// box's width: widen the box once shown, as far as the screen allows, so the whole text and the whole
// title can be read.
class WideMessageBox final : public QMessageBox {
public:
    using QMessageBox::QMessageBox;

protected:
    void showEvent(QShowEvent* event) override
    {
        QMessageBox::showEvent(event);
        widen();
    }
    // QMessageBox sets its own fixed size again on every layout request.
    bool event(QEvent* event) override
    {
        const bool handled = QMessageBox::event(event);
        if (event->type() == QEvent::LayoutRequest && isVisible())
            widen();
        return handled;
    }

private:
    void widen()
    {
        int needed = fontMetrics().horizontalAdvance(windowTitle()) + kTitleDecorationPx;
        if (auto* label = findChild<QLabel*>(QStringLiteral("qt_msgbox_label"))) {
            int longest = 0;
            for (const QString& word :
                 text().split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts))
                longest = std::max(longest, label->fontMetrics().horizontalAdvance(word));
            constexpr int kRightMarginPx = 24;
            needed = std::max(needed, label->geometry().x() + longest + kRightMarginPx);
        }
        const QScreen* s = screen();
        const int widest = s ? s->availableGeometry().width() - 40 : 1200;
        needed = std::min(widest, needed);
        if (needed <= width())
            return;
        setFixedSize(needed, height());
        QCoreApplication::removePostedEvents(this, QEvent::LayoutRequest);
    }
};

QWidget* boxParent(QWidget* preferred)
{
    if (QWidget* modal = QApplication::activeModalWidget())
        return modal;
    if (preferred && preferred->isVisible())
        return preferred;
    return nullptr;
}
} // namespace

int QtDialogService::msgBox(const QString& text, int buttons, const QString& title)
{
    WideMessageBox box(boxParent(m_parent));
    box.setWindowTitle(title);
    // The texts are the console's own or data the operator composed: never markup.
    box.setTextFormat(Qt::PlainText);
    box.setText(text);
    box.setIcon((buttons & MsgBoxStyle::Exclamation) ? QMessageBox::Warning : QMessageBox::NoIcon);
    const int set = buttons & 7;
    if (set == MsgBoxStyle::YesNo) {
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        box.setEscapeButton(QMessageBox::No);
    } else if (set == MsgBoxStyle::YesNoCancel) {
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        box.setEscapeButton(QMessageBox::Cancel);
    } else {
        box.setStandardButtons(QMessageBox::Ok);
    }
    box.exec();
    QAbstractButton* clicked = box.clickedButton();
    const QMessageBox::StandardButton b = clicked ? box.standardButton(clicked) : QMessageBox::NoButton;
    switch (b) {
    case QMessageBox::Yes:
        return MsgBoxResult::Yes;
    case QMessageBox::No:
        return MsgBoxResult::No;
    case QMessageBox::Ok:
        return MsgBoxResult::Ok;
    case QMessageBox::Cancel:
        return MsgBoxResult::Cancel;
    default:
        return set == MsgBoxStyle::YesNoCancel ? MsgBoxResult::Cancel
               : set == MsgBoxStyle::YesNo     ? MsgBoxResult::No
                                               : MsgBoxResult::Ok;
    }
}

QString DialogService::inputBox(const QString& prompt, const QString& title, const QString& defaultText,
                                bool* cancelled)
{
    const QString reply = inputBox(prompt, title, defaultText);
    if (cancelled)
        *cancelled = reply.isNull();
    return reply;
}

QString QtDialogService::inputBox(const QString& prompt, const QString& title, const QString& defaultText)
{
    return inputBox(prompt, title, defaultText, nullptr);
}

QString QtDialogService::inputBox(const QString& prompt, const QString& title, const QString& defaultText,
                                  bool* cancelled)
{
    QInputDialog dialog(boxParent(m_parent));
    dialog.setWindowTitle(title);
    // The prompt's label is the buddy of the reply box, which would turn a lone "&" into a shortcut mark:
    // once the box has built its label, drop the buddy so the prompt shows exactly as written.
    dialog.setLabelText(prompt);
    dialog.setTextValue(defaultText);
    dialog.setInputMode(QInputDialog::TextInput);
    // Wide enough for the whole title (the window manager cuts a title short to the box's width).
    const QScreen* screen = dialog.screen();
    const int widest = screen ? screen->availableGeometry().width() - 40 : 1200;
    // The box's layout sets its own minimum size, so widen it through its reply box.
    if (auto* reply = dialog.findChild<QLineEdit*>())
        reply->setMinimumWidth(
            std::min(widest, dialog.fontMetrics().horizontalAdvance(title) + kTitleDecorationPx));
    (void)dialog.sizeHint();
    if (auto* label = dialog.findChild<QLabel*>()) {
        label->setBuddy(nullptr);
        label->clear(); // setText ignores the same text, and would keep the shortcut mark
        label->setText(prompt);
    }
    const bool accepted = dialog.exec() == QDialog::Accepted;
    if (cancelled)
        *cancelled = !accepted;
    if (!accepted)
        return {};
    // Never null once confirmed, so that a null reply always means Cancel.
    const QString reply = dialog.textValue();
    return reply.isNull() ? QStringLiteral("") : reply;
}

void QtDialogService::showModal(QDialog* window)
{
    QPointer<QDialog> guard(window);
    window->setModal(true);
    window->exec();
}

void QtDialogService::setParentWidget(QWidget* parent)
{
    m_parent = parent;
}

} // namespace pelmora
