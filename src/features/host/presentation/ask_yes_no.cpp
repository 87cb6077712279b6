/*
 * Asks a yes or no question in a modal card and reports the answer as a bool. The buttons only
 * finish the card with their value; the callback hangs on the card's finished signal alone, so an
 * answer has one way out whichever button gave it.
 */
#include "features/host/presentation/ask_yes_no.h"

#include "app/app_theme.h"
#include "features/host/presentation/modal_card.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace bruneld {

ModalCard *askYesNo(QWidget *asker, const YesNoQuestion &question, std::function<void(bool)> answered)
{
    auto *content = new QWidget;
    auto *layout = new QVBoxLayout(content);
    layout->setContentsMargins(24, 24, 24, 20);
    layout->setSpacing(12);
    auto *title = new QLabel(question.title);
    title->setObjectName(QStringLiteral("yesNoTitle"));
    title->setFont(AppTheme::font(TextStyle::titleLarge));
    title->setWordWrap(true);
    auto *text = new QLabel(question.text);
    text->setObjectName(QStringLiteral("yesNoText"));
    text->setFont(AppTheme::font(TextStyle::bodyMedium));
    text->setWordWrap(true);
    layout->addWidget(title);
    layout->addWidget(text);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto *cancel = new QPushButton(question.cancel);
    cancel->setObjectName(QStringLiteral("yesNoCancel"));
    cancel->setAccessibleName(question.cancel);
    cancel->setProperty("outlined", true);
    auto *confirm = new QPushButton(question.confirm);
    confirm->setObjectName(QStringLiteral("yesNoConfirm"));
    confirm->setAccessibleName(question.confirm);
    // QColor::name() gives "#rrggbb" without alpha, so the button's fill is opaque whatever alpha
    // the theme colour has.
    confirm->setStyleSheet(
        QStringLiteral("QPushButton { background: %1; color: white; }")
            .arg(QColor::fromRgba(question.destructive ? AppColors::error : AppColors::primary).name()));
    buttons->addWidget(cancel);
    buttons->addWidget(confirm);
    layout->addLayout(buttons);

    ModalCard *card = ModalCard::open(asker, content, {.dismissable = true, .objectName = QStringLiteral("yesNoCard")});
    // The card is the context object, so this connection ends with the card the lambda points to.
    QObject::connect(cancel, &QPushButton::clicked, card, [card] { card->finish(false); });
    QObject::connect(confirm, &QPushButton::clicked, card, [card] { card->finish(true); });
    // With the asker as context, the callback is not run once the asker is gone. A result without
    // a value converts to false and so counts as no.
    QObject::connect(card, &ModalCard::finished, asker,
                     [answered = std::move(answered)](const QVariant &result) { answered(result.toBool()); });
    // Focus starts on the cancelling button, so a Space pressed without looking answers no, which
    // matters for destructive questions.
    cancel->setFocus();
    return card;
}

} // namespace bruneld
