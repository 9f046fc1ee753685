// Card transport, maintenance and settings commands: 46h to 48h, 50h, 5Ah, 5Bh and 91h.
#include "frm_pelmora.h"

namespace pelmora {

void FrmPelmora::Cmd46_Click() {}
void FrmPelmora::Cmd47_Click() {}
void FrmPelmora::Cmd48_Click() {}
void FrmPelmora::Cmd50_Click() {}
void FrmPelmora::Cmd5A_Click() {}
void FrmPelmora::Cmd5B_Click() {}
void FrmPelmora::Cmd91_Click() {}

} // namespace pelmora
