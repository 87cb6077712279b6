/*
 * Turns a list of element descriptions into a column of widgets and, for each later list, reuses
 * what it can. The static functions of InspectorElement fill in the parts a type needs;
 * setElements then compares each element with the widget at the same position and calls either
 * update or make. Both move the callbacks out of the element, so a description serves one pass
 * only. m_widgets mirrors the order of the layout and records the type and caption that the next
 * comparison needs.
 */
#include "features/host/presentation/action_editor/fields/inspector_form.h"

#include "features/host/presentation/action_editor/fields/inspector_field.h"
#include "features/host/presentation/action_editor/fields/inspector_multiline_field.h"

#include "app/app_theme.h"
#include "app/line_editor.h"

#include <QLabel>
#include <QVBoxLayout>

namespace bruneld {

InspectorElement InspectorElement::field(QString caption, QString value, std::function<void(const QString &)> onChanged,
                                         QString objectName)
{
    return {.type = Type::field,
            .caption = std::move(caption),
            .value = std::move(value),
            .onTextChanged = std::move(onChanged),
            .objectName = std::move(objectName)};
}

InspectorElement InspectorElement::multilineField(QString caption, QString value,
                                                  std::function<void(const QString &)> onChanged, QString objectName)
{
    return {.type = Type::multilineField,
            .caption = std::move(caption),
            .value = std::move(value),
            .onTextChanged = std::move(onChanged),
            .objectName = std::move(objectName)};
}

InspectorElement InspectorElement::dropdown(QString caption, QString value, std::vector<InspectorDropdownItem> items,
                                            std::function<void(const std::optional<QString> &)> onPicked,
                                            QString objectName)
{
    return {.type = Type::dropdown,
            .caption = std::move(caption),
            .value = std::move(value),
            .items = std::move(items),
            .onPicked = std::move(onPicked),
            .objectName = std::move(objectName)};
}

InspectorElement InspectorElement::note(QString text, QString objectName)
{
    // The text is stored as the caption, so it takes part in the matching: a changed text gets a
    // new label.
    return {.type = Type::note, .caption = std::move(text), .objectName = std::move(objectName)};
}

InspectorElement InspectorElement::warning(QString text, QString objectName)
{
    InspectorElement element = note(std::move(text), std::move(objectName));
    element.isWarning = true;
    return element;
}

InspectorElement InspectorElement::custom(QString key, std::function<QWidget *()> make,
                                          std::function<void(QWidget *)> update, QString objectName)
{
    // The key takes the caption's place for matching in setElements and is not shown by the form
    // itself.
    return {.type = Type::custom,
            .caption = std::move(key),
            .objectName = std::move(objectName),
            .make = std::move(make),
            .updateWidget = std::move(update)};
}

namespace {

// The change that leads here may come from inside the old widget's own signal (a dropdown's
// pick switching the form): it goes once that handler has returned.
void retire(QWidget *widget)
{
    // Hidden first so it does not appear as a window of its own once it has no parent. Losing the
    // parent also makes the layout drop it, which is how surplus widgets leave the column in
    // setElements.
    widget->hide();
    widget->setParent(nullptr);
    widget->deleteLater();
}

} // namespace

InspectorForm::InspectorForm(QWidget *parent) : QWidget(parent), m_layout(new QVBoxLayout(this))
{
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(12);
}

// Returns a widget without a parent set here; setElements places and shows it. The type picks the
// widget class, and update later relies on that same pairing for its casts.
QWidget *InspectorForm::make(InspectorElement &element) const
{
    QWidget *made = nullptr;
    switch (element.type) {
    case InspectorElement::Type::field:
        made = new InspectorField(element.caption, element.value, std::move(element.onTextChanged));
        static_cast<InspectorField *>(made)->setCheck(std::move(element.check));
        static_cast<InspectorField *>(made)->editor()->setLanguage(m_language);
        break;
    case InspectorElement::Type::multilineField:
        made = new InspectorMultilineField(element.caption, element.value, std::move(element.onTextChanged));
        static_cast<InspectorMultilineField *>(made)->setLanguage(m_language);
        break;
    case InspectorElement::Type::dropdown:
        made = new InspectorDropdownField(element.caption, element.value, std::move(element.items),
                                          std::move(element.onPicked));
        break;
    case InspectorElement::Type::note: {
        auto *note = new QLabel(element.caption);
        note->setWordWrap(true);
        note->setFont(AppTheme::font(TextStyle::labelMedium));
        note->setStyleSheet(element.isWarning ? QStringLiteral("color: #D75A44;") : QStringLiteral("color: #5C6773;"));
        made = note;
        break;
    }
    case InspectorElement::Type::custom:
        made = element.make();
        // A custom widget gets its content from updateWidget right after it is made, by the same
        // path as on later lists, so make itself need not fill it in.
        if (element.updateWidget)
            element.updateWidget(made);
        break;
    }
    made->setObjectName(element.objectName);
    return made;
}

// Call this only for a widget whose recorded type equals element.type: the static_casts are not
// checked at run time. setElements makes sure of it by comparing the types first.
void InspectorForm::update(QWidget *widget, InspectorElement &element) const
{
    widget->setObjectName(element.objectName);
    switch (element.type) {
    case InspectorElement::Type::field:
        static_cast<InspectorField *>(widget)->setInputs(element.caption, element.value,
                                                         std::move(element.onTextChanged));
        // Set after the inputs, so the new check judges the text the field ends up with and
        // replaces a message left by the previous check.
        static_cast<InspectorField *>(widget)->setCheck(std::move(element.check));
        // Passed on with each update, which is how a language changed later reaches a field that
        // is kept.
        static_cast<InspectorField *>(widget)->editor()->setLanguage(m_language);
        break;
    case InspectorElement::Type::multilineField:
        static_cast<InspectorMultilineField *>(widget)->setInputs(element.caption, element.value,
                                                                  std::move(element.onTextChanged));
        static_cast<InspectorMultilineField *>(widget)->setLanguage(m_language);
        break;
    case InspectorElement::Type::dropdown:
        static_cast<InspectorDropdownField *>(widget)->setInputs(element.caption, element.value,
                                                                 std::move(element.items), std::move(element.onPicked));
        break;
    // The text is the caption and the captions matched, so the label already shows it.
    case InspectorElement::Type::note:
        break;
    case InspectorElement::Type::custom:
        if (element.updateWidget)
            element.updateWidget(widget);
        break;
    }
}

// Matching goes by position and does not search. From captions A, B, C to A, X of the same type, A
// is updated, X takes B's place and C is retired. From A, B to N, A both positions are made anew,
// although A existed before, so an element inserted in front costs the focus and caret of the
// fields after it.
void InspectorForm::setElements(std::vector<InspectorElement> elements)
{
    for (std::size_t i = 0; i < elements.size(); ++i) {
        InspectorElement &element = elements[i];
        if (i < m_widgets.size() && m_widgets[i].type == element.type && m_widgets[i].caption == element.caption) {
            update(m_widgets[i].widget, element);
            continue;
        }
        Placed placed{element.type, element.caption, make(element)};
        if (i < m_widgets.size()) {
            QWidget *old = m_widgets[i].widget;
            // The new widget takes the old one's place in the layout, so the order on screen stays
            // that of m_widgets.
            delete m_layout->replaceWidget(old, placed.widget); // the old item is ours to free
            retire(old);
            m_widgets[i] = placed;
        } else {
            m_layout->addWidget(placed.widget);
            m_widgets.push_back(placed);
        }
        placed.widget->setParent(this);
        // A widget added to a parent that is already visible stays hidden until it is shown.
        placed.widget->show();
    }
    // Surplus widgets go from the end, so the positions handled above stay valid.
    while (m_widgets.size() > elements.size()) {
        retire(m_widgets.back().widget);
        m_widgets.pop_back();
    }
    // An empty form hides itself and so takes no room in a surrounding layout.
    setVisible(!m_widgets.empty());
}

} // namespace bruneld
