// What a person gets, seen from the X server: the console's window on a real display, its buttons
// pressed and let go through XTest (the mouse held about 100 ms as a hand holds it, or Space on the
// focused button), and "on screen" the moment the server reports a drawing on the Response box (or the
// Syntax box) after which the box holds the expected picture (X DAMAGE, then the box's pixels read back
// from the server). The request's time is when it reached the far end of the line. The anchor is the raw
// round trip of the same bytes between two plain descriptors of a pseudo-terminal, each after the same
// pause as a click, taken in alternating rounds within the same run.
//
// The window runs in this program's main thread; the probe is a connection of its own to the X server,
// on a thread of its own, and learns only what the server tells it.
#include "bench_console.h"
#include "bench_report.h"
#include "codec.h"
#include "command_button.h"
#include "dialogs.h"
#include "frm_pelmora.h"
#include "long_line_box.h"
#include "outside_probe.h"
#include "pty_pair.h"
#include "qt_serial_port.h"
#include "screen_probe.h"

#include <QDialog>
#include <QPlainTextEdit>
#include <QTest>
#include <QTimer>

#include <atomic>
#include <cstdio>
#include <mutex>
#include <thread>
#include <vector>

#include <poll.h>
#include <unistd.h>

using namespace pelmora;
using namespace pelmora::bench;

namespace {

constexpr int kHoldMs = 100;
// Between an answer on screen and the next press: a person's clicks are never back to back.
constexpr int kGapMs = 30;
// Six rounds of eight give 48 samples for each command and way of pressing.
constexpr int kRounds = 6;
constexpr int kPerRound = 8;
constexpr int kLargeSamples = 9;
constexpr int kBoxSamples = 7;
constexpr int kSampleTimeoutMs = 3000;
// Fixed allowance on top of twice the raw round trip: a raw median of 80 µs gives a limit of 660
// µs.
constexpr double kSlackNs = 500e3;
// Sizes grow by four from step to step, so this allows linear growth plus an eighth for noise: 4
// ms at one size permits 18 ms at the next.
constexpr double kLinearFactor = 4.5;
constexpr std::uint32_t kSpaceKeysym = 0x20;

// Builds 06, 02, command, 20, data, 03 and the block check. For command 41h without data the
// result is 06 02 41 20 03 62.
QByteArray answerFrame(char command, const QByteArray& data)
{
    QByteArray body;
    body.append('\x02').append(command).append('\x20').append(data).append('\x03');
    unsigned bcc = 0;
    // The check starts after the 02 and takes in the closing 03; for 41h without data it is 41 ^
    // 20 ^ 03 = 62 (hex).
    for (int i = 1; i < body.size(); ++i)
        bcc ^= static_cast<unsigned char>(body.at(i));
    return QByteArray(1, '\x06') + body + static_cast<char>(bcc);
}

// A fixed run of digits that repeats every ten places, with the first one replaced: digits('1', 5)
// gives "10741". Two runs of one length differ only in that first digit, so they cost the same to
// send and draw. The count must be at least 1.
QByteArray digits(char first, int count)
{
    QByteArray d(count, '0');
    for (int i = 0; i < count; ++i)
        d[i] = static_cast<char>('0' + (i * 7 + 3) % 10);
    d[0] = first;
    return d;
}

// The unit's side: reads a request of the length it is told, notes when its first byte arrived and
// answers at once, in one write.
class Peer {
public:
    explicit Peer(int master) : m_master(master)
    {
        // Started in the body, when every member has been initialised, because run() uses the
        // mutex and the flags straight away.
        m_thread = std::thread([this] { run(); });
    }
    // The thread looks at m_stop at least every 50 ms while the line is idle, so the join is
    // short. The descriptor must stay open until then.
    ~Peer()
    {
        m_stop = true;
        m_thread.join();
    }
    // Sets up one exchange and must be called before the press that causes it: it clears the time
    // and the flag that the main thread then waits on.
    void next(int requestBytes, const QByteArray& answer)
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_requestBytes = requestBytes;
        m_answer = answer;
        m_requestAtNs = 0;
        m_answered = false;
    }
    [[nodiscard]] std::int64_t requestAtNs() const { return m_requestAtNs; }
    [[nodiscard]] bool answered() const { return m_answered; }

private:
    void run()
    {
        std::vector<char> buf(1 << 16);
        int have = 0;
        while (!m_stop) {
            pollfd p{m_master, POLLIN, 0};
            if (::poll(&p, 1, 50) <= 0)
                continue;
            const ssize_t n = ::read(m_master, buf.data(), buf.size());
            if (n <= 0)
                continue;
            const std::int64_t now = nowNs();
            QByteArray answer;
            {
                const std::lock_guard<std::mutex> lock(m_mutex);
                // A long request arrives in several reads; only the first one sets the time, so
                // the figure starts at the first byte and not at the last.
                if (have == 0)
                    m_requestAtNs = now;
                have += static_cast<int>(n);
                // Nothing is sent until the whole request is in. Otherwise a large 41h request
                // would be answered after its first piece.
                if (have < m_requestBytes || m_answered)
                    continue;
                have = 0;
                // Copied under the lock and written outside it, so that next() on the main thread
                // does not have to wait for a long write to finish.
                answer = m_answer;
            }
            writeAll(m_master, answer.constData(), static_cast<int>(answer.size()));
            // Set only after the write, so answered() means that the whole answer has been handed
            // to the line.
            m_answered = true;
        }
    }

    int m_master;
    std::mutex m_mutex;
    int m_requestBytes = 4;
    QByteArray m_answer;
    std::atomic<std::int64_t> m_requestAtNs{0};
    std::atomic<bool> m_answered{false};
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

// One series of presses. The two vectors are filled together, one entry each per good sample, so
// they have the same length.
struct Samples {
    std::vector<double> shownNs;   // request on the line -> on screen
    std::vector<double> requestNs; // let go -> request on the line
    int drawnBeforeRequest = 0;    // samples with a drawing between letting go and the request
    int failures = 0;
};

enum class How { Mouse, Space };

// Runs single exchanges from the main thread. Each one follows the same order: prepare the peer,
// tell the probe what to look for, press, then process the window's events until both have
// reported.
class Bench {
public:
    Bench(OutsideProbe& probe, FrmPelmora& window, Peer& peer)
        : m_probe(probe), m_window(window), m_peer(peer), m_win(static_cast<std::uint32_t>(window.winId()))
    {
        m_space = probe.keycodeOf(kSpaceKeysym);
        probe.watch(m_win);
    }

    // The rectangle is relative to the main window, because that is the window the probe watches
    // and grabs from. The name must belong to an existing child, as the result of the search is
    // used unchecked.
    [[nodiscard]] QRect boxRect(const char* name) const
    {
        auto* box = m_window.findChild<QWidget*>(QLatin1String(name));
        return QRect(box->mapTo(&m_window, QPoint(0, 0)), box->size());
    }

    void pointAt(QWidget* widget)
    {
        // The pointer is moved on the screen and not within the window, hence the global
        // coordinates.
        const QPoint c = widget->mapToGlobal(widget->rect().center());
        m_probe.moveTo(c.x(), c.y());
        QTest::qWait(20);
    }

    // One press and let-go; returns the time it was let go.
    std::int64_t press(How how)
    {
        if (how == How::Mouse)
            m_probe.button(true);
        else
            m_probe.key(m_space, true);
        // qWait keeps the event loop running, so the window handles the press and draws the button
        // held down before it is let go.
        QTest::qWait(kHoldMs);
        return how == How::Mouse ? m_probe.button(false) : m_probe.key(m_space, false);
    }

    // The box's picture once the answer has settled, for answers that differ in what the box shows.
    QByteArray settledPicture(QWidget* button, How how, const QRect& box, const QByteArray& answer)
    {
        pointAt(button);
        m_peer.next(4, answer);
        // No picture is given here, since finding out what the box looks like is the purpose of
        // this run.
        m_probe.expect(m_win, box, {});
        press(how);
        processUntil([&] { return m_peer.answered() && !m_window.transactionRunning(); }, kSampleTimeoutMs);
        // The transaction may end before its drawing has reached the server; the pause lets the
        // box settle before its pixels are read.
        QTest::qWait(150);
        return m_probe.grab(m_win, box);
    }

    // One timed exchange. The picture must be the one settledPicture() took for this same answer,
    // with the same box.
    void answerSample(QWidget* button, How how, const QRect& box, const QByteArray& answer,
                      const QByteArray& picture, Samples& out, bool keep = true)
    {
        QTest::qWait(kGapMs);
        // Peer and probe are both prepared before the press, since request, answer and drawing can
        // follow the release faster than this thread could set them up.
        m_peer.next(4, answer);
        m_probe.expect(m_win, box, picture);
        const std::int64_t released = press(how);
        const bool ok = processUntil(
            [&] {
                // The end of the transaction is waited for as well, so that the next press finds
                // the window idle.
                return m_probe.shownAtNs() != 0 && m_peer.requestAtNs() != 0 &&
                       !m_window.transactionRunning();
            },
            kSampleTimeoutMs);
        const std::int64_t request = m_peer.requestAtNs();
        // The three times must come in the order released, request, shown. Any other order would
        // give a negative interval, so the sample counts as failed.
        if (!ok || request < released || m_probe.shownAtNs() < request) {
            ++out.failures;
            return;
        }
        if (!keep)
            return;
        // With the button let go at 0, the request at 300 µs and the picture at 900 µs, this
        // stores 600 µs here and 300 µs in requestNs.
        out.shownNs.push_back(static_cast<double>(m_probe.shownAtNs() - request));
        out.requestNs.push_back(static_cast<double>(request - released));
        // Counts the sample once, however many drawings fell between the release and the request.
        if (m_probe.drawingsBetween(released, request) > 0)
            ++out.drawnBeforeRequest;
    }

    // The print data composer of 41h opened by a click, its text pasted, closed through its close box;
    // from the composer gone from the screen to the Syntax box showing the request.
    bool requestBoxSample(QWidget* button, const QString& text, const QByteArray& picture, double* ns)
    {
        QTest::qWait(kGapMs);
        // Built only for its length, which tells the peer when the request is complete: 7 bytes of
        // prefix, the text, and 4 bytes of framing. For 1 KiB of text that is 1035 bytes.
        const QByteArray sent = QByteArray("2,0,47,") + text.toLatin1();
        m_peer.next(static_cast<int>(sent.size()) + 4, answerFrame('\x41', {}));
        m_probe.expect(m_win, boxRect("TxtSyntax"), picture);
        std::uint32_t composerWin = 0;
        bool asked = false;
        // The composer runs its own event loop inside the click: it is worked from a timer there.
        QTimer poll;
        // Works in steps over several ticks: wait for the composer to be visible, fill in the text
        // and note its window, then ask it to close. The separate ticks give the composer time to
        // handle the text in between. The lambda refers to locals of this call, so the timer must
        // not outlive it.
        QObject::connect(&poll, &QTimer::timeout, [&] {
            auto* composer = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            if (asked || !composer || !composer->isVisible())
                return;
            if (composerWin == 0) {
                auto* print = composer->findChild<QPlainTextEdit*>(QStringLiteral("TxtPrint"));
                if (!print)
                    return;
                print->setPlainText(text); // pasted
                composerWin = static_cast<std::uint32_t>(composer->winId());
                return;
            }
            // Set before the request to close goes out, so later ticks do nothing even while the
            // composer is still visible.
            asked = true;
            // The composer is the context object, so the call is dropped if the composer is
            // destroyed first. The window's id is copied, not referenced.
            QTimer::singleShot(50, composer, [this, composerWin] { m_probe.askToClose(composerWin); });
        });
        // Started before the press: once the click opens the composer, control stays in its event
        // loop and only the timer can act.
        poll.start(20);
        pointAt(button);
        press(How::Mouse);
        const bool ok = processUntil(
            [&] {
                // asked comes first, so composerWin holds a real window id by the time the probe
                // is asked about it.
                return asked && m_probe.shownAtNs() != 0 && m_probe.unmappedAtNs(composerWin) != 0 &&
                       m_peer.answered() && !m_window.transactionRunning();
            },
            kSampleTimeoutMs + 2000);
        poll.stop();
        const std::int64_t closed = m_probe.unmappedAtNs(composerWin);
        // A matching picture seen before the composer was gone cannot be timed from its closing,
        // so the sample is given up.
        if (!ok || m_probe.shownAtNs() < closed)
            return false;
        if (ns)
            *ns = static_cast<double>(m_probe.shownAtNs() - closed);
        return true;
    }

    QByteArray settledRequestBox(QWidget* button, const QString& text)
    {
        // Run only to bring the request into the Syntax box; no time is wanted, hence the null
        // pointer.
        requestBoxSample(button, text, {}, nullptr);
        QTest::qWait(150);
        return m_probe.grab(m_win, boxRect("TxtSyntax"));
    }

private:
    OutsideProbe& m_probe;
    FrmPelmora& m_window;
    Peer& m_peer;
    std::uint32_t m_win;
    std::uint8_t m_space = 0;
};

// The variant is the first character and the rest is the same for all: printText('A', 10) gives
// "ACard hold". Two texts of one size thus differ in the box and in nothing that affects the time.
QString printText(char variant, int chars)
{
    const QString pattern = QStringLiteral("Card holder: J. Sample / valid 12-2031; No. 0042 * ");
    QString text(1, QLatin1Char(variant));
    text.reserve(chars);
    while (text.size() < chars)
        text += pattern;
    text.truncate(chars);
    return text;
}

// Prints the row for one series and a note with its spread. The row is met only if the median is
// within the limit and no sample failed; the share of single samples within it is shown in the
// note alone.
void answerRows(const QString& what, const Samples& s, double raw, const QString& how)
{
    const double shown = median(s.shownNs);
    // A raw median of 100 µs gives 2 x 100 + 500 = 700 µs.
    const double limit = 2 * raw + kSlackNs;
    int within = 0;
    for (const double v : s.shownNs)
        within += v <= limit ? 1 : 0;
    printRow(
        QStringLiteral("%1 by %2: request on the line -> answer on screen (X DAMAGE), median").arg(what, how),
        formatUs(shown), formatUs(raw) + QStringLiteral(" raw round trip"), formatRatio(shown / raw),
        QStringLiteral("<= 2 x raw + 0.5 ms = ") + formatUs(limit), shown <= limit && s.failures == 0);
    // The share is cut to a whole number, so 47 of 48 shows as 97 %; an empty series shows 0
    // instead of dividing by zero.
    printNote(
        QStringLiteral("%1 by %2 (outside): %3 samples, on screen p90 %4, %5 % within target; let go -> "
                       "request on the line median %6, samples with a drawing in between %7; failed %8.")
            .arg(what, how)
            .arg(s.shownNs.size())
            .arg(formatUs(percentile(s.shownNs, 0.9)))
            .arg(s.shownNs.empty() ? 0 : 100 * within / static_cast<int>(s.shownNs.size()))
            .arg(formatUs(median(s.requestNs)))
            .arg(s.drawnBeforeRequest)
            .arg(s.failures));
}

} // namespace

int main(int argc, char* argv[])
{
    BenchApplication app(argc, argv);
    // The probe talks to an X server, so on another platform there is nothing to measure. That is
    // a note and a normal exit, not a failure.
    if (BenchApplication::platform() != QLatin1String("xcb")) {
        printNote(QStringLiteral("Outside figures: need a real X display (xcb); left out on %1.")
                      .arg(BenchApplication::platform()));
        return 0;
    }
    OutsideProbe probe;
    if (!probe.isValid()) {
        std::fprintf(stderr, "bench_screen: %s\n", probe.error());
        return 1;
    }
    // The order of these declarations matters: the peer's thread uses the line's master descriptor
    // and is joined, on the way out, before the line is destroyed.
    PtyPair line;
    Peer peer(line.master());
    QtSerialPortService port;
    BenchConsole console(port, line.slavePath());
    if (!console.opened("bench_screen"))
        return 1;
    FrmPelmora& window = console.window;
    window.activateWindow();
    QTest::qWait(300);
    Bench bench(probe, window, peer);
    const QRect response = bench.boxRect("TxtResponse");
    CommandButton* rom = window.commandButton(0x58);
    CommandButton* third = window.commandButton(0x23);

    // Two answers of each kind that the box shows differently, taken in turn.
    const QByteArray rom1 = answerFrame('\x58', "V1.0"), rom2 = answerFrame('\x58', "V2.0");
    const QByteArray track1 = answerFrame('\x23', digits('1', 104)),
                     track2 = answerFrame('\x23', digits('2', 104));
    // The expected pictures are taken from this very window, so they match its fonts, style and
    // size on the display in use. They are pixels, so nothing may resize or restyle the window
    // after this point.
    const QByteArray romPics[2] = {bench.settledPicture(rom, How::Mouse, response, rom1),
                                   bench.settledPicture(rom, How::Mouse, response, rom2)};
    const QByteArray trackPics[2] = {bench.settledPicture(third, How::Mouse, response, track1),
                                     bench.settledPicture(third, How::Mouse, response, track2)};
    // If both answers looked alike, the picture left by the previous sample would already match,
    // and any drawing on the box would pass for the new answer.
    if (romPics[0] == romPics[1] || trackPics[0] == trackPics[1] || romPics[0].isEmpty()) {
        std::fprintf(stderr, "bench_screen: the Response box shows the same for different answers\n");
        return 1;
    }

    // One echo for each answer size, so that each command is compared with the round trip of its
    // own bytes.
    RawEcho raw(rom1);
    RawEcho rawTrack(track1);
    std::vector<double> rawNs, rawTrackNs;
    Samples romMouse, romSpace, trackMouse, trackSpace, warm;
    const auto run = [&](QWidget* button, How how, const QByteArray* answers, const QByteArray* pics,
                         Samples& s, int count, bool keep) {
        bench.pointAt(button);
        if (how == How::Space)
            button->setFocus(); // as the first click left it
        // Answers alternate, so each sample changes the box. The counts used here are even: a
        // series ends on the second answer and the next one can start with the first.
        for (int i = 0; i < count; ++i)
            bench.answerSample(button, how, response, answers[i % 2], pics[i % 2], s, keep);
    };
    const QByteArray romAnswers[2] = {rom1, rom2};
    const QByteArray trackAnswers[2] = {track1, track2};
    // Warm-up: these samples are neither kept nor reported, and failures among them go into a set
    // of their own.
    run(rom, How::Mouse, romAnswers, romPics, warm, 4, false);
    for (int r = 0; r < kRounds; ++r) {
        // The pause equals what precedes a click's release, 30 + 100 = 130 ms, so the machine has
        // been idle equally long before both kinds of measurement.
        raw.measure(kPerRound, rawNs, kGapMs + kHoldMs);
        run(rom, How::Mouse, romAnswers, romPics, romMouse, kPerRound, true);
        run(rom, How::Space, romAnswers, romPics, romSpace, kPerRound, true);
        rawTrack.measure(kPerRound, rawTrackNs, kGapMs + kHoldMs);
        run(third, How::Mouse, trackAnswers, trackPics, trackMouse, kPerRound, true);
        run(third, How::Space, trackAnswers, trackPics, trackSpace, kPerRound, true);
    }
    if (rawNs.empty() || romMouse.shownNs.empty() || trackMouse.shownNs.empty()) {
        printRow(QStringLiteral("58h by mouse: request on the line -> answer on screen (X DAMAGE), median"),
                 QStringLiteral("no samples"), QStringLiteral("-"), QStringLiteral("-"),
                 QStringLiteral("<= 2 x raw + 0.5 ms"), false);
        return 1;
    }
    const double rt = median(rawNs);
    const double rtTrack = median(rawTrackNs);
    answerRows(QStringLiteral("58h"), romMouse, rt, QStringLiteral("mouse"));
    answerRows(QStringLiteral("58h"), romSpace, rt, QStringLiteral("Space"));
    answerRows(QStringLiteral("23h, 104-digit track"), trackMouse, rtTrack, QStringLiteral("mouse"));
    answerRows(QStringLiteral("23h, 104-digit track"), trackSpace, rtTrack, QStringLiteral("Space"));
    // Taken over all four series, while the median in the row below is that of 58h by mouse alone.
    // The row's verdict depends only on this count being zero.
    const int drawn = romMouse.drawnBeforeRequest + romSpace.drawnBeforeRequest +
                      trackMouse.drawnBeforeRequest + trackSpace.drawnBeforeRequest;
    const size_t all = romMouse.shownNs.size() + romSpace.shownNs.size() + trackMouse.shownNs.size() +
                       trackSpace.shownNs.size();
    printRow(QStringLiteral("Let go (mouse) -> request on the line, median; drawings before it"),
             formatUs(median(romMouse.requestNs)),
             QStringLiteral("%1 of %2 samples drawn before the request").arg(drawn).arg(all),
             QStringLiteral("-"), QStringLiteral("the request before any drawing"), drawn == 0);

    // Long answers, 23h with 1 to 256 KiB of track: the raw round trip of the same bytes is the floor.
    {
        const std::vector<int> kib = {1, 4, 16, 64, 256};
        // Zero means that no smaller size has been measured yet, which switches off the comparison
        // with a quarter of the size.
        double previous = 0;
        for (size_t k = 0; k < kib.size(); ++k) {
            const int bytes = kib[k] * 1024;
            const QByteArray big[2] = {answerFrame('\x23', digits('1', bytes)),
                                       answerFrame('\x23', digits('2', bytes))};
            const QByteArray pics[2] = {bench.settledPicture(third, How::Mouse, response, big[0]),
                                        bench.settledPicture(third, How::Mouse, response, big[1])};
            RawEcho bigRaw(big[0]);
            std::vector<double> bigRawNs;
            Samples s;
            for (int i = 0; i < kLargeSamples; ++i) {
                // One raw round trip goes before each click, so both medians come from the same
                // stretch of time.
                bigRaw.measure(1, bigRawNs, kGapMs + kHoldMs);
                bench.answerSample(third, How::Mouse, response, big[i % 2], pics[i % 2], s);
            }
            if (s.shownNs.empty()) {
                printRow(
                    QStringLiteral("23h answer of %1 KiB by mouse: request on the line -> on screen, median")
                        .arg(kib[k]),
                    QStringLiteral("no samples"), QStringLiteral("-"), QStringLiteral("-"),
                    QStringLiteral("-"), false);
                continue;
            }
            const double t = median(s.shownNs);
            const double r = median(bigRawNs);
            const double limit = 2 * r + kSlackNs;
            // Growth is judged apart from the limit: a size can be within twice its raw round trip
            // and still miss for taking more than 4.5 times as long as the one before.
            const bool linear = previous == 0 || t <= kLinearFactor * previous;
            printRow(
                QStringLiteral("23h answer of %1 KiB by mouse: request on the line -> on screen, median")
                    .arg(kib[k]),
                formatMs(t),
                formatMs(r) + QStringLiteral(" raw round trip") +
                    (previous > 0 ? QStringLiteral(", %1 at %2 KiB").arg(formatMs(previous)).arg(kib[k - 1])
                                  : QString()),
                formatRatio(t / r),
                QStringLiteral("<= 2 x raw + 0.5 ms = %1%2")
                    .arg(formatMs(limit), previous > 0 ? QStringLiteral(", <= 4.5 x a quarter") : QString()),
                t <= limit && linear && s.failures == 0);
            previous = t;
        }
    }

    // The 41h request box: the composer closed -> the request in the Syntax box on screen.
    {
        CommandButton* print = window.commandButton(0x41);
        const std::vector<int> kib = {1, 4, 16, 64, 256};
        double previous = 0;
        for (size_t k = 0; k < kib.size(); ++k) {
            const int chars = kib[k] * 1024;
            const QString texts[2] = {printText('A', chars), printText('B', chars)};
            // The second settling run leaves the B text in the box, so the first timed sample,
            // with the A text, changes it.
            const QByteArray pics[2] = {bench.settledRequestBox(print, texts[0]),
                                        bench.settledRequestBox(print, texts[1])};
            std::vector<double> ns;
            int failures = 0;
            for (int i = 0; i < kBoxSamples; ++i) {
                double t = 0;
                // Only a successful sample writes t, so a failed one adds to the failures and
                // leaves the median alone.
                if (bench.requestBoxSample(print, texts[i % 2], pics[i % 2], &t))
                    ns.push_back(t);
                else
                    ++failures;
            }
            const QString figure =
                QStringLiteral(
                    "41h request box, %1 KiB print text: composer closed -> request on screen, median")
                    .arg(kib[k]);
            if (ns.empty()) {
                printRow(figure, QStringLiteral("no samples"), QStringLiteral("-"), QStringLiteral("-"),
                         QStringLiteral("-"), false);
                continue;
            }
            const double t = median(ns);
            const bool last = k + 1 == kib.size();
            // There is no raw round trip to compare with here, as the time starts at the
            // composer's closing. The target is growth alone, and the smallest size only has to be
            // free of failures.
            printRow(figure, formatMs(t),
                     previous > 0 ? formatMs(previous) + QStringLiteral(" at %1 KiB").arg(kib[k - 1])
                                  : QStringLiteral("-"),
                     previous > 0 ? formatRatio(t / previous) : QStringLiteral("-"),
                     previous > 0 ? QStringLiteral("<= 4.5 x a quarter of the text") : QStringLiteral("-"),
                     (previous == 0 || t <= kLinearFactor * previous) && failures == 0);
            if (last)
                printNote(
                    QStringLiteral("41h request box (outside): %1 samples per size after two settling runs; "
                                   "the composer's text pasted, the composer closed through its close box "
                                   "(WM_DELETE_WINDOW, as a window manager sends it), timed from its "
                                   "UnmapNotify to the Syntax box drawn with the request; failed %2.")
                        .arg(kBoxSamples)
                        .arg(failures));
            previous = t;
        }
    }
    printNote(
        QStringLiteral("Outside (xcb): the window on the X server, pressed through XTest (mouse held %1 ms, "
                       "or Space on the focused button), on screen when the server reported a drawing "
                       "on the box after which the box held the expected pixels; the request's time when "
                       "its first byte reached the far end of the line; raw round trips after the same "
                       "pause (%2 ms), %3 rounds alternating.")
            .arg(kHoldMs)
            .arg(kGapMs + kHoldMs)
            .arg(kRounds));
    // A missed target shows in its row and not in the exit code; 1 is returned only when the
    // set-up fails or a main series has no samples.
    return 0;
}
