// The transaction log as a capture file for Wireshark, packet for packet as the line monitor writes it.
#pragma once

#include <QString>

namespace pelmora {

class DialogService;
class TransactionLogModel;

// Writes every row of the log to path as pcapng; false with the reason when it cannot.
bool SaveLogAsPcapng(const TransactionLogModel& model, const QString& path, QString* error);
// Asks for a file name and saves; a failure is shown in a warning box.
void SaveLogAsPcapngAs(DialogService& dialogs, const TransactionLogModel& model);

} // namespace pelmora
