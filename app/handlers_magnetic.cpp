// Magnetic stripe commands: write (31h, 32h) and the track data presets (35h to 3Dh).
#include "frm_pelmora.h"

namespace pelmora {

void FrmPelmora::Cmd31_Click() {}
void FrmPelmora::Cmd32_Click() {}
void FrmPelmora::Cmd35_Click() {}
void FrmPelmora::Cmd36_Click() {}
void FrmPelmora::Cmd37_Click() {}
void FrmPelmora::Cmd38_Click() {}
void FrmPelmora::Cmd39_Click() {}
void FrmPelmora::Cmd3A_Click() {}
void FrmPelmora::Cmd3B_Click() {}
void FrmPelmora::Cmd3C_Click() {}
void FrmPelmora::Cmd3D_Click() {}
QString FrmPelmora::InputTrackData(const QString&, const QString&, const QString& defaultText)
{
    return defaultText;
}

} // namespace pelmora
