// Windows-1252 by table, every other set through the system's converter: iconv, or the code pages of
// Windows where there is no iconv.
#include "charset.h"

#include <QList>

#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
#else
#include <iconv.h>
#endif

#include <array>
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

#ifdef _WIN32

// Names as iconv knows them, for the sets people ask for by name rather than by number.
UINT codePageNumber(const QString& upperName)
{
    // WINDOWS-31J has to be found here: the prefix loop below would try to read "31J" as a number
    // and give 0.
    static const struct {
        const char* name;
        UINT codePage;
    } kNamed[] = {{"SHIFT_JIS", 932},   {"SHIFT-JIS", 932}, {"SJIS", 932},    {"MS932", 932},
                  {"WINDOWS-31J", 932}, {"GBK", 936},       {"GB2312", 936},  {"BIG5", 950},
                  {"UHC", 949},         {"EUC-KR", 51949},  {"KOI8-R", 20866}};
    for (const auto& n : kNamed)
        if (upperName == QLatin1String(n.name))
            return n.codePage;
    // A name with one of these prefixes is decided here, even when the rest is no number: "CP932"
    // gives 932, "CPX" gives 0, which open() refuses as unknown.
    for (const char* prefix : {"CP", "WINDOWS-", "IBM"}) {
        if (upperName.startsWith(QLatin1String(prefix))) {
            bool ok = false;
            const uint number = upperName.mid(int(qstrlen(prefix))).toUInt(&ok);
            return ok ? number : 0;
        }
    }
    if (upperName.startsWith(QLatin1String("ISO-8859-"))) {
        bool ok = false;
        const uint part = upperName.mid(9).toUInt(&ok);
        // The ISO sets are numbered in a row from 28591, so "ISO-8859-15" gives 28605. A number in
        // the range that the system does not have is caught by IsValidCodePage in open().
        return ok && part >= 1 && part <= 15 ? 28590 + part : 0;
    }
    return 0;
}

// One character at a time through a Windows code page.
class Converter {
public:
    bool open(const QString& name)
    {
        const UINT codePage = codePageNumber(name.toUpper());
        CPINFO info{};
        // Sets with characters longer than two bytes are refused, because decoding and the lead
        // byte search try no more than two. m_codePage is set only after every check, so a failed
        // open leaves the converter closed.
        if (codePage == 0 || !IsValidCodePage(codePage) || !GetCPInfo(codePage, &info) ||
            info.MaxCharSize > 2)
            return false;
        m_codePage = codePage;
        return true;
    }
    [[nodiscard]] bool isOpen() const { return m_codePage != 0; }

    bool toBytes(uint cp, QByteArray* out)
    {
        wchar_t w[2];
        int units = 1;
        if (cp >= 0x10000) {
            // UTF-16 needs a surrogate pair here: U+1F600 less 10000h is F600h, whose upper bits
            // give D83Dh and whose lower ten bits give DE00h.
            w[0] = static_cast<wchar_t>(0xD800 + ((cp - 0x10000) >> 10));
            w[1] = static_cast<wchar_t>(0xDC00 + ((cp - 0x10000) & 0x3FF));
            units = 2;
        } else {
            w[0] = static_cast<wchar_t>(cp);
        }
        char buf[8];
        BOOL usedDefault = FALSE;
        // Without WC_NO_BEST_FIT_CHARS Windows may put a similar-looking character in place of a
        // missing one. A character replaced by the default still returns a length, so usedDefault
        // has to be checked as well.
        const int len = WideCharToMultiByte(m_codePage, WC_NO_BEST_FIT_CHARS, w, units, buf, sizeof buf,
                                            nullptr, &usedDefault);
        if (len <= 0 || usedDefault)
            return false;
        out->append(buf, len);
        return true;
    }

    bool toCodePoint(const char* in, int len, uint* cp)
    {
        wchar_t w[2];
        // MB_ERR_INVALID_CHARS makes an invalid sequence fail instead of turning into a substitute
        // character. The callers depend on that failure to tell a lead byte from a whole
        // character.
        const int units = MultiByteToWideChar(m_codePage, MB_ERR_INVALID_CHARS, in, len, w, 2);
        if (units == 1) {
            *cp = w[0];
            return true;
        }
        // Two units count as one character only when they form a surrogate pair; two separate
        // characters are refused.
        if (units == 2 && w[0] >= 0xD800 && w[0] < 0xDC00 && w[1] >= 0xDC00 && w[1] < 0xE000) {
            *cp = 0x10000 + ((uint(w[0]) - 0xD800) << 10) + (uint(w[1]) - 0xDC00);
            return true;
        }
        return false;
    }

private:
    UINT m_codePage = 0;
};

#else

// One character at a time through iconv.
class Converter {
public:
    Converter() = default;
    // A copy would share the descriptors, and both destructors would close them.
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;
    ~Converter()
    {
        // Each descriptor is checked on its own, since open() can succeed for one direction and
        // fail for the other.
        if (m_toBytes != kClosed)
            iconv_close(m_toBytes);
        if (m_fromBytes != kClosed)
            iconv_close(m_fromBytes);
    }

    bool open(const QString& name)
    {
        const QByteArray n = name.toLatin1();
        if (n.isEmpty())
            return false;
        // iconv_open takes the target set first. UTF-32LE names its byte order, so no byte order
        // mark is written and the bytes can be split and joined by hand, whatever the order of the
        // host.
        m_toBytes = iconv_open(n.constData(), "UTF-32LE");
        m_fromBytes = iconv_open("UTF-32LE", n.constData());
        return m_toBytes != kClosed && m_fromBytes != kClosed;
    }
    [[nodiscard]] bool isOpen() const { return m_toBytes != kClosed; }

    bool toBytes(uint cp, QByteArray* out)
    {
        char in[4] = {static_cast<char>(cp & 0xFF), static_cast<char>((cp >> 8) & 0xFF),
                      static_cast<char>((cp >> 16) & 0xFF), static_cast<char>((cp >> 24) & 0xFF)};
        char buf[16];
        char* inp = in;
        size_t inLeft = 4;
        char* outp = buf;
        size_t outLeft = sizeof buf;
        // The call with null buffers puts the descriptor back in its initial state, so nothing
        // left by the previous character, or by a failed conversion, affects this one.
        iconv(m_toBytes, nullptr, nullptr, nullptr, nullptr);
        if (iconv(m_toBytes, &inp, &inLeft, &outp, &outLeft) == static_cast<size_t>(-1))
            return false;
        out->append(buf, static_cast<int>(outp - buf));
        return true;
    }

    // len must be 1 or 2, the size of the local copy, which is there because iconv wants a pointer
    // to non-const input. Callers try one byte before two: a pair made of two one-byte characters
    // could convert as well, and only the first code point is read from the result.
    bool toCodePoint(const char* bytes, int len, uint* cp)
    {
        char in[2];
        for (int k = 0; k < len; ++k)
            in[k] = bytes[k];
        char* inp = in;
        size_t inLeft = static_cast<size_t>(len);
        char buf[16];
        char* outp = buf;
        size_t outLeft = sizeof buf;
        iconv(m_fromBytes, nullptr, nullptr, nullptr, nullptr);
        if (iconv(m_fromBytes, &inp, &inLeft, &outp, &outLeft) == static_cast<size_t>(-1) || inLeft != 0 ||
            outp - buf < 4)
            return false;
        *cp = static_cast<unsigned char>(buf[0]) | (static_cast<unsigned char>(buf[1]) << 8) |
              (static_cast<unsigned char>(buf[2]) << 16) |
              (static_cast<unsigned>(static_cast<unsigned char>(buf[3])) << 24);
        return true;
    }

private:
    // The value iconv_open returns on failure, so a failed open needs no extra flag.
    static inline const iconv_t kClosed = reinterpret_cast<iconv_t>(-1);
    iconv_t m_toBytes = kClosed;
    iconv_t m_fromBytes = kClosed;
};

#endif

} // namespace

QString BytePlaceholder(unsigned char byte)
{
    static const char kDigits[] = "0123456789ABCDEF";
    // There is no terminating zero, hence the explicit length below. Byte 0Dh gives "<0D>".
    const char s[4] = {'<', kDigits[byte >> 4], kDigits[byte & 0xF], '>'};
    return QString::fromLatin1(s, 4);
}

struct Charset::Impl {
    QString name = QStringLiteral("Windows-1252");
    // Open for every set but Windows-1252.
    Converter converter;
    // Taken for every use of the converter once the set is built. It is not recursive, so
    // isLeadByte must not be called for the first time by code that already holds it.
    mutable std::mutex lock; // iconv descriptors keep shift state between calls
    // Filled on first use: trying every pair costs some 30 000 conversions, not worth paying at start.
    mutable std::once_flag leadOnce;
    // Written only inside the call_once, which also makes the finished table visible to other
    // threads; later reads need no lock.
    mutable std::array<bool, 256> lead{};

    // A closed converter means Windows-1252, so an Impl whose open() failed must never reach a
    // Charset: it would silently act as that set.
    bool table() const { return !converter.isOpen(); }
};

Charset::Charset() : m_impl(std::make_unique<Impl>()) {}
Charset::Charset(std::unique_ptr<Impl> impl) : m_impl(std::move(impl)) {}
// Defined here because the unique_ptr needs the complete Impl to delete it, and the header only
// declares it.
Charset::~Charset() = default;

std::unique_ptr<Charset> Charset::create(const QString& name, QString* error)
{
    const QString upper = name.trimmed().toUpper();
    // Both spellings lead to the table, and name() then reports "Windows-1252" whichever was
    // given. Other sets keep the name as given, without surrounding blanks.
    if (upper == QLatin1String("WINDOWS-1252") || upper == QLatin1String("CP1252"))
        return std::unique_ptr<Charset>(new Charset());
    auto impl = std::make_unique<Impl>();
    impl->name = name.trimmed();
    if (!impl->converter.open(impl->name)) {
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
    // The new set is complete before the old one goes, so a failed selection leaves the current
    // set in use. The assignment destroys the old set and takes no lock: no reference from
    // system() may be held across it, and no other thread may be using the set.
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
    if (m_impl->table()) {
        // At most one byte per code unit, written through a pointer: this runs over whole print texts.
        const auto* units = reinterpret_cast<const char16_t*>(text.constData());
        const qsizetype size = text.size();
        out.resize(size);
        char* o = out.data();
        constexpr qsizetype kRun = 8;
        for (qsizetype k = 0; k < size; ++k) {
            // Plain ASCII, most of any text, eight characters at a time.
            if (k + kRun <= size) {
                // The OR of eight units is below 80h only if each of them is, so one comparison
                // checks the whole run.
                unsigned any = 0;
                for (qsizetype j = 0; j < kRun; ++j)
                    any |= units[k + j];
                if (any < 0x80) {
                    for (qsizetype j = 0; j < kRun; ++j)
                        o[j] = static_cast<char>(units[k + j]);
                    o += kRun;
                    // The loop adds the last one itself.
                    k += kRun - 1;
                    continue;
                }
            }
            const char16_t u = units[k];
            // From A0h to FFh the byte equals the code point. 80h to 9Fh are left out because
            // Windows-1252 has other characters there: U+0080 finds no table entry and becomes
            // "?", while U+20AC is entry 0 and becomes byte 80h.
            if (u < 0x80 || (u >= 0xA0 && u <= 0xFF)) {
                *o++ = static_cast<char>(u);
                continue;
            }
            // A character beyond the 16-bit range takes two code units but is one character: one "?".
            if (QChar::isHighSurrogate(u) && k + 1 < size && QChar::isLowSurrogate(units[k + 1])) {
                *o++ = '?';
                ++k;
                continue;
            }
            char byte = '?';
            for (int i = 0; i < 32; ++i)
                if (kCp1252High[i] == u && u != 0) {
                    byte = static_cast<char>(0x80 + i);
                    break;
                }
            *o++ = byte;
        }
        // Surrogate pairs take two units but write one byte, so the result can be shorter than the
        // size reserved.
        out.truncate(o - out.constData());
        return out;
    }
    out.reserve(text.size());
    // Held for the whole text rather than taken again for each character.
    std::lock_guard<std::mutex> guard(m_impl->lock);
    // Whole code points, so a character outside the 16-bit range gives one "?" here too. toBytes
    // appends nothing when it fails, so the "?" stands alone.
    const QList<uint> cps = text.toUcs4();
    for (const uint cp : cps)
        if (!m_impl->converter.toBytes(cp, &out))
            out.append('?');
    return out;
}

bool Charset::isLeadByte(unsigned char byte) const
{
    if (m_impl->table() || byte < 0x80)
        return false;
    std::call_once(m_impl->leadOnce, [this] {
        std::lock_guard<std::mutex> guard(m_impl->lock);
        for (int b = 0x80; b < 0x100; ++b) {
            char pair[2] = {static_cast<char>(b), 0};
            uint cp = 0;
            // A byte that converts alone is a character and no lead byte; its entry stays false.
            if (m_impl->converter.toCodePoint(pair, 1, &cp))
                continue;
            // The search ends at the first second byte that completes a character. If none does,
            // the byte is no lead byte.
            for (int t = 0x40; t < 0x100 && !m_impl->lead[static_cast<std::size_t>(b)]; ++t) {
                pair[1] = static_cast<char>(t);
                m_impl->lead[static_cast<std::size_t>(b)] = m_impl->converter.toCodePoint(pair, 2, &cp);
            }
        }
    });
    return m_impl->lead[byte];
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
    qsizetype i = 0;
    while (i < bytes.size()) {
        const auto b = static_cast<unsigned char>(bytes.at(i));
        // Control bytes are taken out before the converter sees them, which would turn them into
        // invisible characters.
        if (isControl(b)) {
            out += BytePlaceholder(b);
            ++i;
            continue;
        }
        // One character is one or two bytes: try the shortest sequence that converts.
        bool done = false;
        // In Shift_JIS 82h fails alone and 82h A0h converts, so both bytes are used up. If the
        // data ends after 82h, the size check stops the second try and the byte is shown as
        // "<82>".
        for (int len = 1; len <= 2 && i + len <= bytes.size() && !done; ++len) {
            uint cp = 0;
            if (m_impl->converter.toCodePoint(bytes.constData() + i, len, &cp)) {
                out += QString::fromUcs4(reinterpret_cast<const char32_t*>(&cp), 1);
                i += len;
                done = true;
            }
        }
        if (!done) {
            out += BytePlaceholder(b);
            // Only the one byte is skipped, so the byte after a broken lead byte is still read on
            // its own: 82h 0Dh gives "<82><0D>".
            ++i;
        }
    }
    return out;
}

} // namespace pelmora
