// From a click to a handler: each parameter kind of the catalogue has one handler object, made from the
// one table that pairs the kinds with their handlers.
#pragma once

#include "handlers/kind_handler.h"

#include <map>
#include <memory>

namespace pelmora {

enum class ParamKind;

class CommandDispatcher final {
public:
    explicit CommandDispatcher(HandlerContext context);
    ~CommandDispatcher();
    // The handlers keep a reference to the context held here.
    CommandDispatcher(const CommandDispatcher&) = delete;
    CommandDispatcher& operator=(const CommandDispatcher&) = delete;

    // The handler of the row's kind runs with the row, after the operator confirmed a write to the
    // unit's memory. False, and nothing sent, when the kind has no handler.
    bool runCommand(const CommandInfo& command);
    // Null for a kind without a handler.
    [[nodiscard]] static KindHandlerFactory handlerForKind(ParamKind kind);

private:
    HandlerContext m_context;
    std::map<ParamKind, std::unique_ptr<KindHandler>> m_handlers;
};

} // namespace pelmora
