// Card transport, maintenance and settings commands: 46h to 48h, 50h, 5Ah, 5Bh and 91h.
#include "frm_pelmora.h"

#include "command_data.h"
#include "dialogs.h"
#include "frm_5a.h"
#include "number.h"

#include <QStringList>

#include <cstddef>

namespace pelmora {

namespace {

// Collects one parameter per command from a dialog, turns it into packet data and sends it. The
// commands that write to the unit's memory, 5Bh and 91h, ask for confirmation before they touch
// the hint or the panels, so a refusal leaves the window as it was. The discharge commands and 5Ah
// fill the hint and panels first, and these stay on display when the operator backs out. The 5Ah
// composer hands its result over in m_common.LedBuzzerData, the other handlers use the dialog's
// answer directly.
constexpr char kCrLf[] = "\r\n";

constexpr char kDischargeTitle[] = "Discharge method";
// Each choice's two sentences follow each other without a blank; the choices are a blank line apart.
constexpr char kDischargePrompt[] =
    "'0': Card after erase + print is stopped at front idling position and held."
    "Card becomes a process target card."
    "\r\n\r\n"
    "'1': Card after erase + print is discharged."
    "Cards waits to be pulled out and is not a process target card."
    "\r\n\r\n"
    "'2': Card after erase + print is discharged to back side."
    "Cannot be used with case accessory parts. Reject response is issued.";

constexpr char kCardDischargeTitle[] = "Card Discharge Method";
constexpr const char* kCardDischargeLines[] = {
    "Press 'Y' to discharge the card completely => Non-Target Card",
    "Press 'N' to discharge the card at front side => Target Card",
    "Press 'Cancel' to cancel this command",
};

constexpr char kWarningTitle[] = "Warning Message";

constexpr char kCleaningTitle[] = "Please select";
constexpr const char* kCleaningLines[] = {
    "Press 'Yes' to enable the cleaning button OR",
    "Press 'NO' to disable the cleaning button",
};
constexpr char kResetTitle[] = "Reset Printer";

constexpr char kSettingTitle[] = "91h Command";
constexpr char kSettingPrompt[] = "Input the paremeter";

// Puts line breaks between the lines only: three lines give two breaks and none at the end. N is
// deduced from the array, so a line can be added to a table without changing a count.
template <std::size_t N> QString joinLines(const char* const (&lines)[N])
{
    QStringList parts;
    for (const char* line : lines)
        parts << QLatin1String(line);
    return parts.join(QLatin1String(kCrLf));
}

// The writing-life warning of the commands that store a setting in the unit's memory.
bool confirmMemoryWrite(DialogService& dialogs, const char* codeHex)
{
    // Only Yes confirms. Any other answer counts as a refusal, and the callers then return before
    // anything is shown or sent.
    return dialogs.msgBox(MemoryWriteWarning(QLatin1String(codeHex)), MsgBoxStyle::YesNo,
                          QLatin1String(kWarningTitle)) == MsgBoxResult::Yes;
}

} // namespace

void FrmPelmora::Cmd46_Click()
{
    dischargeCard(*FindCommand(0x46));
}
void FrmPelmora::Cmd47_Click()
{
    dischargeCard(*FindCommand(0x47));
}
void FrmPelmora::Cmd48_Click()
{
    dischargeCard(*FindCommand(0x48));
}

// Serves 46h, 47h and 48h alike; the row passed in decides which command goes out with the chosen
// method.
void FrmPelmora::dischargeCard(const CommandInfo& command)
{
    showHint(command);
    setPanels(QString::fromLatin1(command.panel1), QString::fromLatin1(command.panel2));

    TypedNumber method;
    do {
        // Declared inside the loop so that each round starts as not cancelled.
        bool cancelled = false;
        const QString reply =
            m_dialogs.inputBox(QLatin1String(kDischargePrompt), QLatin1String(kDischargeTitle),
                               QString::number(kDischargeMethodDefault), &cancelled);
        // Cancel leaves the card alone: reading it as method 0 would erase, print and hold the card.
        if (cancelled)
            return;
        // Text that gives no number in range, or a number DischargeMethodAccepts refuses, opens
        // the box again with the default filled in. Only an accepted method gets past the loop.
        method = ReadTypedNumber(reply);
    } while (!method.inRange || !DischargeMethodAccepts(method.value));

    sendWithData(command, DischargeMethodData(method.value));
}

void FrmPelmora::Cmd50_Click()
{
    chooseDischarge(*FindCommand(0x50));
}

void FrmPelmora::chooseDischarge(const CommandInfo& command)
{
    showHint(command);
    setPanels(QString::fromLatin1(command.panel1), QString::fromLatin1(command.panel2));
    const int answer = m_dialogs.msgBox(joinLines(kCardDischargeLines), MsgBoxStyle::YesNoCancel,
                                        QLatin1String(kCardDischargeTitle));
    // Cancel has to leave here: the line below reads whatever is not Yes as No, so a cancelled
    // command would still discharge the card at the front side.
    if (answer != MsgBoxResult::Yes && answer != MsgBoxResult::No)
        return;
    // Yes passes true, complete discharge; No passes false, discharge at the front side with the
    // card still a target.
    sendWithData(command, DischargeChoiceData(answer == MsgBoxResult::Yes));
}

void FrmPelmora::Cmd5A_Click()
{
    composeLedBuzzer(*FindCommand(0x5A));
}

void FrmPelmora::composeLedBuzzer(const CommandInfo& command)
{
    // Emptiness after the composer closes is the sign that there is nothing to send. Without this
    // clearing, closing it at once would send the data of an earlier 5Ah again.
    m_common.LedBuzzerData.clear();
    showHint(command);
    setPanels(QString::fromLatin1(command.panel1), QString::fromLatin1(command.panel2));
    {
        // Shown over the main window, which stays visible behind it.
        Frm5A composer(m_common, m_dialogs, this);
        // The block around the composer destroys it before the data is sent; its result outlives
        // it in m_common.
        showComposer(&composer, false);
    }
    if (m_common.LedBuzzerData.isEmpty())
        return;
    // Already hex text: sent as it stands.
    sendWithData(command, m_common.LedBuzzerData);
}

void FrmPelmora::Cmd5B_Click()
{
    setCleaningButton(*FindCommand(0x5B));
}

void FrmPelmora::setCleaningButton(const CommandInfo& command)
{
    // The confirmation is the only way out of this command. Once it is given, both answers to the
    // next question send a packet.
    if (!confirmMemoryWrite(m_dialogs, "5B"))
        return;
    showHint(command);
    setPanels(QString::fromLatin1(command.panel1), QString::fromLatin1(command.panel2));
    // Anything but Yes counts as disable.
    const bool enable = m_dialogs.msgBox(joinLines(kCleaningLines), MsgBoxStyle::YesNo,
                                         QLatin1String(kCleaningTitle)) == MsgBoxResult::Yes;
    // The packet goes first and the reset notice follows, for enabling only; the notice does not
    // hold up the command.
    sendWithData(command, CleaningButtonData(enable));
    if (enable)
        m_dialogs.msgBox(QLatin1String(kResetPrinterNotice), MsgBoxStyle::OkOnly + MsgBoxStyle::Exclamation,
                         QLatin1String(kResetTitle));
}

void FrmPelmora::Cmd91_Click()
{
    writeSetting(*FindCommand(0x91));
}

void FrmPelmora::writeSetting(const CommandInfo& command)
{
    if (!confirmMemoryWrite(m_dialogs, "91"))
        return;
    showHint(command);
    setPanels(QString::fromLatin1(command.panel1), QString::fromLatin1(command.panel2));
    const QString reply =
        m_dialogs.inputBox(QLatin1String(kSettingPrompt), QLatin1String(kSettingTitle), QString());
    // A reply that is not accepted ends the command without asking again, unlike the loop in
    // dischargeCard. The hint and panels remain, and nothing is written to the unit.
    if (!SettingAccepts(reply))
        return;
    sendWithData(command, SettingData(reply));
}

} // namespace pelmora
