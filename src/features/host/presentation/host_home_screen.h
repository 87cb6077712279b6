#pragma once

#include <QWidget>

class QLabel;

namespace bruneld {

class AppStateScope;

// The host role's home screen; reads the run's state through the scope and refreshes with it.
class HostHomeScreen final : public QWidget
{
    Q_OBJECT

public:
    explicit HostHomeScreen(AppStateScope &scope, QWidget *parent = nullptr);

private:
    void refresh();

    AppStateScope &m_scope;
    QLabel *m_status = nullptr;
};

} // namespace bruneld
