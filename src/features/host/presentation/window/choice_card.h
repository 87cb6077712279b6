#pragma once

#include <QString>

#include <functional>
#include <optional>
#include <vector>

class QWidget;

namespace bruneld {

class ModalCard;

struct Choice
{
    enum class Look { outlined, primary, destructive };
    QString label{};
    QString objectName{};
    Look look = Look::outlined;
};

struct ChoiceQuestion
{
    QString title{};
    QString text{};
    std::vector<Choice> choices{}; // left to right; the first one gets the focus, a primary one is the default
    QString objectNamePrefix{};    // names the card "<prefix>Card", its texts "<prefix>Title", "<prefix>Text"
};

// A dismissable card with one button per choice. `answered` gets the index of the chosen button,
// or nothing for a scrim click or Escape; it runs once, and only while `asker` still exists.
ModalCard *askChoice(QWidget *asker, const ChoiceQuestion &question, std::function<void(std::optional<int>)> answered);

} // namespace bruneld
