/*
 * Poses a yes/no question as a choice card with two buttons and turns the chosen index back into a
 * bool.
 */
#include "features/host/presentation/window/ask_yes_no.h"

#include "features/host/presentation/window/choice_card.h"

namespace bruneld {

ModalCard *askYesNo(QWidget *asker, const YesNoQuestion &question, std::function<void(bool)> answered)
{
    // The order of the choices is part of the logic: cancel is index 0 and confirm is index 1, the
    // only index that answers true. A dismissed card yields an empty optional, which never equals
    // 1, so it answers false.
    return askChoice(asker,
                     {.title = question.title,
                      .text = question.text,
                      .choices = {{.label = question.cancel, .objectName = QStringLiteral("yesNoCancel")},
                                  {.label = question.confirm,
                                   .objectName = QStringLiteral("yesNoConfirm"),
                                   .look = question.destructive ? Choice::Look::destructive : Choice::Look::primary}},
                      .objectNamePrefix = QStringLiteral("yesNo")},
                     [answered = std::move(answered)](std::optional<int> index) { answered(index == 1); });
}

} // namespace bruneld
