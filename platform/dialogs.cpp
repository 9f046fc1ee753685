#include "dialogs.h"

#include <QApplication>
#include <QDialog>
#include <QInputDialog>
#include <QMessageBox>
#include <QPointer>

namespace pelmora {

namespace {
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
    QMessageBox box(boxParent(m_parent));
    box.setWindowTitle(title);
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
    // The prompt's label is the buddy of the reply box, so a lone "&" would turn into a shortcut mark.
    dialog.setLabelText(QString(prompt).replace(QLatin1Char('&'), QLatin1String("&&")));
    dialog.setTextValue(defaultText);
    dialog.setInputMode(QInputDialog::TextInput);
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
