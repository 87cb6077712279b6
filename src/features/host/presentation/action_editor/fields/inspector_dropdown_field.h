#pragma once

// A captioned full-width dropdown over (value, display text) items. Values are carried as text
// (a boolean as "true"/"false", an enum by its name); the owner maps them back. It reports the
// user's picks only and is updated in place with its signals blocked, so a rebuild with another
// value shows that value; a value that matches no item leaves nothing selected.

#include <QString>
#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

class QComboBox;
class QLabel;

namespace bruneld {

struct InspectorDropdownItem
{
    QString value;
    QString text;

    bool operator==(const InspectorDropdownItem &) const = default;
};

class InspectorDropdownField final : public QWidget
{
    Q_OBJECT

public:
    // nullopt for a pick without an item.
    using OnChanged = std::function<void(const std::optional<QString> &value)>;

    InspectorDropdownField(const QString &label, const QString &value, std::vector<InspectorDropdownItem> items,
                           OnChanged onChanged, QWidget *parent = nullptr);

    void setInputs(const QString &label, const QString &value, std::vector<InspectorDropdownItem> items,
                   OnChanged onChanged);

    QString label() const;
    QComboBox *comboBox() const { return m_combo; }

private:
    QLabel *m_caption;
    QComboBox *m_combo;
    std::vector<InspectorDropdownItem> m_items;
    OnChanged m_onChanged;
};

} // namespace bruneld
