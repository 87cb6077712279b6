/*
 * Puts a caption above a combo box and keeps m_items in step with its rows, so a row index is also
 * an index into m_items. The constructor lays out the widgets, connects the pick handler once and
 * passes its arguments to setInputs, which later updates use as well. A pick goes from the combo
 * through that handler to whichever m_onChanged setInputs stored last.
 */
#include "features/host/presentation/action_editor/fields/inspector_dropdown_field.h"

#include "features/host/presentation/action_editor/fields/inspector_input_style.h"

#include <QComboBox>
#include <QLabel>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace bruneld {

InspectorDropdownField::InspectorDropdownField(const QString &label, const QString &value,
                                               std::vector<InspectorDropdownItem> items, OnChanged onChanged,
                                               QWidget *parent)
    : QWidget(parent)
    , m_caption(makeInspectorCaption(label, this))
    , m_combo(new QComboBox(this))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    layout->addWidget(m_caption);
    layout->addWidget(m_combo);
    // The size hint does not follow the longest item, so long texts do not widen the field.
    m_combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    m_combo->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    applyInspectorInputDecoration(m_combo, QMargins(12, 10, 12, 10));
    connect(m_combo, &QComboBox::activated, this, [this](int index) {
        if (!m_onChanged)
            return;
        if (index < 0 || index >= int(m_items.size()))
            m_onChanged(std::nullopt);
        else
            m_onChanged(m_items[std::size_t(index)].value);
    });
    setInputs(label, value, std::move(items), std::move(onChanged));
}

void InspectorDropdownField::setInputs(const QString &label, const QString &value,
                                       std::vector<InspectorDropdownItem> items, OnChanged onChanged)
{
    const QSignalBlocker blocker(m_combo);
    if (m_caption->text() != label)
        m_caption->setText(label);
    m_combo->setAccessibleName(label);
    // Equal items leave the rows alone; only the callback and the selection are refreshed.
    if (items != m_items || m_combo->count() != int(items.size())) {
        m_items = std::move(items);
        m_combo->clear();
        for (const InspectorDropdownItem &item : m_items)
            m_combo->addItem(item.text, item.value);
    }
    m_onChanged = std::move(onChanged);
    // The first of several equal values wins. With no match, -1 clears the row that QComboBox
    // selects by itself when items are added to an empty box.
    int selected = -1;
    for (std::size_t i = 0; i < m_items.size(); ++i) {
        if (m_items[i].value == value) {
            selected = int(i);
            break;
        }
    }
    if (m_combo->currentIndex() != selected)
        m_combo->setCurrentIndex(selected);
}

QString InspectorDropdownField::label() const
{
    return m_caption->text();
}

} // namespace bruneld
