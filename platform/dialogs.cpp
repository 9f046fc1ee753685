#include "dialogs.h"

#include "wrapping_label.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QFileDialog>
#include <QGridLayout>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QRegularExpression>
#include <QScreen>

#include <algorithm>
#include <limits>

namespace pelmora {

namespace {

// Room the window manager takes from a title bar for its icon and buttons.
constexpr int kTitleDecorationPx = 140;

// A message box that shows its whole text and title and is never wider than the screen. A Yes/No box
// waits for Yes or No: Escape and the close box do nothing there, as a question that two of the
// console's commands answer by sending must not be answered by a stray key.
class WideMessageBox final : public QMessageBox {
public:
    using QMessageBox::QMessageBox;

    void setText(const QString& text)
    {
        QMessageBox::setText(text);
        delete m_text;
        m_text = new WrappingLabel(text, this);
        m_text->setObjectName(QStringLiteral("pelmora_msgbox_text"));
    }

    void setMustAnswer(bool mustAnswer)
    {
        m_mustAnswer = mustAnswer;
        // No close box to offer where it would do nothing.
        setWindowFlags((windowFlags() | Qt::CustomizeWindowHint | Qt::WindowTitleHint) &
                       ~Qt::WindowCloseButtonHint);
    }

protected:
    void keyPressEvent(QKeyEvent* event) override
    {
        if (m_mustAnswer && event->key() == Qt::Key_Escape) {
            event->accept();
            return;
        }
        QMessageBox::keyPressEvent(event);
    }
    void closeEvent(QCloseEvent* event) override
    {
        if (m_mustAnswer) {
            event->ignore();
            return;
        }
        QMessageBox::closeEvent(event);
    }
    void showEvent(QShowEvent* event) override
    {
        placeText();
        QMessageBox::showEvent(event);
        fit();
    }
    // QMessageBox sets its own fixed size again on every layout request.
    bool event(QEvent* event) override
    {
        const bool handled = QMessageBox::event(event);
        if (event->type() == QEvent::LayoutRequest && isVisible())
            fit();
        return handled;
    }

private:
    // The box's own label: the one beside ours that shows the box's text (the icon's shows none).
    [[nodiscard]] QLabel* ownLabel() const
    {
        if (text().isEmpty())
            return nullptr;
        for (QLabel* label : findChildren<QLabel*>(Qt::FindDirectChildrenOnly))
            if (label != m_text && label->text() == text())
                return label;
        return nullptr;
    }

    // In the place of QMessageBox's own label, which lays the box out anew whenever its icon changes.
    void placeText()
    {
        QLabel* own = ownLabel();
        auto* grid = qobject_cast<QGridLayout*>(layout());
        if (!m_text || !own || !grid || grid->indexOf(m_text) >= 0)
            return;
        // QMessageBox reads its text back from its own label: it stays, hidden, and keeps the text.
        own->hide();
        own->setMaximumSize(0, 0);
        m_text->setFont(own->font());
        int row = 0;
        int column = 0;
        int rowSpan = 0;
        int columnSpan = 0;
        grid->getItemPosition(grid->indexOf(own), &row, &column, &rowSpan, &columnSpan);
        grid->addWidget(m_text, row, column, rowSpan, columnSpan);
    }

    void fit()
    {
        const QScreen* s = screen();
        // The frame the window manager adds, once it is known; until then a typical one.
        constexpr int kTypicalFramePx = 16;
        const int frame =
            frameGeometry().width() > width() ? frameGeometry().width() - width() : kTypicalFramePx;
        const int widest = s ? s->availableGeometry().width() - frame : 1200;
        int wanted = fontMetrics().horizontalAdvance(windowTitle()) + kTitleDecorationPx;
        if (m_text) {
            // As wide as the text's longest line, where the screen has room for it.
            const int beside = width() - m_text->width();
            wanted = std::max(wanted, beside + m_text->naturalWidth() + 1);
            wanted = std::max(wanted, width());
        }
        const int target = std::min(widest, std::max(width(), wanted));
        const int height =
            layout()->hasHeightForWidth() ? layout()->totalHeightForWidth(target) : this->height();
        if (target != width() || height != this->height()) {
            setFixedSize(target, height);
            QCoreApplication::removePostedEvents(this, QEvent::LayoutRequest);
        }
        // Placed before it took its final size: keep the whole box, its buttons with it, on the screen.
        if (s) {
            const QRect room = s->availableGeometry();
            const QRect outer = frameGeometry();
            const int x =
                std::clamp(outer.x(), room.left(), std::max(room.left(), room.right() + 1 - outer.width()));
            const int y =
                std::clamp(outer.y(), room.top(), std::max(room.top(), room.bottom() + 1 - outer.height()));
            if (x != outer.x() || y != outer.y())
                move(x, y);
        }
    }

    WrappingLabel* m_text = nullptr;
    bool m_mustAnswer = false;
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
        box.setMustAnswer(true);
    } else if (set == MsgBoxStyle::YesNoCancel) {
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        box.setEscapeButton(QMessageBox::Cancel);
    } else {
        box.setStandardButtons(QMessageBox::Ok);
    }
    // A Yes/No box hidden without an answer (its window destroyed from outside) asks again.
    do
        box.exec();
    while (set == MsgBoxStyle::YesNo && !box.clickedButton());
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
    dialog.setInputMode(QInputDialog::TextInput);
    // A pasted reply is taken whole: the reply box would keep only Qt's default 32767 characters.
    if (auto* reply = dialog.findChild<QLineEdit*>())
        reply->setMaxLength(std::numeric_limits<int>::max());
    dialog.setTextValue(defaultText);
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
    // Without the buddy link the reply box has no name of its own for assistive technology: it takes the
    // prompt, as Qt would have given it through the link.
    if (auto* reply = dialog.findChild<QLineEdit*>())
        reply->setAccessibleName(prompt.simplified());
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

QString QtDialogService::saveFileName(const QString& title, const QString& suggestedName,
                                      const QString& filters, QString* selectedFilter)
{
    return QFileDialog::getSaveFileName(boxParent(m_parent), title, suggestedName, filters, selectedFilter);
}

QString QtDialogService::saveFileNameUnconfirmed(const QString& title, const QString& suggestedName,
                                                 const QString& filters, QString* selectedFilter)
{
    return QFileDialog::getSaveFileName(boxParent(m_parent), title, suggestedName, filters, selectedFilter,
                                        QFileDialog::DontConfirmOverwrite);
}

void QtDialogService::setParentWidget(QWidget* parent)
{
    m_parent = parent;
}

} // namespace pelmora
