#pragma once

#include <QString>

#include <functional>

class QWidget;

namespace bruneld {

class ModalCard;

struct YesNoQuestion
{
    QString title{};
    QString text{};
    QString cancel{};
    QString confirm{};
    bool destructive = true; // the confirming button in red, else in teal
};

// A dismissable card with "Cancel" (false) and the confirming button (true); a scrim click and
// Escape answer false. `answered` runs once, and only while `asker` still exists.
ModalCard *askYesNo(QWidget *asker, const YesNoQuestion &question, std::function<void(bool)> answered);

} // namespace bruneld
