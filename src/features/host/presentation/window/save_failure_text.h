#pragma once

// What the host window tells the user when its changes could not be saved: plain words in the
// app's language, never the store's own text (that goes to the log).

#include <QString>

class QWidget;

namespace bruneld {

class AppStateScope;
struct StoreProblem;

QString saveFailureText(const AppStateScope &scope, const StoreProblem &problem);

// Shows the host's current save problem as a lasting red bar over `anchor`'s window, or takes
// that bar away once everything is saved.
void syncSaveFailureBar(QWidget *anchor, const AppStateScope &scope);

} // namespace bruneld
