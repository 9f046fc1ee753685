// Windows-1252 by table, every other set through iconv.
#include "charset.h"

#include <QList>

#include <iconv.h>

#include <cerrno>
#include <mutex>
#include <vector>

namespace pelmora {

namespace {

// 80h to 9Fh of Windows-1252; 0 marks the five undefined codes.
constexpr char16_t kCp1252High[32] = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                      0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
                                      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                      0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

bool isControl(unsigned char b)
{
    return b < 0x20 || b == 0x7F;
}

} // namespace

QString BytePlaceholder(unsigned char byte)
{
    static const char kDigits[] = "0123456789ABCDEF";
    const char s[4] = {'<', kDigits[byte >> 4], kDigits[byte & 0xF], '>'};
    return QString::fromLatin1(s, 4);
}

struct Charset::Impl {
    QString name = QStringLiteral("Windows-1252");
    // Set for every set but Windows-1252.
    iconv_t toBytes = reinterpret_cast<iconv_t>(-1);
    iconv_t fromBytes = reinterpret_cast<iconv_t>(-1);
    mutable std::mutex lock; // iconv descriptors keep shift state

    ~Impl()
    {
        if (toBytes != reinterpret_cast<iconv_t>(-1))
            iconv_close(toBytes);
        if (fromBytes != reinterpret_cast<iconv_t>(-1))
            iconv_close(fromBytes);
    }
    bool table() const { return toBytes == reinterpret_cast<iconv_t>(-1); }
};

Charset::Charset() : m_impl(std::make_unique<Impl>()) {}
Charset::Charset(std::unique_ptr<Impl> impl) : m_impl(std::move(impl)) {}
Charset::~Charset() = default;

std::unique_ptr<Charset> Charset::create(const QString& name, QString* error)
{
    const QString upper = name.trimmed().toUpper();
    if (upper == QLatin1String("WINDOWS-1252") || upper == QLatin1String("CP1252"))
        return std::unique_ptr<Charset>(new Charset());
    const QByteArray n = name.trimmed().toLatin1();
    auto impl = std::make_unique<Impl>();
    impl->name = name.trimmed();
    impl->toBytes = iconv_open(n.constData(), "UTF-32LE");
    impl->fromBytes = iconv_open("UTF-32LE", n.constData());
    if (n.isEmpty() || impl->toBytes == reinterpret_cast<iconv_t>(-1) ||
        impl->fromBytes == reinterpret_cast<iconv_t>(-1)) {
        if (error)
            *error = QStringLiteral("Unknown code page \"%1\".").arg(name);
        return nullptr;
    }
    auto cs = std::unique_ptr<Charset>(new Charset(std::move(impl)));
    // The line carries one or two bytes per character: refuse sets such as UTF-16 that cannot do that
    // for plain ASCII.
    if (cs->encode(QStringLiteral("A")) != QByteArray("A")) {
        if (error)
            *error = QStringLiteral("Code page \"%1\" is not a single- or double-byte set.").arg(name);
        return nullptr;
    }
    return cs;
}

namespace {
std::unique_ptr<Charset>& systemSlot()
{
    static std::unique_ptr<Charset> slot = std::make_unique<Charset>();
    return slot;
}
} // namespace

const Charset& Charset::system()
{
    return *systemSlot();
}

bool Charset::selectSystem(const QString& name, QString* error)
{
    auto cs = create(name, error);
    if (!cs)
        return false;
    systemSlot() = std::move(cs);
    return true;
}

QString Charset::name() const
{
    return m_impl->name;
}

QByteArray Charset::encode(const QString& text) const
{
    QByteArray out;
    out.reserve(text.size());
    if (m_impl->table()) {
        for (const QChar c : text) {
            const char16_t u = c.unicode();
            if (u < 0x80 || (u >= 0xA0 && u <= 0xFF)) {
                out.append(static_cast<char>(u));
                continue;
            }
            char byte = '?';
            for (int i = 0; i < 32; ++i)
                if (kCp1252High[i] == u && u != 0) {
                    byte = static_cast<char>(0x80 + i);
                    break;
                }
            out.append(byte);
        }
        return out;
    }
    std::lock_guard<std::mutex> guard(m_impl->lock);
    const QList<uint> cps = text.toUcs4();
    for (const uint cp : cps) {
        char in[4] = {static_cast<char>(cp & 0xFF), static_cast<char>((cp >> 8) & 0xFF),
                      static_cast<char>((cp >> 16) & 0xFF), static_cast<char>((cp >> 24) & 0xFF)};
        char buf[16];
        char* inp = in;
        size_t inLeft = 4;
        char* outp = buf;
        size_t outLeft = sizeof buf;
        iconv(m_impl->toBytes, nullptr, nullptr, nullptr, nullptr);
        if (iconv(m_impl->toBytes, &inp, &inLeft, &outp, &outLeft) == static_cast<size_t>(-1)) {
            out.append('?');
            continue;
        }
        out.append(buf, static_cast<int>(outp - buf));
    }
    return out;
}

QString Charset::decodeForDisplay(const QByteArray& bytes) const
{
    QString out;
    out.reserve(bytes.size());
    if (m_impl->table()) {
        for (const char ch : bytes) {
            const auto b = static_cast<unsigned char>(ch);
            if (isControl(b))
                out += BytePlaceholder(b);
            else if (b >= 0x80 && b < 0xA0)
                kCp1252High[b - 0x80] ? out += QChar(kCp1252High[b - 0x80]) : out += BytePlaceholder(b);
            else
                out += QChar(b);
        }
        return out;
    }
    std::lock_guard<std::mutex> guard(m_impl->lock);
    int i = 0;
    while (i < bytes.size()) {
        const auto b = static_cast<unsigned char>(bytes.at(i));
        if (isControl(b)) {
            out += BytePlaceholder(b);
            ++i;
            continue;
        }
        // One character is one or two bytes: try the shortest sequence that converts.
        bool done = false;
        for (int len = 1; len <= 2 && i + len <= bytes.size() && !done; ++len) {
            char in[2];
            for (int k = 0; k < len; ++k)
                in[k] = bytes.at(i + k);
            char* inp = in;
            size_t inLeft = static_cast<size_t>(len);
            char buf[16];
            char* outp = buf;
            size_t outLeft = sizeof buf;
            iconv(m_impl->fromBytes, nullptr, nullptr, nullptr, nullptr);
            if (iconv(m_impl->fromBytes, &inp, &inLeft, &outp, &outLeft) != static_cast<size_t>(-1) &&
                inLeft == 0 && outp - buf >= 4) {
                const uint cp = static_cast<unsigned char>(buf[0]) |
                                (static_cast<unsigned char>(buf[1]) << 8) |
                                (static_cast<unsigned char>(buf[2]) << 16) |
                                (static_cast<unsigned>(static_cast<unsigned char>(buf[3])) << 24);
                out += QString::fromUcs4(reinterpret_cast<const char32_t*>(&cp), 1);
                i += len;
                done = true;
            }
        }
        if (!done) {
            out += BytePlaceholder(b);
            ++i;
        }
    }
    return out;
}

} // namespace pelmora
