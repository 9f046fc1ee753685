// Dialogs answered from a script, recording what the operator was asked.
#pragma once

#include "dialogs.h"

#include <QDialog>
#include <QList>
#include <QString>

#include <functional>

namespace pelmora::test {

struct AskedDialog {
    enum Kind { MsgBox, InputBox, Modal, SaveFile } kind;
    QString text; // message or prompt; the window title of a modal window
    QString title;
    int buttons = 0;
    QString defaultText; // of an input box; the filters of a file name
    QString objectName;  // of a modal window
};

class ScriptedDialogs final : public DialogService {
public:
    // Answers, taken in order. A message box takes an int, an input box a text (a null QString is Cancel),
    // a modal window a function that drives it (it must close the window, or it is rejected after).
    // answerInput("") is an empty reply confirmed with OK; cancelInput() (or a null text) is a Cancel.
    struct Answer {
        int button = MsgBoxResult::Ok;
        QString text;
        std::function<void(QDialog*)> drive;
        bool cancelled = false;
        QString filter; // chosen with a file name
    };

    void answerMsgBox(int button) { m_answers.append({button, {}, {}}); }
    void answerInput(const QString& text) { m_answers.append({0, text, {}, text.isNull()}); }
    void cancelInput() { m_answers.append({0, QString(), {}, true}); }
    void driveModal(std::function<void(QDialog*)> drive) { m_answers.append({0, {}, std::move(drive)}); }
    void answerSaveFile(const QString& path, const QString& filter = {})
    {
        m_answers.append({0, path, {}, path.isEmpty(), filter});
    }

    int msgBox(const QString& text, int buttons, const QString& title) override;
    QString inputBox(const QString& prompt, const QString& title, const QString& defaultText) override;
    QString inputBox(const QString& prompt, const QString& title, const QString& defaultText,
                     bool* cancelled) override;
    void showModal(QDialog* window) override;
    QString saveFileName(const QString& title, const QString& suggestedName, const QString& filters,
                         QString* selectedFilter = nullptr) override;
    void setParentWidget(QWidget*) override {}

    [[nodiscard]] int pending() const { return m_answers.size(); }

    QList<AskedDialog> asked;
    // When the script runs dry: message boxes answer with this, input boxes cancel, windows are rejected.
    int defaultButton = MsgBoxResult::Ok;
    bool exhausted = false; // set when a dialog found no scripted answer

private:
    Answer next();
    QList<Answer> m_answers;
};

} // namespace pelmora::test
