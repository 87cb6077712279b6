#pragma once

#include <QWidget>

class QLabel;

namespace bruneld {

class AppStateScope;

// The phone role's home screen; reads the run's state through the scope and refreshes with it.
class MobileHomeScreen final : public QWidget
{
    Q_OBJECT

public:
    explicit MobileHomeScreen(AppStateScope &scope, QWidget *parent = nullptr);

private:
    void refresh();

    AppStateScope &m_scope;
    QLabel *m_status = nullptr;
};

} // namespace bruneld
