// A second, plain reading of the answer rules, rescanning everything on every call, against which the
// targets check what the console decides incrementally.
#pragma once

#include "charset.h"
#include "transaction.h"

#include <QByteArray>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

namespace fuzz {

// Bytes 1..n as the rules count them.
inline std::uint8_t byteAt(const QByteArray& b, qsizetype k)
{
    return static_cast<std::uint8_t>(b.at(k - 1));
}

inline pelmora::ReceiveVerdict referenceVerdict(const QByteArray& rx, std::uint8_t command)
{
    using pelmora::ReceiveVerdict;
    if (rx.isEmpty())
        return ReceiveVerdict::Waiting;
    switch (byteAt(rx, 1)) {
    case 0x06:
        break;
    case 0x10:
        return ReceiveVerdict::Reject;
    case 0x15:
        return ReceiveVerdict::Resend;
    default:
        return ReceiveVerdict::Unexpected;
    }
    const qsizetype n = rx.size();
    if (n < 3 || byteAt(rx, 2) != 0x02 || byteAt(rx, 3) != command || byteAt(rx, n - 1) != 0x03)
        return ReceiveVerdict::Waiting;
    std::uint8_t bcc = 0;
    for (qsizetype k = 3; k <= n - 1; ++k)
        bcc ^= byteAt(rx, k);
    return byteAt(rx, n) == bcc ? ReceiveVerdict::Complete : ReceiveVerdict::Waiting;
}

// The sets an operator is likely to run with: the default table and the double-byte sets through iconv.
inline const std::vector<std::unique_ptr<pelmora::Charset>>& charsets()
{
    static const auto sets = [] {
        std::vector<std::unique_ptr<pelmora::Charset>> v;
        for (const char* name : {"CP1252", "SHIFT_JIS", "GBK", "BIG5", "EUC-KR"}) {
            QString error;
            if (auto cs = pelmora::Charset::create(QString::fromLatin1(name), &error))
                v.push_back(std::move(cs));
        }
        return v;
    }();
    return sets;
}

#define FUZZ_CHECK(condition)                                                                                \
    do {                                                                                                     \
        if (!(condition)) {                                                                                  \
            std::fprintf(stderr, "check failed: %s (%s:%d)\n", #condition, __FILE__, __LINE__);              \
            std::abort();                                                                                    \
        }                                                                                                    \
    } while (false)

} // namespace fuzz
