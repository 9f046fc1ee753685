// From a click to a handler: each parameter kind of the catalogue has one handler that takes the command's
// row, and the parts of the common pattern that every handler shares.
#include "frm_pelmora.h"

#include "card_face_window.h"
#include "codec.h"
#include "dialogs.h"
#include "window_placement.h"

#include <QDialog>
#include <QLabel>

namespace pelmora {

namespace {
constexpr char kNineBlanks[] = "         ";
} // namespace

FrmPelmora::KindHandler FrmPelmora::handlerForKind(ParamKind kind)
{
    switch (kind) {
    case ParamKind::Fixed:
        return &FrmPelmora::FixedCommand_Click;
    case ParamKind::WriteTrack:
        return &FrmPelmora::writeTrack;
    case ParamKind::TrackData:
        return &FrmPelmora::setTrackData;
    case ParamKind::DischargeMethod:
        return &FrmPelmora::dischargeCard;
    case ParamKind::DischargeChoice:
        return &FrmPelmora::chooseDischarge;
    case ParamKind::LedBuzzer:
        return &FrmPelmora::composeLedBuzzer;
    case ParamKind::CleaningButton:
        return &FrmPelmora::setCleaningButton;
    case ParamKind::Setting:
        return &FrmPelmora::writeSetting;
    case ParamKind::PrintBuffer:
        return &FrmPelmora::composePrintBuffer;
    case ParamKind::ExternalImage:
        return &FrmPelmora::drawExternalImage;
    case ParamKind::ExternalFont:
        return &FrmPelmora::drawExternalFont;
    case ParamKind::Barcode:
        return &FrmPelmora::composeBarcode;
    }
    return nullptr;
}

bool FrmPelmora::runCommand(const CommandInfo& command)
{
    const KindHandler handler = handlerForKind(command.kind);
    if (!handler) {
        qWarning("Command %02Xh: its parameter kind has no handler; nothing sent", unsigned(command.code));
        return false;
    }
    (this->*handler)(command);
    return true;
}

CommandButton* FrmPelmora::commandButton(std::uint8_t code) const
{
    const auto it = m_buttons.find(code);
    return it == m_buttons.end() ? nullptr : it->second;
}

void FrmPelmora::showHint(const CommandInfo& command, bool withBlanks)
{
    m_lblHints->setText((withBlanks ? QLatin1String(kNineBlanks) : QLatin1String()) +
                        QString::fromLatin1(command.sendLine) + QStringLiteral("\r\n") +
                        QString::fromLatin1(command.responseLine));
}

void FrmPelmora::setPanels(const QString& panel1, const QString& panel2)
{
    // The panels keep their widths and fit their prompts; the tool tip holds the whole text. They are
    // emptied at the end of every transaction: a label ignores the text it has, a tool tip would be set
    // (and announced) again.
    const auto show = [](QLabel* panel, const QString& text) {
        panel->setText(text);
        if (panel->toolTip() != text)
            panel->setToolTip(text);
    };
    show(m_panel1, panel1);
    show(m_panel2, panel2);
}

QString FrmPelmora::panelText(int panel) const
{
    return (panel == 1 ? m_panel1 : m_panel2)->text();
}

void FrmPelmora::sendWithData(const CommandInfo& command, const QString& dataHex)
{
    // Built in place: the data of a print text is 8 KiB of hex and more.
    QString text;
    text.reserve(StxText.size() + 2 + dataHex.size() + EtxText.size() + 2);
    text += StxText;
    text += HexByte(command.code);
    text += dataHex;
    text += EtxText;
    text += CalcBcc(text);
    SendCommand(text, command.timeoutMs);
}

void FrmPelmora::FixedCommand_Click(const CommandInfo& command)
{
    showHint(command);
    setPanels(QString::fromLatin1(command.panel1), QString::fromLatin1(command.panel2));
    SendCommand(QString::fromLatin1(command.fixedPacket), command.timeoutMs);
}

void FrmPelmora::showComposer(QDialog* composer, bool hideMain)
{
    // The card face follows what is composed: the composer opens beside it, not over it.
    if (m_cardFace && m_cardFace->isVisible())
        MoveBeside(*composer, *m_cardFace);
    if (hideMain)
        hide();
    m_dialogs.showModal(composer);
    if (hideMain)
        show();
}

} // namespace pelmora
