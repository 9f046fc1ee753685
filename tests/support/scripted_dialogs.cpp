/*
 * Plays the operator's part from a queue of answers: a dialog call first records what was asked
 * and then takes the next answer, so answers must be queued in the order in which the dialogs come
 * up. A text dialog turns a cancelled answer into a null QString. A modal window is really shown
 * and then handed to the answer's function.
 */
#include "scripted_dialogs.h"

#include <QCoreApplication>
#include <QPointer>

namespace pelmora::test {

ScriptedDialogs::Answer ScriptedDialogs::next()
{
    // One fallback serves all kinds of dialog: a message box reads only the button, a text dialog
    // sees the cancel, and a modal window finds no drive function.
    if (m_answers.isEmpty()) {
        exhausted = true;
        return {defaultButton, QString(), {}, true};
    }
    return m_answers.takeFirst();
}

int ScriptedDialogs::msgBox(const QString& text, int buttons, const QString& title)
{
    asked.append({AskedDialog::MsgBox, text, title, buttons, {}, {}});
    return next().button;
}

QString ScriptedDialogs::inputBox(const QString& prompt, const QString& title, const QString& defaultText)
{
    return inputBox(prompt, title, defaultText, nullptr);
}

QString ScriptedDialogs::inputBox(const QString& prompt, const QString& title, const QString& defaultText,
                                  bool* cancelled)
{
    asked.append({AskedDialog::InputBox, prompt, title, 0, defaultText, {}});
    const Answer a = next();
    if (cancelled)
        *cancelled = a.cancelled;
    return a.cancelled ? QString() : a.text;
}

QString ScriptedDialogs::saveFileName(const QString& title, const QString& suggestedName,
                                      const QString& filters, QString* selectedFilter)
{
    asked.append({AskedDialog::SaveFile, suggestedName, title, 0, filters, {}});
    const Answer a = next();
    if (selectedFilter)
        *selectedFilter = a.filter;
    return a.cancelled ? QString() : a.text;
}

void ScriptedDialogs::showModal(QDialog* window)
{
    asked.append(
        {AskedDialog::Modal, window->windowTitle(), window->windowTitle(), 0, {}, window->objectName()});
    const Answer a = next();
    QPointer<QDialog> guard(window);
    // Shown for real, so that show and activation events run as they would for the operator.
    window->setModal(true);
    window->show();
    QCoreApplication::processEvents();
    // The guard turns null if an event handler has deleted the window.
    if (a.drive && guard)
        a.drive(window);
    if (guard && window->isVisible())
        window->reject();
    QCoreApplication::processEvents();
}

} // namespace pelmora::test
