/*
 * Builds the content of a question card, opens it as a modal card and reports the outcome. A
 * button click finishes the card with that button's index, and the card's finished signal passes
 * it on to the caller; a dismissal takes the same path without an index. The buttons are created
 * first and wired after opening, because their handlers need the card.
 */
#include "features/host/presentation/window/choice_card.h"

#include "app/app_theme.h"
#include "features/host/presentation/window/modal_card.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace bruneld {

ModalCard *askChoice(QWidget *asker, const ChoiceQuestion &question, std::function<void(std::optional<int>)> answered)
{
    auto *content = new QWidget;
    auto *layout = new QVBoxLayout(content);
    layout->setContentsMargins(24, 24, 24, 20);
    layout->setSpacing(12);
    auto *title = new QLabel(question.title);
    title->setObjectName(question.objectNamePrefix + QStringLiteral("Title"));
    title->setFont(AppTheme::font(TextStyle::titleLarge));
    title->setWordWrap(true);
    auto *text = new QLabel(question.text);
    text->setObjectName(question.objectNamePrefix + QStringLiteral("Text"));
    text->setFont(AppTheme::font(TextStyle::bodyMedium));
    text->setWordWrap(true);
    layout->addWidget(title);
    layout->addWidget(text);
    auto *row = new QHBoxLayout;
    // The stretch takes up the spare width, which pushes the buttons to the right edge.
    row->addStretch(1);
    std::vector<QPushButton *> buttons;
    for (const Choice &choice : question.choices) {
        auto *button = new QPushButton(choice.label);
        button->setObjectName(choice.objectName);
        button->setAccessibleName(choice.label);
        // An outlined button only carries a property and gets no style sheet of its own; the
        // filled looks differ from each other in the background colour alone.
        if (choice.look == Choice::Look::outlined)
            button->setProperty("outlined", true);
        else
            button->setStyleSheet(
                QStringLiteral("QPushButton { background: %1; color: white; }")
                    .arg(QColor::fromRgba(choice.look == Choice::Look::destructive ? AppColors::error
                                                                                   : AppColors::primary)
                             .name()));
        // Return from a card with no focused button takes the primary choice, never a destructive one.
        button->setDefault(choice.look == Choice::Look::primary);
        row->addWidget(button);
        buttons.push_back(button);
    }
    layout->addLayout(row);

    ModalCard *card = ModalCard::open(
        asker, content, {.dismissable = true, .objectName = question.objectNamePrefix + QStringLiteral("Card")});
    // The index is captured by value, so each button keeps its own position in question.choices,
    // and that position is what the caller receives.
    for (int index = 0; index < static_cast<int>(buttons.size()); ++index)
        QObject::connect(buttons[static_cast<std::size_t>(index)], &QPushButton::clicked, card,
                         [card, index] { card->finish(index); });
    // Validity, not the value, tells a choice from a dismissal: the first button sends a valid 0,
    // while an invalid result becomes nullopt. With asker as the context object, Qt drops the
    // connection when asker is destroyed, so the callback cannot run after that.
    QObject::connect(card, &ModalCard::finished, asker, [answered = std::move(answered)](const QVariant &result) {
        answered(result.isValid() ? std::optional<int>(result.toInt()) : std::nullopt);
    });
    // front() must not be called on an empty list, and a question without choices is possible.
    if (!buttons.empty())
        buttons.front()->setFocus();
    return card;
}

} // namespace bruneld
