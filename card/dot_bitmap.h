// A one-colour dot picture of the card face, one byte per dot so that drawing stays simple and fast.
// Every access outside the picture is ignored (set) or reads clear (dot), so nothing that draws here
// needs to clip first.
#pragma once

#include <QRect>

#include <cstdint>
#include <vector>

namespace pelmora {

class DotBitmap {
public:
    DotBitmap(int width, int height);
    DotBitmap();

    [[nodiscard]] int width() const { return m_width; }
    [[nodiscard]] int height() const { return m_height; }
    [[nodiscard]] bool contains(int x, int y) const
    {
        return x >= 0 && y >= 0 && x < m_width && y < m_height;
    }
    [[nodiscard]] bool dot(int x, int y) const { return contains(x, y) && m_dots[index(x, y)] != 0; }
    void set(int x, int y, bool on = true)
    {
        if (contains(x, y))
            m_dots[index(x, y)] = on ? 1 : 0;
    }
    void clear();
    void orWith(const DotBitmap& other);
    [[nodiscard]] bool isEmpty() const;
    [[nodiscard]] int count() const;
    // The smallest rectangle holding every set dot; null when none is set.
    [[nodiscard]] QRect bounds() const;
    [[nodiscard]] const std::uint8_t* row(int y) const { return m_dots.data() + index(0, y); }

    friend bool operator==(const DotBitmap& a, const DotBitmap& b)
    {
        return a.m_width == b.m_width && a.m_height == b.m_height && a.m_dots == b.m_dots;
    }
    friend bool operator!=(const DotBitmap& a, const DotBitmap& b) { return !(a == b); }

private:
    [[nodiscard]] std::size_t index(int x, int y) const
    {
        return static_cast<std::size_t>(y) * static_cast<std::size_t>(m_width) + static_cast<std::size_t>(x);
    }

    int m_width = 0;
    int m_height = 0;
    std::vector<std::uint8_t> m_dots;
};

} // namespace pelmora
