// Print buffer and image commands: each opens its composer with the main window hidden, then sends what
// the composer composed.
#include "kind_handler.h"

#include "codec.h"
#include "commands.h"
#include "common.h"
#include "frm_4e.h"
#include "frm_external_font.h"
#include "frm_external_image.h"
#include "frm_print_buffer.h"
#include "transaction_view.h"

#include <QPointer>

namespace pelmora {

namespace {

constexpr char kTitle44[] = "44h Double byte external font register command";
constexpr char kTitle45[] = "45h Single byte external font register command";
constexpr char kTitle4E[] = "4Eh Barcode Data Setting command";
constexpr char k44Panel1[] = "Expand the registered font to print buffer by command 41h";
constexpr char k44Panel2[] = "24 dot Double byte -> ESC G; 16 dot Double byte -> ESC I";
constexpr char k45Panel1[] = "Single byte external character font register command";
constexpr char k45Panel2[] = "Expand the registered font to print buffer by command 41h";

// The composers leave their text in ComposedData; it travels as hex.
class ComposerHandler : public KindHandler {
public:
    using KindHandler::KindHandler;

protected:
    // Shows the command's row and sets the composer's mode from the command's form, before it opens.
    bool showRowInMode(const CommandInfo& command, CommandForm form, bool& mode)
    {
        showRow(command);
        mode = command.form == form;
        return mode;
    }
    void sendComposed(const CommandInfo& command)
    {
        sendWithData(command, AsciiToHex(m_context.common.ComposedData));
    }
    // The dot editors are built at their first opening and kept: building one costs more than the rest
    // of its opening.
    template <class Editor> Editor* reopened(QPointer<Editor>& editor)
    {
        if (editor)
            editor->resetForReopening();
        else
            editor = new Editor(m_context.common, m_context.dialogs, m_context.view.window());
        return editor;
    }
};

class PrintBufferHandler final : public ComposerHandler {
public:
    using ComposerHandler::ComposerHandler;
    void run(const CommandInfo& command) override
    {
        const bool printData = showRowInMode(command, CommandForm::PrintData, m_context.common.PrintDataMode);
        FrmPrintBuffer composer(m_context.common, m_context.dialogs, m_context.view.window());
        // The card face outlines the text where it would land, for as long as it is being composed.
        QObject::connect(&composer, &FrmPrintBuffer::draftChanged, &composer,
                         [this](const QString& data41) { m_context.showDraft(data41); });
        showComposer(&composer, true);
        m_context.showDraft(std::nullopt);
        // An internal image closed without ">>>": nothing was composed, so nothing is sent.
        if (printData || composer.composed())
            sendComposed(command);
    }
};

class ExternalImageHandler final : public ComposerHandler {
public:
    using ComposerHandler::ComposerHandler;
    void run(const CommandInfo& command) override
    {
        showRowInMode(command, CommandForm::BlockImage, m_context.common.ImageBlockMode);
        showComposer(reopened(m_editor), true);
        sendComposed(command);
    }

private:
    QPointer<FrmExternalImage> m_editor;
};

class ExternalFontHandler final : public ComposerHandler {
public:
    using ComposerHandler::ComposerHandler;
    void run(const CommandInfo& command) override
    {
        const bool doubleByte =
            showRowInMode(command, CommandForm::DoubleByteFont, m_context.common.DoubleByteFont);
        reopened(m_editor)->setWindowTitle(QString::fromLatin1(doubleByte ? kTitle44 : kTitle45));
        showComposer(m_editor, true);
        sendComposed(command);
        if (doubleByte)
            m_context.view.setPanels(QString::fromLatin1(k44Panel1), QString::fromLatin1(k44Panel2));
        else
            m_context.view.setPanels(QString::fromLatin1(k45Panel1), QString::fromLatin1(k45Panel2));
    }

private:
    QPointer<FrmExternalFont> m_editor;
};

class BarcodeHandler final : public ComposerHandler {
public:
    using ComposerHandler::ComposerHandler;
    void run(const CommandInfo& command) override
    {
        showRow(command);
        Frm4E composer(m_context.common, m_context.dialogs, m_context.view.window());
        composer.setWindowTitle(QString::fromLatin1(kTitle4E));
        showComposer(&composer, true);
        sendComposed(command);
    }
};

} // namespace

const KindHandlerFactory MakePrintBufferHandler = &MakeHandler<PrintBufferHandler>;
const KindHandlerFactory MakeExternalImageHandler = &MakeHandler<ExternalImageHandler>;
const KindHandlerFactory MakeExternalFontHandler = &MakeHandler<ExternalFontHandler>;
const KindHandlerFactory MakeBarcodeHandler = &MakeHandler<BarcodeHandler>;

} // namespace pelmora
