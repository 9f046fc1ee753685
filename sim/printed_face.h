// What the unit has printed on the card's face. The one place that draws it: erase clears the face,
// print lays the items of the buffers on it in the order they print.
#pragma once

#include "unit_types.h"

#include <QStringList>

#include <vector>

namespace pelmora::sim {

class PrintedFace {
public:
    void erase() { m_lines.clear(); }
    // Items of the print expansion buffer, then the barcodes, then the image register.
    void print(const std::vector<const std::vector<PrintItem>*>& buffers);
    // One line per printed item; empty for a blank face.
    [[nodiscard]] const QStringList& lines() const { return m_lines; }

private:
    QStringList m_lines;
};

} // namespace pelmora::sim
