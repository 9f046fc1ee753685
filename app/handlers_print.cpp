// Print buffer and image commands: each opens its composer with the main window hidden, then sends what
// the composer left in ComposedData.
#include "codec.h"
#include "frm_4e.h"
#include "frm_external_font.h"
#include "frm_external_image.h"
#include "frm_pelmora.h"
#include "frm_print_buffer.h"

#include <memory>

namespace pelmora {

namespace {
constexpr int kComposerTimeoutMs = 5000;
constexpr char kTitle44[] = "44h Double byte external font register command";
constexpr char kTitle45[] = "45h Single byte external font register command";
constexpr char kTitle4E[] = "4Eh Barcode Data Setting command";
constexpr char k44Panel1[] = "Expand the registered font to print buffer by command 41h";
constexpr char k44Panel2[] = "24 dot Double byte -> ESC G; 16 dot Double byte -> ESC I";
constexpr char k45Panel1[] = "Single byte external character font register command";
constexpr char k45Panel2[] = "Expand the registered font to print buffer by command 41h";
} // namespace

void FrmPelmora::startComposerCommand(std::uint8_t code)
{
    const CommandInfo& command = *FindCommand(code);
    showHint(command);
    setPanels(QString::fromLatin1(command.panel1), QString::fromLatin1(command.panel2));
}

void FrmPelmora::sendComposed(std::uint8_t code)
{
    sendWithData(code, AsciiToHex(m_common.ComposedData), kComposerTimeoutMs);
}

void FrmPelmora::Cmd41_Click()
{
    startComposerCommand(0x41);
    m_common.PrintDataMode = true;
    FrmPrintBuffer composer(m_common, m_dialogs, this);
    showComposer(&composer, true);
    sendComposed(0x41);
}

void FrmPelmora::Cmd42_Click()
{
    startComposerCommand(0x42);
    m_common.PrintDataMode = false;
    FrmPrintBuffer composer(m_common, m_dialogs, this);
    showComposer(&composer, true);
    // Closed without ">>>": nothing was composed, so nothing is sent.
    if (composer.composed())
        sendComposed(0x42);
}

void FrmPelmora::Cmd43_Click()
{
    startComposerCommand(0x43);
    m_common.ImageBlockMode = false;
    FrmExternalImage composer(m_common, m_dialogs, this);
    showComposer(&composer, true);
    sendComposed(0x43);
}

void FrmPelmora::Cmd4D_Click()
{
    startComposerCommand(0x4D);
    m_common.ImageBlockMode = true;
    FrmExternalImage composer(m_common, m_dialogs, this);
    showComposer(&composer, true);
    sendComposed(0x4D);
}

void FrmPelmora::Cmd44_Click()
{
    startComposerCommand(0x44);
    m_common.DoubleByteFont = true;
    FrmExternalFont composer(m_common, m_dialogs, this);
    composer.setWindowTitle(QString::fromLatin1(kTitle44));
    showComposer(&composer, true);
    sendComposed(0x44);
    setPanels(QString::fromLatin1(k44Panel1), QString::fromLatin1(k44Panel2));
}

void FrmPelmora::Cmd45_Click()
{
    startComposerCommand(0x45);
    m_common.DoubleByteFont = false;
    FrmExternalFont composer(m_common, m_dialogs, this);
    composer.setWindowTitle(QString::fromLatin1(kTitle45));
    showComposer(&composer, true);
    sendComposed(0x45);
    setPanels(QString::fromLatin1(k45Panel1), QString::fromLatin1(k45Panel2));
}

void FrmPelmora::Cmd4E_Click()
{
    startComposerCommand(0x4E);
    Frm4E composer(m_common, m_dialogs, this);
    composer.setWindowTitle(QString::fromLatin1(kTitle4E));
    showComposer(&composer, true);
    sendComposed(0x4E);
}

} // namespace pelmora
