// The print data composer's model as it opens, with a print direction chosen, and its dialogs scripted.
#pragma once

#include "common.h"
#include "print_buffer_model.h"
#include "scripted_dialogs.h"

namespace pelmora::test {

struct PrintBufferFixture {
    explicit PrintBufferFixture(int direction)
    {
        model.Form_Activate();
        model.Opt_direction_Click(direction);
    }

    Common common;
    ScriptedDialogs dialogs;
    PrintBufferModel model{common, dialogs};
};

} // namespace pelmora::test
