// Drawing the printed face of the card.
#include "printed_face.h"

namespace pelmora::sim {

void PrintedFace::print(const std::vector<const std::vector<PrintItem>*>& buffers)
{
    for (const auto* items : buffers)
        for (const PrintItem& item : *items)
            m_lines.append(item.description);
}

} // namespace pelmora::sim
