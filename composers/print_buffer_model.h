// What the print data composer does, apart from the widgets that show it: the card arrangement, the
// range checks of the number boxes, the eighteen control-sequence buttons and the assembly of the 41h
// and 42h data in Common::ComposedData.
#pragma once

#include "command_data.h"

#include <QString>

#include <array>
#include <functional>

namespace pelmora {

struct Common;
class DialogService;

// One control-sequence button of the 41h mode. A null panel2 leaves status panel 2 as it is; a null
// promptHorizontal means the prompt does not depend on the orientation.
struct SequenceButtonInfo {
    const char* caption;
    const char* panel1;
    const char* panel2;
    const char* prompt;
    const char* promptHorizontal;
    const char* titlePrefix;
    const char* defaultText; // "" when the input box starts empty
    bool notice;             // asks the Notice question first
    bool (*accepts)(int n, bool vertical);
    QString (*body)(const QString& text, int n);
};

constexpr int kSequenceButtonCount = 18;
constexpr int kSequenceButtonRows = 6;

// The buttons in the order they are laid out: the left column top to bottom, then the middle and the
// right column.
[[nodiscard]] const std::array<SequenceButtonInfo, kSequenceButtonCount>& SequenceButtons();

// Object name of a sequence button: "CmdEsc_" followed by the letter after "ESC " in its caption, case
// kept ("ESC E/e" -> "CmdEsc_E", "ESC i" -> "CmdEsc_i", "ESC I" -> "CmdEsc_I", "ESC L/I" -> "CmdEsc_L").
[[nodiscard]] QString SequenceButtonObjectName(const char* caption);

class PrintBufferModel {
public:
    PrintBufferModel(Common& common, DialogService& dialogs);

    // Window activation: direction "2", and per mode the title, the panels and ComposedData.
    void Form_Activate();
    // Direction option 0 to 3.
    void Opt_direction_Click(int index);
    // False when the value is outside its range; the message has then been shown and the caller puts
    // the focus back into the box.
    bool TxtXCoordinate_LostFocus();
    bool TxtYCoordinate_LostFocus();
    bool TxtImageNo_LostFocus();
    // A sequence button, by its place in SequenceButtons(). True when the window is to unload.
    bool CmdSequence_Click(int index);
    // ">>>" (42h mode): composes the data; the window unloads afterwards.
    void CmdNext_Click();
    // Runs once, however the window closes.
    void Form_Unload();

    [[nodiscard]] bool printDataMode() const { return m_printDataMode; }
    [[nodiscard]] bool vertical() const;
    [[nodiscard]] int direction() const;
    // 41h: always true. 42h: true only after ">>>"; otherwise ComposedData is left as it was and the
    // opener has nothing to send.
    [[nodiscard]] bool composed() const { return m_printDataMode || m_nextPressed; }
    // 41h data of the header and the print text as they stand.
    [[nodiscard]] QString draftData() const;
    [[nodiscard]] const QString& title() const { return m_title; }
    [[nodiscard]] const QString& panel1() const { return m_panel1; }
    [[nodiscard]] const QString& panel2() const { return m_panel2; }

    // The texts of the boxes, kept up to date by the window as the operator edits them.
    QString xText = QStringLiteral("0");
    QString yText = QStringLiteral("47");
    QString imageNoText = QStringLiteral("0");
    QString printText = QStringLiteral("Test Print");

    // Called when the panels change, so the window shows them while an input box is open.
    std::function<void()> panelsChanged;

    // The two halves of a focus-leave check, for a window that decides when the focus leaves and
    // reports a little later: whether the box's value is outside its range for the orientation of
    // now (check filled in), and the message box that reports it.
    [[nodiscard]] bool outsideRange(NumberBoxId box, RangeCheck* check) const;
    void reportOutsideRange(const RangeCheck& check);

private:
    bool runSequence(const SequenceButtonInfo& b);
    void putHeaderInFront();
    [[nodiscard]] const QString& boxText(NumberBoxId box) const;
    bool checkBox(NumberBoxId box);
    void setPanels(const QString& panel1, const QString& panel2);

    Common& m_common;
    DialogService& m_dialogs;
    bool m_printDataMode = true;
    bool m_bodyComposed = false; // a sequence button left its body in ComposedData
    bool m_nextPressed = false;
    bool m_unloaded = false;
    // A sequence button's boxes are open; an unload meanwhile waits for them to finish, so the header
    // goes in front of whatever the button leaves, once.
    bool m_sequenceRunning = false;
    bool m_unloadWaiting = false;
    QString m_title;
    QString m_panel1;
    QString m_panel2;
};

} // namespace pelmora
