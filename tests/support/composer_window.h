// A composer or editor window on its own, as the console opens it: the shared value it writes, dialogs
// answered from a script, and its controls found by their object names.
#pragma once

#include "common.h"
#include "scripted_dialogs.h"

#include <QString>
#include <QTest>
#include <QWidget>
#include <QtGlobal>

#include <memory>

namespace pelmora::test {

template <class Window> struct ComposerWindow {
    Common common;
    ScriptedDialogs dialogs;
    std::unique_ptr<Window> window;

    // Opens the window as the console does, shown and active, on what `common` holds by then.
    void open()
    {
        window = std::make_unique<Window>(common, dialogs);
        window->show();
        window->activateWindow();
        if (!QTest::qWaitForWindowActive(window.get()))
            qWarning("the window is not active; focus checks may fail");
    }

    // Opens the window in the mode one of the console's flags chooses, as the command's form sets it.
    void openIn(bool Common::*mode, bool on)
    {
        common.*mode = on;
        open();
    }

    // The named control; a missing one ends the run, since every check after it would be meaningless.
    template <typename T> T* child(const char* name) const
    {
        T* w = window->template findChild<T*>(QString::fromLatin1(name));
        if (!w)
            qFatal("no %s", name);
        return w;
    }
};

} // namespace pelmora::test
