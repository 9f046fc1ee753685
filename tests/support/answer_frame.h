// Frames as the unit sends them, for tests that play the unit on a line.
#pragma once

#include <QByteArray>

#include <cstdint>

namespace pelmora::test {

// Answer frame as the unit sends it: ACK, STX, command, status, data, ETX, BCC.
QByteArray AnswerFrame(std::uint8_t command, std::uint8_t status, const QByteArray& data = {});

} // namespace pelmora::test
