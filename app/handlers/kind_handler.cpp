// What every kind's handler shares, and the kind without parameters: the row's fixed packet.
#include "kind_handler.h"

#include "codec.h"
#include "commands.h"
#include "dialogs.h"
#include "transaction_engine.h"
#include "transaction_view.h"

#include <QWidget>

namespace pelmora {

void KindHandler::showRow(const CommandInfo& command)
{
    m_context.view.showHint(command);
    m_context.view.showRowPanels(command);
}

void KindHandler::sendWithData(const CommandInfo& command, const QString& dataHex)
{
    (void)m_context.engine.run(FramePacket(HexByte(command.code), dataHex), command.timeoutMs);
}

void KindHandler::showComposer(QDialog* composer, bool hideMain)
{
    QWidget* window = m_context.view.window();
    if (m_context.placeComposer)
        m_context.placeComposer(*composer);
    if (hideMain)
        window->hide();
    m_context.dialogs.showModal(composer);
    if (hideMain)
        window->show();
}

namespace {

class FixedHandler final : public KindHandler {
public:
    using KindHandler::KindHandler;
    void run(const CommandInfo& command) override
    {
        showRow(command);
        (void)m_context.engine.run(QString::fromLatin1(command.fixedPacket), command.timeoutMs);
    }
};

} // namespace

const KindHandlerFactory MakeFixedHandler = &MakeHandler<FixedHandler>;

} // namespace pelmora
