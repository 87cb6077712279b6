#pragma once

#include <QWidget>

class QPushButton;

namespace bruneld {

class AppStateScope;

// The full-window deck in place of the tabs while "desktop_fullscreen" is on. For now only its
// way out: a centred "Exit Fullscreen" button on the dark deck background.
class DesktopFullscreenView final : public QWidget
{
    Q_OBJECT

public:
    explicit DesktopFullscreenView(AppStateScope &scope, QWidget *parent = nullptr);

    void refreshTexts();
    QPushButton *exitButton() const { return m_exit; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    AppStateScope &m_scope;
    QPushButton *m_exit = nullptr;
};

} // namespace bruneld
