// Magnetic stripe commands: write (31h, 32h) and the track data presets (35h to 3Dh).
#include "frm_pelmora.h"

#include "codec.h"
#include "command_data.h"
#include "dialogs.h"
#include "number.h"

#include <QDateTime>
#include <QLocale>
#include <QStringList>

namespace pelmora {

namespace {

// Turns clicks on the magnetic stripe buttons into packets. Each click handler looks up its row
// and hands it to writeTrack or setTrackData, which fill the hint and the panels, question the
// operator and finish in sendWithData. The panels have to be set before the track data dialogs
// open, because InputTrackData reads panel 1 back into its prompt.
constexpr char kCrLf[] = "\r\n";
constexpr char kWriteTrackTitle[] = "Write Track specifying parameters";
constexpr char kTrackOnePanel[] = "Write Data to Track 1";
// The choices add up: 1 stands for track 1, 2 for track 2 and 4 for track 3, so 5 = 1 + 4 means
// tracks 1 and 3, and 7 means all three. Keep the texts in step with the number handed to
// WriteTrackData.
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

// Every entry gets a line break, the last one too, so the empty third entry becomes the blank line
// between the series notes and the choices.
QString writeTrackPrompt()
{
    QString prompt;
    for (const char* line : kWriteTrackPromptLines)
        prompt += QLatin1String(line) + QLatin1String(kCrLf);
    return prompt;
}

} // namespace

void FrmPelmora::Cmd31_Click()
{
    writeTrack(*FindCommand(0x31));
}
void FrmPelmora::Cmd32_Click()
{
    writeTrack(*FindCommand(0x32));
}
void FrmPelmora::Cmd35_Click()
{
    setTrackData(*FindCommand(0x35));
}
void FrmPelmora::Cmd36_Click()
{
    setTrackData(*FindCommand(0x36));
}
void FrmPelmora::Cmd37_Click()
{
    setTrackData(*FindCommand(0x37));
}
void FrmPelmora::Cmd38_Click()
{
    setTrackData(*FindCommand(0x38));
}
void FrmPelmora::Cmd39_Click()
{
    setTrackData(*FindCommand(0x39));
}
void FrmPelmora::Cmd3A_Click()
{
    setTrackData(*FindCommand(0x3A));
}
void FrmPelmora::Cmd3B_Click()
{
    setTrackData(*FindCommand(0x3B));
}
void FrmPelmora::Cmd3C_Click()
{
    setTrackData(*FindCommand(0x3C));
}
void FrmPelmora::Cmd3D_Click()
{
    setTrackData(*FindCommand(0x3D));
}

void FrmPelmora::writeTrack(const CommandInfo& command)
{
    const std::uint8_t code = command.code;
    const QString panel1 = QString::fromLatin1(command.panel1);
    const QString panel2 = QString::fromLatin1(command.panel2);
    // The write commands show their hint without the leading blanks; 32h sets its panels first.
    if (code == 0x32) {
        setPanels(panel1, panel2);
        showHint(command, false);
    } else {
        showHint(command, false);
        setPanels(panel1, panel2);
    }

    // A reply that is out of range or negative opens the box again with the default filled in.
    TypedNumber choice;
    do {
        choice = ReadTypedNumber(m_dialogs.inputBox(writeTrackPrompt(), QLatin1String(kWriteTrackTitle),
                                                    QString::number(kWriteTrackDefault)));
    } while (!choice.inRange || choice.value < 0);
    // Zero ends the command with nothing sent, but the hint and panels set above stay on display.
    if (choice.value == 0)
        return;
    // setPanels takes both texts, so panel 2 is read back to keep it. Only choice 1 changes panel
    // 1; choice 3, for example, leaves the row's text there.
    if (choice.value == 1)
        setPanels(QLatin1String(kTrackOnePanel), panelText(2));

    sendWithData(command, WriteTrackData(choice.value));
}

void FrmPelmora::setTrackData(const CommandInfo& command)
{
    const TrackDataSpec& track = *FindTrackData(command.code);
    showHint(command);
    setPanels(QString::fromLatin1(command.panel1), QString::fromLatin1(command.panel2));

    // The clock is read before the dialogs open, so the time spent answering does not shift a
    // default built from it.
    const QString defaultText = TrackDefaultText(track, QDateTime::currentDateTime(), QLocale::system());
    const QString dataHex = InputTrackData(TrackName(track), TrackCharRange(track), defaultText);
    sendWithData(command, dataHex);
}

QString FrmPelmora::InputTrackData(const QString& trackName, const QString& charRange,
                                   const QString& defaultText)
{
    const int answer = m_dialogs.msgBox(QLatin1String(kAskInputText), MsgBoxStyle::YesNo,
                                        trackName + QLatin1String(kTitleSuffix) + QLatin1Char(' '));
    // Only No takes the default text; any other answer goes on to the input box.
    if (answer == MsgBoxResult::No)
        return TrackData(QString(), defaultText);

    // A reply that TrackTextAllowed refuses is dropped, and the next round starts with an empty
    // box.
    QString reply;
    do {
        // Two line breaks leave one blank line between the request and the text of panel 1, which
        // setTrackData took from the command's row.
        const QString prompt =
            QLatin1String(kInputDataPrompt) + QLatin1String(kCrLf) + QLatin1String(kCrLf) + panelText(1);
        reply = m_dialogs.inputBox(prompt, trackName + QLatin1String(kTitleSuffix), QString());
    } while (!TrackTextAllowed(reply, charRange));

    return TrackData(reply, defaultText);
}

} // namespace pelmora
