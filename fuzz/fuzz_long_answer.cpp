// Long and endless answers, modelled by their length: the input is text, a command byte and then bytes
// in hex, each optionally repeated ("06 02 58 20 41*1048576 03 7B"), so a few bytes of input stand for
// many MiB on the line. The stream is taken in as a waiting transaction takes it: kept up to one byte
// past the answer limit, judged after every piece, and ended as too long once that limit is passed
// after an ACK. Counts far beyond any size (the dictionary's long numbers) must neither overflow nor be
// kept.
#include "receive_reference.h"
#include "transaction.h"

#include <algorithm>
#include <cctype>
#include <limits>

using namespace pelmora;

namespace {

// More than anything a transaction keeps; what goes beyond is only counted.
constexpr qsizetype kMaxModelledBytes = qsizetype(16) * 1024 * 1024;
constexpr qsizetype kKeptLimit = kMaxAnswerBytes + 1;
constexpr qsizetype kPieceBytes = 256 * 1024;
// The plain reading rescans everything: it is asked while the kept bytes are few, at every exit and at
// the limit.
constexpr qsizetype kReferenceEveryBytes = 64 * 1024;

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    c = char(std::toupper(static_cast<unsigned char>(c)));
    return c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
}

// A decimal count, saturating at limit instead of overflowing.
qsizetype readCount(const char*& p, const char* end, qsizetype limit)
{
    qsizetype n = 0;
    while (p < end && *p >= '0' && *p <= '9') {
        const int digit = *p++ - '0';
        n = n > (limit - digit) / 10 ? limit : n * 10 + digit;
    }
    return n;
}

struct Token {
    char byte;
    qsizetype count;
};

// Tokens of the input: two hex digits, then "*count" for more than one; anything else is skipped.
std::vector<Token> parse(const char* p, const char* end, std::uint8_t* command)
{
    std::vector<Token> tokens;
    bool haveCommand = false;
    while (p < end) {
        if (p + 1 < end && hexValue(p[0]) >= 0 && hexValue(p[1]) >= 0) {
            const char byte = char(hexValue(p[0]) * 16 + hexValue(p[1]));
            p += 2;
            qsizetype count = 1;
            if (p < end && *p == '*') {
                ++p;
                count = readCount(p, end, kMaxModelledBytes);
            }
            if (!haveCommand) {
                *command = static_cast<std::uint8_t>(byte);
                haveCommand = true;
            } else if (count > 0) {
                tokens.push_back({byte, count});
            }
            continue;
        }
        ++p;
    }
    return tokens;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const char* begin = reinterpret_cast<const char*>(data);
    std::uint8_t command = 0x58;
    const std::vector<Token> tokens = parse(begin, begin + size, &command);

    ReceivedAnswer answer;
    QByteArray reference; // the same bytes, for the plain reading
    qsizetype offered = 0;
    bool overflowed = false;
    for (const Token& t : tokens) {
        for (qsizetype left = t.count; left > 0 && offered < kMaxModelledBytes;) {
            const qsizetype piece = std::min({left, kPieceBytes, kMaxModelledBytes - offered});
            left -= piece;
            offered += piece;
            FUZZ_CHECK(offered > 0 && offered <= kMaxModelledBytes);
            const qsizetype room = kKeptLimit - answer.size();
            if (room <= 0)
                continue; // the transaction keeps no more: it has ended, or it ends at this poll
            const QByteArray bytes(std::min(piece, room), t.byte);
            overflowed = piece > room;
            answer.append(bytes);
            reference.append(bytes);
            FUZZ_CHECK(answer.size() == reference.size() && answer.size() <= kKeptLimit);

            const ReceiveVerdict verdict = answer.verdict(command);
            if (answer.size() < kReferenceEveryBytes || answer.size() == kKeptLimit ||
                verdict != ReceiveVerdict::Waiting) {
                FUZZ_CHECK(verdict == fuzz::referenceVerdict(reference, command));
            }
            // The engine's exits: any verdict but waiting ends the transaction; so does an answer after
            // ACK that passed the limit.
            const bool tooLong = overflowed && static_cast<std::uint8_t>(answer.bytes().at(0)) == 0x06;
            if (verdict == ReceiveVerdict::Resend) {
                answer.clear();
                reference.clear();
                overflowed = false;
                continue;
            }
            if (verdict != ReceiveVerdict::Waiting || tooLong) {
                // The next transaction starts with nothing received.
                answer.clear();
                reference.clear();
                overflowed = false;
            }
        }
    }
    FUZZ_CHECK(answer.size() <= kKeptLimit);
    return 0;
}
