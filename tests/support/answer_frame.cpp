/*
 * Builds one answer frame as raw bytes, with its check byte computed from the body.
 */
#include "answer_frame.h"

namespace pelmora::test {

QByteArray AnswerFrame(std::uint8_t command, std::uint8_t status, const QByteArray& data)
{
    QByteArray body;
    body.append('\x02')
        .append(static_cast<char>(command))
        .append(static_cast<char>(status))
        .append(data)
        .append('\x03');
    char bcc = 0;
    // Skips STX but includes ETX: command 0x30, status 0, no data give 0x33.
    for (int i = 1; i < body.size(); ++i)
        bcc = static_cast<char>(bcc ^ body.at(i));
    return QByteArray(1, '\x06') + body + QByteArray(1, bcc);
}

} // namespace pelmora::test
