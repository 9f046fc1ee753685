// A handler of one parameter kind: what a click on a command of that kind does, from its row. It knows
// the dialogs, the engine and the transaction view, never the window that holds them.
#pragma once

#include <QString>

#include <functional>
#include <memory>
#include <optional>

class QDialog;

namespace pelmora {

class DialogService;
class TransactionEngine;
class TransactionView;
struct CommandInfo;
struct Common;

struct HandlerContext {
    DialogService& dialogs;
    TransactionEngine& engine;
    TransactionView& view;
    Common& common;
    // The 41h data of the print data composer while it is open; nullopt once it has closed.
    std::function<void(const std::optional<QString>&)> showDraft;
    // Moves a composer about to open to where it leaves the window's other views in sight.
    std::function<void(QDialog&)> placeComposer;
};

class KindHandler {
public:
    explicit KindHandler(HandlerContext& context) : m_context(context) {}
    virtual ~KindHandler() = default;
    KindHandler(const KindHandler&) = delete;
    KindHandler& operator=(const KindHandler&) = delete;

    virtual void run(const CommandInfo& command) = 0;

protected:
    // The hint with its nine leading blanks, then the row's two panels.
    void showRow(const CommandInfo& command);
    // The row's packet with this data, framed by the codec and sent with the row's time-out.
    void sendWithData(const CommandInfo& command, const QString& dataHex);
    // Runs a composer modally; the print-buffer commands hide the main window meanwhile.
    void showComposer(QDialog* composer, bool hideMain);

    HandlerContext& m_context;
};

using KindHandlerFactory = std::unique_ptr<KindHandler> (*)(HandlerContext&);

template <class Handler> std::unique_ptr<KindHandler> MakeHandler(HandlerContext& context)
{
    return std::make_unique<Handler>(context);
}

// One factory per kind, each defined beside its handler; the dispatcher's table pairs them with their kinds.
extern const KindHandlerFactory MakeFixedHandler;
extern const KindHandlerFactory MakeWriteTrackHandler;
extern const KindHandlerFactory MakeTrackDataHandler;
extern const KindHandlerFactory MakeDischargeMethodHandler;
extern const KindHandlerFactory MakeDischargeChoiceHandler;
extern const KindHandlerFactory MakeLedBuzzerHandler;
extern const KindHandlerFactory MakeCleaningButtonHandler;
extern const KindHandlerFactory MakeSettingHandler;
extern const KindHandlerFactory MakePrintBufferHandler;
extern const KindHandlerFactory MakeExternalImageHandler;
extern const KindHandlerFactory MakeExternalFontHandler;
extern const KindHandlerFactory MakeBarcodeHandler;

} // namespace pelmora
