// Card transport, maintenance and settings commands: 46h to 48h, 50h, 5Ah, 5Bh and 91h.
#include "kind_handler.h"

#include "command_data.h"
#include "commands.h"
#include "common.h"
#include "dialogs.h"
#include "frm_5a.h"
#include "number.h"
#include "transaction_view.h"

#include <QStringList>

#include <cstddef>

namespace pelmora {

namespace {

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

constexpr char kCleaningTitle[] = "Please select";
constexpr const char* kCleaningLines[] = {
    "Press 'Yes' to enable the cleaning button OR",
    "Press 'NO' to disable the cleaning button",
};
constexpr char kResetTitle[] = "Reset Printer";

constexpr char kSettingTitle[] = "91h Command";
constexpr char kSettingPrompt[] = "Input the paremeter";

template <std::size_t N> QString joinLines(const char* const (&lines)[N])
{
    QStringList parts;
    for (const char* line : lines)
        parts << QLatin1String(line);
    return parts.join(QLatin1String(kCrLf));
}

class DischargeMethodHandler final : public KindHandler {
public:
    using KindHandler::KindHandler;
    void run(const CommandInfo& command) override
    {
        showRow(command);
        TypedNumber method;
        do {
            bool cancelled = false;
            const QString reply =
                m_context.dialogs.inputBox(QLatin1String(kDischargePrompt), QLatin1String(kDischargeTitle),
                                           QString::number(kDischargeMethodDefault), &cancelled);
            // Cancel leaves the card alone: reading it as method 0 would erase, print and hold the card.
            if (cancelled)
                return;
            method = ReadTypedNumber(reply);
        } while (!method.inRange || !DischargeMethodAccepts(method.value));
        sendWithData(command, DischargeMethodData(method.value));
    }
};

class DischargeChoiceHandler final : public KindHandler {
public:
    using KindHandler::KindHandler;
    void run(const CommandInfo& command) override
    {
        showRow(command);
        const int answer = m_context.dialogs.msgBox(joinLines(kCardDischargeLines), MsgBoxStyle::YesNoCancel,
                                                    QLatin1String(kCardDischargeTitle));
        if (answer != MsgBoxResult::Yes && answer != MsgBoxResult::No)
            return;
        sendWithData(command, DischargeChoiceData(answer == MsgBoxResult::Yes));
    }
};

class LedBuzzerHandler final : public KindHandler {
public:
    using KindHandler::KindHandler;
    void run(const CommandInfo& command) override
    {
        Common& common = m_context.common;
        common.LedBuzzerData.clear();
        showRow(command);
        {
            // Shown over the main window, which stays visible behind it.
            Frm5A composer(common, m_context.dialogs, m_context.view.window());
            showComposer(&composer, false);
        }
        if (common.LedBuzzerData.isEmpty())
            return;
        // Already hex text: sent as it stands.
        sendWithData(command, common.LedBuzzerData);
    }
};

class CleaningButtonHandler final : public KindHandler {
public:
    using KindHandler::KindHandler;
    void run(const CommandInfo& command) override
    {
        showRow(command);
        DialogService& dialogs = m_context.dialogs;
        const bool enable = dialogs.msgBox(joinLines(kCleaningLines), MsgBoxStyle::YesNo,
                                           QLatin1String(kCleaningTitle)) == MsgBoxResult::Yes;
        sendWithData(command, CleaningButtonData(enable));
        if (enable)
            dialogs.msgBox(QLatin1String(kResetPrinterNotice), MsgBoxStyle::OkOnly + MsgBoxStyle::Exclamation,
                           QLatin1String(kResetTitle));
    }
};

class SettingHandler final : public KindHandler {
public:
    using KindHandler::KindHandler;
    void run(const CommandInfo& command) override
    {
        showRow(command);
        const QString reply = m_context.dialogs.inputBox(QLatin1String(kSettingPrompt),
                                                         QLatin1String(kSettingTitle), QString());
        if (!SettingAccepts(reply))
            return;
        sendWithData(command, SettingData(reply));
    }
};

} // namespace

const KindHandlerFactory MakeDischargeMethodHandler = &MakeHandler<DischargeMethodHandler>;
const KindHandlerFactory MakeDischargeChoiceHandler = &MakeHandler<DischargeChoiceHandler>;
const KindHandlerFactory MakeLedBuzzerHandler = &MakeHandler<LedBuzzerHandler>;
const KindHandlerFactory MakeCleaningButtonHandler = &MakeHandler<CleaningButtonHandler>;
const KindHandlerFactory MakeSettingHandler = &MakeHandler<SettingHandler>;

} // namespace pelmora
