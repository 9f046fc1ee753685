// A person at the X server: a connection of its own that presses buttons and keys through XTest and
// learns from the server (DAMAGE) when a region of a window was drawn, and what it shows then. Nothing
// here looks inside the program that owns the window: the times are those at which the server told
// this connection.
#pragma once

#include <QByteArray>
#include <QRect>

#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

struct xcb_connection_t;

namespace pelmora::bench {

class OutsideProbe {
public:
    OutsideProbe();
    ~OutsideProbe();
    OutsideProbe(const OutsideProbe&) = delete;
    OutsideProbe& operator=(const OutsideProbe&) = delete;

    // Connected, with the DAMAGE and XTEST extensions.
    [[nodiscard]] bool isValid() const { return m_valid; }
    [[nodiscard]] const char* error() const { return m_error; }

    // Reports every drawing on window from now on.
    void watch(std::uint32_t window);
    // The picture of a region of a window, as the server holds it.
    QByteArray grab(std::uint32_t window, const QRect& region);

    // What counts as shown: a drawing on region of window after which the region holds picture. Clears
    // what was seen before.
    void expect(std::uint32_t window, const QRect& region, const QByteArray& picture);
    // When the server reported the drawing that put the expected picture on screen; 0 until then.
    [[nodiscard]] std::int64_t shownAtNs() const { return m_shownAtNs.load(); }
    // Drawings reported on the watched windows between the two times.
    [[nodiscard]] int drawingsBetween(std::int64_t fromNs, std::int64_t toNs) const;
    // When window was last unmapped; 0 if not since expect().
    [[nodiscard]] std::int64_t unmappedAtNs(std::uint32_t window) const;

    // Input as a device gives it; each returns the time right after the server was handed the event.
    std::int64_t moveTo(int rootX, int rootY);
    std::int64_t button(bool press);
    std::int64_t key(std::uint8_t keycode, bool press);
    [[nodiscard]] std::uint8_t keycodeOf(std::uint32_t keysym);
    // What a window manager sends for the close box.
    std::int64_t askToClose(std::uint32_t window);

private:
    void run();
    std::int64_t fakeInput(std::uint8_t type, std::uint8_t detail, int x = 0, int y = 0);

    xcb_connection_t* m_conn = nullptr;
    std::uint32_t m_root = 0;
    std::uint8_t m_damageEvent = 0;
    std::uint32_t m_wmProtocols = 0;
    std::uint32_t m_wmDeleteWindow = 0;
    bool m_valid = false;
    const char* m_error = "";
    std::atomic<bool> m_quit{false};
    std::thread m_thread;

    mutable std::mutex m_mutex;
    std::uint32_t m_window = 0;
    QRect m_region;
    QByteArray m_picture;
    std::map<std::uint32_t, std::int64_t> m_unmapped;
    std::vector<std::int64_t> m_drawings;
    std::atomic<std::int64_t> m_shownAtNs{0};
};

} // namespace pelmora::bench
