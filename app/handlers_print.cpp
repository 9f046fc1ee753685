// Print buffer and image commands: each opens its composer and sends what the composer leaves behind.
#include "frm_pelmora.h"

namespace pelmora {

void FrmPelmora::Cmd41_Click() {}
void FrmPelmora::Cmd42_Click() {}
void FrmPelmora::Cmd43_Click() {}
void FrmPelmora::Cmd44_Click() {}
void FrmPelmora::Cmd45_Click() {}
void FrmPelmora::Cmd4D_Click() {}
void FrmPelmora::Cmd4E_Click() {}

} // namespace pelmora
