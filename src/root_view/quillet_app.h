#pragma once

#include "app/platform_role.h"

#include <QWidget>

namespace bruneld {

class AppStateScope;

// The root view: title, theme, locale and the home screen of the role, which never changes
// during a run. Follows the language setting on every refresh of the scope.
class QuilletApp final : public QWidget
{
    Q_OBJECT

public:
    static inline const QString title = QStringLiteral("BRUNELD");

    QuilletApp(PlatformRole role, AppStateScope &scope, QWidget *parent = nullptr);

    PlatformRole role() const { return m_role; }

private:
    void refresh();

    PlatformRole m_role;
    AppStateScope &m_scope;
};

} // namespace bruneld
