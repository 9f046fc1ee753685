// Magnetic stripe commands: write (31h, 32h) and the track data presets (35h to 3Dh).
#include "kind_handler.h"

#include "command_data.h"
#include "commands.h"
#include "dialogs.h"
#include "number.h"
#include "transaction_view.h"

#include <QDateTime>
#include <QLocale>

namespace pelmora {

namespace {

constexpr char kCrLf[] = "\r\n";
constexpr char kWriteTrackTitle[] = "Write Track specifying parameters";
constexpr char kTrackOnePanel[] = "Write Data to Track 1";
constexpr const char* kWriteTrackPromptLines[] = {
    "Vantel Series: support reading & writing all 3",
    "Corlis Series: support reading all 3 track & writing only track 3",
    "",
    "Please input the Number of your choice:-",
    "Press '1': Enable magnetic writing to track 1",
    "Press '2': Enable magnetic writing to track 2",
    "Press '3': Enable magnetic writing to track 1 and 2",
    "Press '4': Enable magnetic writing to track 3",
    "Press '5': Enable magnetic writing to track 1 and 3",
    "Press '6': Enable magnetic writing to track 2 and 3",
    "Press '7': Enable magnetic writing to track 1, 2 and 3",
};
constexpr char kAskInputText[] = "Do you want to input the data?";
constexpr char kInputDataPrompt[] = "Please input the data :-";
constexpr char kTitleSuffix[] = " - Magnetic Stripe";

QString writeTrackPrompt()
{
    QString prompt;
    for (const char* line : kWriteTrackPromptLines)
        prompt += QLatin1String(line) + QLatin1String(kCrLf);
    return prompt;
}

class WriteTrackHandler final : public KindHandler {
public:
    using KindHandler::KindHandler;
    void run(const CommandInfo& command) override
    {
        TransactionView& view = m_context.view;
        // The write commands show their hint without the leading blanks.
        if (command.form == CommandForm::NoCardWrite) {
            view.showRowPanels(command);
            view.showHint(command, false);
        } else {
            view.showHint(command, false);
            view.showRowPanels(command);
        }

        TypedNumber choice;
        do {
            choice = ReadTypedNumber(m_context.dialogs.inputBox(
                writeTrackPrompt(), QLatin1String(kWriteTrackTitle), QString::number(kWriteTrackDefault)));
        } while (!choice.inRange || choice.value < 0);
        if (choice.value == 0)
            return;
        if (choice.value == 1)
            view.setPanels(QLatin1String(kTrackOnePanel), view.panelText(2));

        sendWithData(command, WriteTrackData(choice.value));
    }
};

class TrackDataHandler final : public KindHandler {
public:
    using KindHandler::KindHandler;
    void run(const CommandInfo& command) override
    {
        const TrackDataSpec& track = *FindTrackData(command.code);
        showRow(command);
        const QString defaultText = TrackDefaultText(track, QDateTime::currentDateTime(), QLocale::system());
        sendWithData(command, InputTrackData(TrackName(track), TrackCharRange(track), defaultText));
    }

private:
    QString InputTrackData(const QString& trackName, const QString& charRange, const QString& defaultText)
    {
        DialogService& dialogs = m_context.dialogs;
        const int answer = dialogs.msgBox(QLatin1String(kAskInputText), MsgBoxStyle::YesNo,
                                          trackName + QLatin1String(kTitleSuffix) + QLatin1Char(' '));
        if (answer == MsgBoxResult::No)
            return TrackData(QString(), defaultText);

        QString reply;
        do {
            const QString prompt = QLatin1String(kInputDataPrompt) + QLatin1String(kCrLf) +
                                   QLatin1String(kCrLf) + m_context.view.panelText(1);
            reply = dialogs.inputBox(prompt, trackName + QLatin1String(kTitleSuffix), QString());
        } while (!TrackTextAllowed(reply, charRange));

        return TrackData(reply, defaultText);
    }
};

} // namespace

const KindHandlerFactory MakeWriteTrackHandler = &MakeHandler<WriteTrackHandler>;
const KindHandlerFactory MakeTrackDataHandler = &MakeHandler<TrackDataHandler>;

} // namespace pelmora
