#pragma once

// The tests' way into parts of save_on_exit.h that no owner of it calls.

#include "app/save_on_exit.h"

namespace bruneld {
struct SaveOnExitParts
{
    static bool finishSaving(SaveOnExit &of) { return of.finishSaving(); }
    static inline const QString &questionName = SaveOnExit::questionName;
};
} // namespace bruneld
