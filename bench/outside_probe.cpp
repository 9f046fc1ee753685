/*
 * Times what a window shows from outside the program that owns it, over a separate X connection.
 * One background thread, run(), takes every event off that connection and stamps it with nowNs(),
 * while callers send requests and input over the same connection. A measurement calls watch() on a
 * window, arms expect() with a picture in the form grab() returns, injects input and then reads
 * shownAtNs(). Input and event times share one clock, so they can be subtracted. The expected
 * picture, drawing times and unmap times are shared between threads and guarded by m_mutex.
 */
#include "outside_probe.h"

#include "bench_report.h"

#include <xcb/damage.h>
#include <xcb/xcb.h>
#include <xcb/xtest.h>

#include <cstdlib>
#include <cstring>
#include <poll.h>

namespace pelmora::bench {

namespace {

xcb_atom_t atom(xcb_connection_t* c, const char* name)
{
    // The 0 makes the server create the atom if it does not exist yet, so XCB_ATOM_NONE comes back
    // only when the request itself fails.
    xcb_intern_atom_reply_t* r = xcb_intern_atom_reply(
        c, xcb_intern_atom(c, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr);
    const xcb_atom_t a = r ? r->atom : XCB_ATOM_NONE;
    std::free(r);
    return a;
}

} // namespace

// Any early return leaves m_valid false and starts no thread; the destructor still disconnects
// whatever connection was made.
OutsideProbe::OutsideProbe()
{
    m_conn = xcb_connect(nullptr, nullptr);
    if (!m_conn || xcb_connection_has_error(m_conn)) {
        m_error = "no X display";
        return;
    }
    m_root = xcb_setup_roots_iterator(xcb_get_setup(m_conn)).data->root;
    const xcb_query_extension_reply_t* damage = xcb_get_extension_data(m_conn, &xcb_damage_id);
    const xcb_query_extension_reply_t* xtest = xcb_get_extension_data(m_conn, &xcb_test_id);
    if (!damage || !damage->present || !xtest || !xtest->present) {
        m_error = "the X server lacks DAMAGE or XTEST";
        return;
    }
    // The server assigns extension event numbers at run time, so run() adds XCB_DAMAGE_NOTIFY to
    // this base to recognise a drawing.
    m_damageEvent = damage->first_event;
    m_wmProtocols = atom(m_conn, "WM_PROTOCOLS");
    m_wmDeleteWindow = atom(m_conn, "WM_DELETE_WINDOW");
    // DAMAGE requires a client to announce its version before its other requests; the reply is
    // only waited for and freed.
    std::free(xcb_damage_query_version_reply(m_conn, xcb_damage_query_version(m_conn, 1, 1), nullptr));
    // Windows coming and going: a closed dialog is unmapped.
    const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(m_conn, m_root, XCB_CW_EVENT_MASK, &mask);
    xcb_flush(m_conn);
    m_valid = true;
    // Started last, because run() reads m_conn and m_damageEvent without a lock.
    m_thread = std::thread([this] { run(); });
}

OutsideProbe::~OutsideProbe()
{
    // The thread must end before the disconnect, since it still uses the connection; when idle it
    // sees the flag within about 5 ms.
    m_quit = true;
    if (m_thread.joinable())
        m_thread.join();
    if (m_conn)
        xcb_disconnect(m_conn);
}

void OutsideProbe::watch(std::uint32_t window)
{
    const xcb_damage_damage_t d = xcb_generate_id(m_conn);
    // The raw level reports each drawing even where the area is already damaged, so nothing has to
    // be subtracted between events. The id is not kept, so watching lasts as long as the
    // connection or the window.
    xcb_damage_create(m_conn, d, window, XCB_DAMAGE_REPORT_LEVEL_RAW_RECTANGLES);
    xcb_flush(m_conn);
}

// Waits for a full round trip to the server. The bytes are in the server's own image layout, so
// compare them only with another grab of the same size. Returns an empty array when the server
// refuses, for instance because the window is not viewable.
QByteArray OutsideProbe::grab(std::uint32_t window, const QRect& region)
{
    xcb_get_image_reply_t* r = xcb_get_image_reply(
        m_conn,
        xcb_get_image(m_conn, XCB_IMAGE_FORMAT_Z_PIXMAP, window, static_cast<int16_t>(region.x()),
                      static_cast<int16_t>(region.y()), static_cast<uint16_t>(region.width()),
                      static_cast<uint16_t>(region.height()), ~0u),
        nullptr);
    if (!r)
        return {};
    const QByteArray picture(reinterpret_cast<const char*>(xcb_get_image_data(r)),
                             xcb_get_image_data_length(r));
    std::free(r);
    return picture;
}

void OutsideProbe::expect(std::uint32_t window, const QRect& region, const QByteArray& picture)
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    m_window = window;
    m_region = region;
    m_picture = picture;
    m_unmapped.clear();
    m_drawings.clear();
    // Zero arms the check in run() again; it stays armed until a drawing produces the picture.
    m_shownAtNs = 0;
}

int OutsideProbe::drawingsBetween(std::int64_t fromNs, std::int64_t toNs) const
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    int n = 0;
    // Both ends are exclusive: with drawings at 10, 20 and 30, asking for 10 to 30 gives 1.
    for (const std::int64_t t : m_drawings)
        n += t > fromNs && t < toNs ? 1 : 0;
    return n;
}

std::int64_t OutsideProbe::unmappedAtNs(std::uint32_t window) const
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    const auto it = m_unmapped.find(window);
    return it == m_unmapped.end() ? 0 : it->second;
}

void OutsideProbe::run()
{
    const int fd = xcb_get_file_descriptor(m_conn);
    while (!m_quit) {
        xcb_generic_event_t* e = xcb_poll_for_event(m_conn);
        if (!e) {
            pollfd p{fd, POLLIN, 0};
            // Short: a reply read by another thread may have queued events without waking this one.
            ::poll(&p, 1, 5);
            continue;
        }
        // Taken before any grab, so the round trip that checks the picture is not counted in the
        // reported time.
        const std::int64_t now = nowNs();
        // The top bit marks events sent by another client; without the mask such an unmap would
        // arrive as 0x92 instead of 18 and be missed.
        const uint8_t type = e->response_type & 0x7f;
        if (type == m_damageEvent + XCB_DAMAGE_NOTIFY) {
            const auto* d = reinterpret_cast<const xcb_damage_notify_event_t*>(e);
            const QRect area(d->area.x, d->area.y, d->area.width, d->area.height);
            std::uint32_t window = 0;
            QRect region;
            QByteArray picture;
            {
                // The target is copied so that grab() can wait for the server without holding the
                // lock and stalling callers.
                const std::lock_guard<std::mutex> lock(m_mutex);
                m_drawings.push_back(now);
                if (m_shownAtNs == 0 && d->drawable == m_window && area.intersects(m_region)) {
                    window = m_window;
                    region = m_region;
                    picture = m_picture;
                }
            }
            // The drawing touched the region: is the expected picture there now?
            if (window != 0 && grab(window, region) == picture) {
                const std::lock_guard<std::mutex> lock(m_mutex);
                // expect() may have run during the grab, so a result for a window no longer
                // expected is dropped, and the first match is kept.
                if (m_window == window && m_shownAtNs == 0)
                    m_shownAtNs = now;
            }
        } else if (type == XCB_UNMAP_NOTIFY) {
            const auto* u = reinterpret_cast<const xcb_unmap_notify_event_t*>(e);
            const std::lock_guard<std::mutex> lock(m_mutex);
            m_unmapped[u->window] = now;
        }
        std::free(e);
    }
}

std::int64_t OutsideProbe::fakeInput(std::uint8_t type, std::uint8_t detail, int x, int y)
{
    // XCB_CURRENT_TIME asks for no delay. For motion, detail 0 means absolute coordinates on the
    // root window.
    xcb_test_fake_input(m_conn, type, detail, XCB_CURRENT_TIME, m_root, static_cast<int16_t>(x),
                        static_cast<int16_t>(y), 0);
    xcb_flush(m_conn);
    return nowNs();
}

std::int64_t OutsideProbe::moveTo(int rootX, int rootY)
{
    return fakeInput(XCB_MOTION_NOTIFY, 0, rootX, rootY);
}

std::int64_t OutsideProbe::button(bool press)
{
    return fakeInput(press ? XCB_BUTTON_PRESS : XCB_BUTTON_RELEASE, 1);
}

std::int64_t OutsideProbe::key(std::uint8_t keycode, bool press)
{
    return fakeInput(press ? XCB_KEY_PRESS : XCB_KEY_RELEASE, keycode);
}

// Finds the first key carrying the keysym in any column, whatever modifier that column needs. With
// first = 8 and 7 keysyms per key, a match at index 212 is row 30, keycode 38. Returns 0 if none
// matches, which is no valid keycode.
std::uint8_t OutsideProbe::keycodeOf(std::uint32_t keysym)
{
    const xcb_setup_t* setup = xcb_get_setup(m_conn);
    const int first = setup->min_keycode;
    const int count = setup->max_keycode - setup->min_keycode + 1;
    xcb_get_keyboard_mapping_reply_t* r = xcb_get_keyboard_mapping_reply(
        m_conn,
        xcb_get_keyboard_mapping(m_conn, static_cast<xcb_keycode_t>(first), static_cast<uint8_t>(count)),
        nullptr);
    if (!r)
        return 0;
    const xcb_keysym_t* syms = xcb_get_keyboard_mapping_keysyms(r);
    std::uint8_t found = 0;
    for (int i = 0; i < count && found == 0; ++i)
        for (int j = 0; j < r->keysyms_per_keycode; ++j)
            if (syms[i * r->keysyms_per_keycode + j] == keysym) {
                found = static_cast<std::uint8_t>(first + i);
                break;
            }
    std::free(r);
    return found;
}

std::int64_t OutsideProbe::askToClose(std::uint32_t window)
{
    xcb_client_message_event_t m{};
    m.response_type = XCB_CLIENT_MESSAGE;
    m.format = 32;
    m.window = window;
    m.type = m_wmProtocols;
    m.data.data32[0] = m_wmDeleteWindow;
    m.data.data32[1] = XCB_CURRENT_TIME;
    // With an empty event mask the server delivers the message to the client that created the
    // window, which decides itself whether to close.
    xcb_send_event(m_conn, 0, window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&m));
    xcb_flush(m_conn);
    return nowNs();
}

} // namespace pelmora::bench
