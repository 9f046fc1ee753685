// What every kind's handler shares, and the kind without parameters: the row's fixed packet.
#include "kind_handler.h"

#include "codec.h"
#include "commands.h"
#include "dialogs.h"
#include "transaction_engine.h"
#include "transaction_view.h"

#include <QPointer>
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
    // Under X, a window hidden after a mouse click passes the focus of the clicked button on to the next
    // one while the composer is open; the clicked button takes it back, so that the focus returns to it
    // after the transaction as it does after every other command.
    const QPointer<QWidget> focused = window->focusWidget();
    if (hideMain)
        window->hide();
    m_context.dialogs.showModal(composer);
    if (!hideMain)
        return;
    window->show();
    if (focused && focused->window() == window)
        focused->setFocus(Qt::OtherFocusReason);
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
