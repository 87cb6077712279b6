#pragma once

// The profile selector's list when there are too many profiles for a menu: a filter field over a
// scrolling list of the other profiles, each with the active one's star. It opens under the
// selector, no taller than the screen has room for; a click or Return on an entry chooses it.

#include <QFrame>
#include <QIcon>

#include <string>
#include <vector>

class QLineEdit;
class QListWidget;

namespace bruneld {

class AppStrings;

class ProfileSelectorPopup final : public QFrame
{
    Q_OBJECT

public:
    struct Entry
    {
        std::string id;
        QString name;
        QIcon icon; // the active profile's star
    };

    explicit ProfileSelectorPopup(QWidget *parent);

    void setEntries(const std::vector<Entry> &entries, const AppStrings &strings);
    // Shows it under (or, without room there, over) `anchor`, the filter empty and focused.
    void popUp(const QRect &anchorGlobal);

Q_SIGNALS:
    void chosen(const QString &id);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void applyFilter(const QString &text);
    void choose();

    QLineEdit *m_filter = nullptr;
    QListWidget *m_list = nullptr;
};

} // namespace bruneld
