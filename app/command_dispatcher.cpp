// The table of handlers by parameter kind, and the writing-life warning every memory write asks first.
#include "command_dispatcher.h"

#include "codec.h"
#include "command_data.h"
#include "commands.h"
#include "dialogs.h"

namespace pelmora {

namespace {

constexpr char kWarningTitle[] = "Warning Message";

struct HandlerRow {
    ParamKind kind;
    KindHandlerFactory make;
};

// Read when a window is built, after every factory has its value.
const HandlerRow kHandlerTable[] = {
    {ParamKind::Fixed, MakeFixedHandler},
    {ParamKind::WriteTrack, MakeWriteTrackHandler},
    {ParamKind::TrackData, MakeTrackDataHandler},
    {ParamKind::DischargeMethod, MakeDischargeMethodHandler},
    {ParamKind::DischargeChoice, MakeDischargeChoiceHandler},
    {ParamKind::LedBuzzer, MakeLedBuzzerHandler},
    {ParamKind::CleaningButton, MakeCleaningButtonHandler},
    {ParamKind::Setting, MakeSettingHandler},
    {ParamKind::PrintBuffer, MakePrintBufferHandler},
    {ParamKind::ExternalImage, MakeExternalImageHandler},
    {ParamKind::ExternalFont, MakeExternalFontHandler},
    {ParamKind::Barcode, MakeBarcodeHandler},
};

} // namespace

// Makes each handler from the member, not from the parameter, which has been moved from. m_context
// is declared before m_handlers and so is destroyed after the handlers that refer to it.
CommandDispatcher::CommandDispatcher(HandlerContext context) : m_context(std::move(context))
{
    // If a kind stood in two rows, the first would count: emplace() keeps the entry it has, and
    // handlerForKind() stops at the first match.
    for (const HandlerRow& row : kHandlerTable)
        m_handlers.emplace(row.kind, row.make(m_context));
}

CommandDispatcher::~CommandDispatcher() = default;

KindHandlerFactory CommandDispatcher::handlerForKind(ParamKind kind)
{
    for (const HandlerRow& row : kHandlerTable)
        if (row.kind == kind)
            return row.make;
    return nullptr;
}

bool CommandDispatcher::runCommand(const CommandInfo& command)
{
    const auto it = m_handlers.find(command.kind);
    // Checked before the warning, so the operator is not asked about a command that cannot run.
    if (it == m_handlers.end()) {
        qWarning("Command %02Xh: its parameter kind has no handler; nothing sent", unsigned(command.code));
        return false;
    }
    // Any answer but Yes ends the command before its handler runs. The result is still true: false
    // is kept for a kind without a handler, so true does not prove that something was sent.
    if (command.writesMemory &&
        m_context.dialogs.msgBox(MemoryWriteWarning(HexByte(command.code)), MsgBoxStyle::YesNo,
                                 QLatin1String(kWarningTitle)) != MsgBoxResult::Yes)
        return true;
    it->second->run(command);
    return true;
}

} // namespace pelmora
