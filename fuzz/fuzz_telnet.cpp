// A serial device server's stream in fuzzed pieces through the rfc2217 session, and fuzzed data through
// the escaping and back: the session's replies stay in proportion to what it was sent, and escaped data
// always decodes to itself however it is cut.
#include "telnet_codec.h"

#include <cstdlib>
#include <vector>

using namespace pelmora;
using namespace pelmora::telnet;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    const int step = 1 + data[0] % 16;
    const QByteArray bytes(reinterpret_cast<const char*>(data) + 1, static_cast<qsizetype>(size - 1));

    ComPortSession session;
    session.start(LineSettings{});
    (void)session.takeOutbox();
    for (qsizetype i = 0; i < bytes.size(); i += step) {
        (void)session.receive(bytes.mid(i, step));
        // A reply answers a negotiation of three bytes, and the settings go out once: never a flood.
        if (session.takeOutbox().size() > 2 * step + 64)
            std::abort();
        (void)session.encodeData(bytes.mid(i, step));
    }

    Decoder decoder;
    decoder.setBinary(true);
    const QByteArray wire = EscapeData(bytes);
    QByteArray back;
    std::vector<Event> events;
    for (qsizetype i = 0; i < wire.size(); i += step)
        decoder.feed(wire.mid(i, step), &back, &events);
    if (back != bytes || !events.empty())
        std::abort();
    return 0;
}
