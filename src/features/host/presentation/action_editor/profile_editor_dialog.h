#pragma once

#include "domain/profile.h"

#include <optional>

class QWidget;

namespace bruneld {

class AppStateScope;

// Opens the modal profile editor over the window: a blank new profile without one, else that
// profile. The dialog saves through the host state by itself; a tap outside closes it unsaved.
void showProfileEditorDialog(QWidget *window, AppStateScope &scope, std::optional<Profile> profile);

} // namespace bruneld
