// Print buffer and image commands: each opens its composer with the main window hidden, then sends what
// the composer left in ComposedData.
#include "card_face_window.h"
#include "codec.h"
#include "frm_4e.h"
#include "frm_external_font.h"
#include "frm_external_image.h"
#include "frm_pelmora.h"
#include "frm_print_buffer.h"

#include <memory>

namespace pelmora {

namespace {
// Carries data from an editor window to the unit through the shared m_common. A handler sets the
// mode field its editor needs, shows the editor, and sends only after showComposer has returned,
// so that call must last until the window is closed. The print buffer and barcode composers live
// for one click, while the image and font editors are kept and reset for the next opening.
constexpr char kTitle44[] = "44h Double byte external font register command";
constexpr char kTitle45[] = "45h Single byte external font register command";
constexpr char kTitle4E[] = "4Eh Barcode Data Setting command";
constexpr char k44Panel1[] = "Expand the registered font to print buffer by command 41h";
constexpr char k44Panel2[] = "24 dot Double byte -> ESC G; 16 dot Double byte -> ESC I";
constexpr char k45Panel1[] = "Single byte external character font register command";
constexpr char k45Panel2[] = "Expand the registered font to print buffer by command 41h";
} // namespace

void FrmPelmora::startComposerCommand(const CommandInfo& command)
{
    showHint(command);
    setPanels(QString::fromLatin1(command.panel1), QString::fromLatin1(command.panel2));
}

void FrmPelmora::sendComposed(const CommandInfo& command)
{
    // Composed text is plain characters while sendWithData takes hex, hence the conversion here.
    // The 5Ah data is hex already and must not come this way.
    sendWithData(command, AsciiToHex(m_common.ComposedData));
}

void FrmPelmora::Cmd41_Click()
{
    composePrintBuffer(*FindCommand(0x41));
}
void FrmPelmora::Cmd42_Click()
{
    composePrintBuffer(*FindCommand(0x42));
}
void FrmPelmora::Cmd43_Click()
{
    drawExternalImage(*FindCommand(0x43));
}
void FrmPelmora::Cmd4D_Click()
{
    drawExternalImage(*FindCommand(0x4D));
}
void FrmPelmora::Cmd44_Click()
{
    drawExternalFont(*FindCommand(0x44));
}
void FrmPelmora::Cmd45_Click()
{
    drawExternalFont(*FindCommand(0x45));
}
void FrmPelmora::Cmd4E_Click()
{
    composeBarcode(*FindCommand(0x4E));
}

// The two commands differ at the end: 41h is sent however its composer was closed, 42h only if
// composed() reports true.
void FrmPelmora::composePrintBuffer(const CommandInfo& command)
{
    // 41h composes print data; 42h the data of an internal image.
    const bool printData = command.code == 0x41;
    startComposerCommand(command);
    m_common.PrintDataMode = printData;
    // A local object, because composed() is still read after the window has closed. Its
    // destruction on return also ends the draftChanged connection.
    FrmPrintBuffer composer(m_common, m_dialogs, this);
    // The card face outlines the text where it would land, for as long as it is being composed.
    connect(&composer, &FrmPrintBuffer::draftChanged, this, [this](const QString& data41) {
        m_cardFaceDraft = data41;
        if (m_cardFace)
            m_cardFace->setDraft(data41);
    });
    showComposer(&composer, true);
    // The draft ends with the composer. It is dropped before sending, so a card face window built
    // later does not start with an outline of text no longer being composed.
    m_cardFaceDraft.reset();
    if (m_cardFace)
        m_cardFace->clearDraft();
    // 42h closed without ">>>": nothing was composed, so nothing is sent.
    if (printData || composer.composed())
        sendComposed(command);
}

void FrmPelmora::drawExternalImage(const CommandInfo& command)
{
    startComposerCommand(command);
    // Set at each click, because one editor serves both commands: after a 4Dh, a 43h would
    // otherwise still run in block mode.
    m_common.ImageBlockMode = command.code == 0x4D;
    // The QPointer turns null if the editor is ever deleted, and the next click then builds a new
    // one instead of using a dangling pointer.
    if (m_imageEditor)
        m_imageEditor->resetForReopening();
    else
        m_imageEditor = new FrmExternalImage(m_common, m_dialogs, this);
    showComposer(m_imageEditor, true);
    sendComposed(command);
}

void FrmPelmora::drawExternalFont(const CommandInfo& command)
{
    const bool doubleByte = command.code == 0x44;
    startComposerCommand(command);
    m_common.DoubleByteFont = doubleByte;
    if (m_fontEditor)
        m_fontEditor->resetForReopening();
    else
        m_fontEditor = new FrmExternalFont(m_common, m_dialogs, this);
    // The kept editor still bears the title of its last opening, so a 45h after a 44h needs its
    // own set again.
    m_fontEditor->setWindowTitle(QString::fromLatin1(doubleByte ? kTitle44 : kTitle45));
    showComposer(m_fontEditor, true);
    sendComposed(command);
    // Replaces the row's panel texts once the send call is over. The pointer to 41h as the next
    // step stands in panel 1 for 44h and in panel 2 for 45h.
    if (doubleByte)
        setPanels(QString::fromLatin1(k44Panel1), QString::fromLatin1(k44Panel2));
    else
        setPanels(QString::fromLatin1(k45Panel1), QString::fromLatin1(k45Panel2));
}

void FrmPelmora::composeBarcode(const CommandInfo& command)
{
    startComposerCommand(command);
    Frm4E composer(m_common, m_dialogs, this);
    composer.setWindowTitle(QString::fromLatin1(kTitle4E));
    showComposer(&composer, true);
    sendComposed(command);
}

} // namespace pelmora
