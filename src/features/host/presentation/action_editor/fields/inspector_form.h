#pragma once

// A section's content as a list of element descriptions. Setting a new list keeps the widget at
// each position whose type and caption match and replaces the others, so an update of the same
// shape keeps the focus and the caret, while a kind or option switch gets fresh fields.

#include "features/host/presentation/action_editor/fields/inspector_dropdown_field.h"

#include "state/settings/ui_settings_enums.h"

#include <QString>
#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

class QVBoxLayout;

namespace bruneld {

struct InspectorElement
{
    enum class Type { field, multilineField, dropdown, note, custom };

    Type type = Type::field;
    QString caption{};
    QString value{};
    std::vector<InspectorDropdownItem> items{};           // dropdowns
    std::function<void(const QString &)> onTextChanged{}; // text fields
    // Single-line fields: why the text cannot be stored or used as typed, empty when it can.
    std::function<QString(const QString &)> check{};
    bool isWarning = false;                                         // notes
    std::function<void(const std::optional<QString> &)> onPicked{}; // dropdowns
    QString objectName{};
    // custom: made once per position (type and caption as key), then given each new list.
    std::function<QWidget *()> make{};
    std::function<void(QWidget *)> updateWidget{};

    static InspectorElement field(QString caption, QString value, std::function<void(const QString &)> onChanged,
                                  QString objectName = {});
    static InspectorElement multilineField(QString caption, QString value,
                                           std::function<void(const QString &)> onChanged, QString objectName = {});
    static InspectorElement dropdown(QString caption, QString value, std::vector<InspectorDropdownItem> items,
                                     std::function<void(const std::optional<QString> &)> onPicked,
                                     QString objectName = {});
    // A small grey line above the fields.
    static InspectorElement note(QString text, QString objectName = {});
    // The same in red: what will fail as the form stands.
    static InspectorElement warning(QString text, QString objectName = {});
    // An element of another part (path field, reference selector, buttons); `key` tells it apart
    // from its neighbours the way a caption does.
    static InspectorElement custom(QString key, std::function<QWidget *()> make, std::function<void(QWidget *)> update,
                                   QString objectName = {});
};

class InspectorForm final : public QWidget
{
    Q_OBJECT

public:
    explicit InspectorForm(QWidget *parent = nullptr);

    void setElements(std::vector<InspectorElement> elements);
    // The language of what the form's text fields say of themselves (a paste cut to their bound).
    // Applies from the next setElements.
    void setLanguage(AppLanguage language) { m_language = language; }

private:
    struct Placed
    {
        InspectorElement::Type type;
        QString caption;
        QWidget *widget;
    };

    QWidget *make(InspectorElement &element) const;
    void update(QWidget *widget, InspectorElement &element) const;

    QVBoxLayout *m_layout;
    AppLanguage m_language = AppLanguage::english;
    std::vector<Placed> m_widgets;
};

} // namespace bruneld
