// Every message box, input box and modal window of the console goes through this service, so that a
// test can answer them from a script and read what was asked.
#pragma once

#include <QString>

class QDialog;
class QWidget;

namespace pelmora {

// Button sets and answers, with the values the command handlers are written against.
namespace MsgBoxStyle {
constexpr int OkOnly = 0;
constexpr int YesNoCancel = 3;
constexpr int YesNo = 4;
constexpr int Exclamation = 48;
} // namespace MsgBoxStyle

namespace MsgBoxResult {
constexpr int Ok = 1;
constexpr int Cancel = 2;
constexpr int Yes = 6;
constexpr int No = 7;
} // namespace MsgBoxResult

class DialogService {
public:
    virtual ~DialogService() = default;
    // Modal; returns the button pressed. Closing a Yes/No/Cancel box counts as Cancel, a Yes/No box as No.
    virtual int msgBox(const QString& text, int buttons, const QString& title) = 0;
    // Modal; returns the typed text, or the empty text when cancelled.
    virtual QString inputBox(const QString& prompt, const QString& title, const QString& defaultText) = 0;
    // As above, and tells a Cancel (or a closed box) apart from an empty reply confirmed with OK, for the
    // handlers where the two must act differently. A service that cannot tell them apart reports a null
    // reply as cancelled.
    virtual QString inputBox(const QString& prompt, const QString& title, const QString& defaultText,
                             bool* cancelled);
    // Shows a window modally and returns when it has closed.
    virtual void showModal(QDialog* window) = 0;
    // Modal; the path to save to, or the empty text when cancelled. filters as a file dialog takes them
    // ("CSV (*.csv);;Text (*.txt)"); selectedFilter, where given, receives the one chosen.
    virtual QString saveFileName(const QString& title, const QString& suggestedName, const QString& filters,
                                 QString* selectedFilter = nullptr) = 0;
    // As saveFileName, but a file already at the chosen name is not questioned: for a caller that first
    // checks whether it may be replaced at all, and then asks itself.
    virtual QString saveFileNameUnconfirmed(const QString& title, const QString& suggestedName,
                                            const QString& filters, QString* selectedFilter = nullptr)
    {
        return saveFileName(title, suggestedName, filters, selectedFilter);
    }
    // Parent for the boxes (the window that is showing them); may be null.
    virtual void setParentWidget(QWidget* parent) = 0;
};

class QtDialogService final : public DialogService {
public:
    int msgBox(const QString& text, int buttons, const QString& title) override;
    QString inputBox(const QString& prompt, const QString& title, const QString& defaultText) override;
    QString inputBox(const QString& prompt, const QString& title, const QString& defaultText,
                     bool* cancelled) override;
    void showModal(QDialog* window) override;
    QString saveFileName(const QString& title, const QString& suggestedName, const QString& filters,
                         QString* selectedFilter = nullptr) override;
    QString saveFileNameUnconfirmed(const QString& title, const QString& suggestedName,
                                    const QString& filters, QString* selectedFilter = nullptr) override;
    void setParentWidget(QWidget* parent) override;

private:
    QWidget* m_parent = nullptr;
};

} // namespace pelmora
