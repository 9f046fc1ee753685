// How the simulated unit runs a request through its command's row, waits for cards, and answers the
// operator's actions at the unit.
#include "unit_model.h"

#include "codec.h"

namespace pelmora::sim {

namespace {

// Without a note the operator gets no text for this reply.
Outcome one(const Reply& reply, const QString& note = {})
{
    return Outcome{{reply}, note};
}

} // namespace

Reply Reply::frame(std::uint8_t code, std::uint8_t status, const QByteArray& data)
{
    Reply r;
    r.code = code;
    r.status = status;
    r.data = data;
    return r;
}

// Code, status and data keep their defaults; whoever handles a reply has to look at reject first.
Reply Reply::bareReject()
{
    Reply r;
    r.reject = true;
    return r;
}

// Serves command codes and status bytes alike, so a note can hold both: "46h ends with status
// 40h."
QString CodeText(std::uint8_t code)
{
    return HexByte(code) + QLatin1Char('h');
}

QString CardPositionText(CardPosition position)
{
    switch (position) {
    case CardPosition::None:
        return QStringLiteral("no card");
    case CardPosition::FrontIdle:
        return QStringLiteral("held at the front idle position");
    case CardPosition::Inside:
        return QStringLiteral("inside the unit");
    case CardPosition::RearIdle:
        return QStringLiteral("held at the rear idle position");
    case CardPosition::Ejected:
        return QStringLiteral("discharged, waiting to be pulled out");
    }
    // Reached only by a value outside the enumeration. The switch has no default, so compilers can
    // warn when a new position is left out.
    return {};
}

// The settings have been moved into m_config, so the body reads from there and not from the
// parameter. A card that is inside from the start doesn't raise the transport count.
UnitModel::UnitModel(UnitSettings settings) : m_config(std::move(settings))
{
    m_transportCount = m_config.transportCount;
    m_printCount = m_config.printCount;
    if (m_config.cardInside)
        m_position = CardPosition::Inside;
}

// A discharged card doesn't count, though it still sits in the slot: a command that waits for a
// card then waits for its removal first.
bool UnitModel::hasTargetCard() const
{
    return m_position == CardPosition::FrontIdle || m_position == CardPosition::Inside ||
           m_position == CardPosition::RearIdle;
}

Outcome UnitModel::request(std::uint8_t code, const QByteArray& data)
{
    // An unknown code is answered before any state is looked at, so it gets the invalid status
    // even while another command waits or the cover is open.
    const UnitCommand* command = FindUnitCommand(code);
    if (!command)
        return one(Reply::frame(code, status::kInvalid), CodeText(code) + QStringLiteral(" is no command."));
    // From here on the data has passed the row's check, which the refusals below rely on.
    if (auto unmet = unmetNeed(*command, data))
        return *unmet;
    if (command->wait == CardWait::ForCard) {
        // The refusal comes before the look for a card, so the host gets it at once instead of
        // after an insertion. It is also the only time it is asked: insertCard runs the waiting
        // command without asking again.
        if (command->refusal)
            if (const auto refused = (this->*command->refusal)(data))
                return one(refused->reject ? Reply::bareReject() : Reply::frame(code, refused->status));
        if (!hasTargetCard()) {
            startWait(*command, data);
            // No reply yet. It comes later from insertCard, cancelWait or abortWait, whichever
            // ends the wait.
            return Outcome{{},
                           m_wait == WaitKind::Removal
                               ? CodeText(code) + QStringLiteral(" waits for the discharged card to be "
                                                                 "pulled out (type remove), then for a card.")
                               : CodeText(code) + QStringLiteral(" waits for a card (type insert).")};
        }
        return run(*command, data);
    }
    // Tested after the data and before the refusal: 32h with mask '9' and no card is invalid, and
    // with a good mask it answers 22h even where the build would refuse the tracks.
    if ((command->needs & need::kTargetCard) && !hasTargetCard())
        return one(Reply::frame(code, status::kNoCard));
    if (command->refusal)
        if (const auto refused = (this->*command->refusal)(data))
            return one(refused->reject ? Reply::bareReject() : Reply::frame(code, refused->status));
    return run(*command, data);
}

// An empty result means the request may go on. The need for a target card is not tested here but
// in request().
std::optional<Outcome> UnitModel::unmetNeed(const UnitCommand& command, const QByteArray& data) const
{
    const std::uint8_t code = command.code;
    // m_pending is read without a test because it is set whenever m_wait is not None; startWait
    // sets both, and whatever ends a wait has to clear both.
    if ((command.needs & need::kIdle) && m_wait != WaitKind::None)
        return one(Reply::bareReject(), QStringLiteral("Busy: %1 waits for a card; %2 rejected.")
                                            .arg(CommandName(*m_pending->command), CodeText(code)));
    // Prepared ahead of the two tests below, since either status may carry it. With the cover open
    // and a card jammed, the cover's status wins.
    const QByteArray report =
        command.answersWhenStopped && command.answer ? (this->*command.answer)(command) : QByteArray();
    if ((command.needs & need::kCoverClosed) && m_coverOpen)
        return one(Reply::frame(code, status::kCoverOpen, report));
    if ((command.needs & need::kNoJam) && m_jammed)
        return one(Reply::frame(code, status::kJam, report));
    if (command.checkData) {
        const QString fault = command.checkData(data);
        if (!fault.isEmpty())
            return one(Reply::frame(code, status::kInvalid), CodeText(code) + fault);
    }
    return std::nullopt;
}

Outcome UnitModel::run(const UnitCommand& command, const QByteArray& data)
{
    m_why.clear();
    const Verdict verdict = command.change ? (this->*command.change)(command, data) : Verdict{};
    Outcome out;
    if ((verdict.reject || verdict.status != status::kNormal) && !m_why.isEmpty())
        out.note = QStringLiteral("%1 answers %2: %3.")
                       .arg(CodeText(command.code),
                            verdict.reject ? QStringLiteral("the bare reject 10h") : CodeText(verdict.status),
                            m_why);
    if (verdict.reject) {
        out.replies.push_back(Reply::bareReject());
    } else {
        const bool normal = verdict.status == status::kNormal;
        if (normal)
            m_card.apply(command.code, data);
        out.replies.push_back(
            Reply::frame(command.code, verdict.status,
                         normal && command.answer ? (this->*command.answer)(command) : QByteArray()));
    }
    if (command.cancelsWait)
        cancelWait(command, &out);
    return out;
}

void UnitModel::startWait(const UnitCommand& command, const QByteArray& data)
{
    // Keeps the address of the row, which works because the table lives as long as the program.
    m_pending = Pending{&command, data};
    m_wait = m_position == CardPosition::Ejected ? WaitKind::Removal : WaitKind::Insertion;
}

// With 46h waiting, 54h yields its own normal answer, then 46h with 22h. With nothing waiting no
// reply is added, and only a named command such as the reset leaves a note.
void UnitModel::cancelWait(const UnitCommand& command, Outcome* out)
{
    if (m_pending) {
        Reply cancelled = Reply::frame(m_pending->command->code, status::kNoCard);
        cancelled.afterCancel = true;
        out->replies.push_back(cancelled);
        out->note = QStringLiteral("%1 cancelled the card wait of %2.")
                        .arg(CommandName(command), CodeText(m_pending->command->code));
    } else if (command.name) {
        out->note = CommandName(command) + QLatin1Char('.');
    }
    m_pending.reset();
    m_wait = WaitKind::None;
}

// Also called when nothing waits; then only the note comes back. A command ended this way is
// forgotten, so the host has to send it again.
Outcome UnitModel::abortWait(std::uint8_t statusByte, const QString& why)
{
    Outcome out;
    out.note = why;
    if (m_pending) {
        const std::uint8_t code = m_pending->command->code;
        out.replies.push_back(Reply::frame(code, statusByte));
        out.note += QStringLiteral(" %1 ends with status %2.").arg(CodeText(code), CodeText(statusByte));
    }
    m_pending.reset();
    m_wait = WaitKind::None;
    return out;
}

Outcome UnitModel::insertCard()
{
    if (m_coverOpen)
        return {{}, QStringLiteral("The cover is open: close it first.")};
    if (m_jammed)
        return {{}, QStringLiteral("A card is jammed: the host must reset the unit (5Fh).")};
    if (m_position == CardPosition::Ejected)
        return {{}, QStringLiteral("The discharged card is still in the slot: remove it first.")};
    if (m_position != CardPosition::None)
        return {
            {},
            QStringLiteral("There is a card in the unit already (%1).").arg(CardPositionText(m_position))};
    m_position = CardPosition::Inside;
    ++m_transportCount;
    if (!m_pending)
        return {{}, QStringLiteral("Card inserted.")};
    const Pending pending = *m_pending;
    m_pending.reset();
    m_wait = WaitKind::None;
    Outcome out = run(*pending.command, pending.data);
    const QString why = out.note;
    out.note = QStringLiteral("Card inserted; %1 goes on.").arg(CodeText(pending.command->code));
    if (!why.isEmpty())
        out.note += QLatin1Char(' ') + why;
    return out;
}

Outcome UnitModel::removeCard()
{
    if (m_position == CardPosition::None)
        return {{}, QStringLiteral("There is no card to remove.")};
    // Read before the position is cleared, as the note depends on it.
    const bool discharged = m_position == CardPosition::Ejected;
    m_position = CardPosition::None;
    QString note = discharged ? QStringLiteral("Card removed.") : QStringLiteral("Card taken out by hand.");
    // The command stays pending and moves on to the second half of its wait, so there is still no
    // reply.
    if (m_wait == WaitKind::Removal) {
        m_wait = WaitKind::Insertion;
        note += QStringLiteral(" %1 now waits for a card (type insert).").arg(CodeText(waitingCommand()));
    }
    return {{}, note};
}

Outcome UnitModel::openCover()
{
    if (m_coverOpen)
        return {{}, QStringLiteral("The cover is open already.")};
    m_coverOpen = true;
    return abortWait(status::kCoverOpen, QStringLiteral("Cover opened."));
}

Outcome UnitModel::closeCover()
{
    if (!m_coverOpen)
        return {{}, QStringLiteral("The cover is closed already.")};
    // A wait that ended when the cover was opened doesn't come back.
    m_coverOpen = false;
    return {{}, QStringLiteral("Cover closed.")};
}

// Needs no card in the unit. Neither closing the cover nor taking the card out clears the flag.
Outcome UnitModel::jam()
{
    m_jammed = true;
    return abortWait(status::kJam, QStringLiteral("Card jam: every command answers 38h until reset (5Fh)."));
}

// Ends the wait with 22h, as a cancel does, but without the afterCancel mark.
Outcome UnitModel::giveUpWait()
{
    return abortWait(status::kNoCard, QStringLiteral("No card came."));
}

std::optional<Verdict> UnitModel::corlisRefusal(const QByteArray& data) const
{
    // Tracks 1 and 2 are the low two bits of the mask.
    if (m_config.corlis && ((data.at(0) - '0') & 3))
        return Verdict{status::kWriteError, false};
    return std::nullopt;
}

std::optional<Verdict> UnitModel::backDischargeRefusal(const QByteArray& data) const
{
    // The status plays no part here, since the reject flag is looked at first.
    if (m_config.caseAccessory && data.at(0) == '2')
        return Verdict{status::kNormal, true};
    return std::nullopt;
}

QByteArray UnitModel::sensorStatus() const
{
    QByteArray s(8, '0');
    // The numeric values of CardPosition, and of WaitKind in the fourth character, go out as
    // digits. Reordering either enumeration changes what the host reads, and a value above 9 would
    // no longer be a digit.
    s[0] = static_cast<char>('0' + static_cast<int>(m_position));
    s[1] = m_coverOpen ? '1' : '0';
    s[2] = m_jammed ? '1' : '0';
    s[3] = static_cast<char>('0' + static_cast<int>(m_wait));
    // A button that was never set counts as on.
    s[4] = m_cleaningButton.value_or(true) ? '1' : '0';
    // '0' only when there are neither print items nor barcodes; images have their own character
    // next to it.
    s[5] = m_printItems.empty() && m_barcodes.empty() ? '0' : '1';
    s[6] = m_images.empty() ? '0' : '1';
    s[7] = m_config.caseAccessory ? '1' : '0';
    return s;
}

} // namespace pelmora::sim
