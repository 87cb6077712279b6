#pragma once

// A row with a title, a grey subtitle and an on/off switch at its end. It shows the state it is
// given; a click (or Space on the switch) reports the opposite state and leaves showing it to
// the owner's next setInputs.

#include <QAbstractButton>
#include <QWidget>

#include <functional>

class QLabel;

namespace bruneld {

class InspectorSwitch final : public QAbstractButton
{
    Q_OBJECT

public:
    explicit InspectorSwitch(QWidget *parent = nullptr);
    QSize sizeHint() const override { return {44, 24}; }

protected:
    void paintEvent(QPaintEvent *event) override;
};

class InspectorSwitchRow final : public QWidget
{
    Q_OBJECT

public:
    using OnToggled = std::function<void(bool on)>;

    InspectorSwitchRow(const QString &title, const QString &subtitle, QWidget *parent = nullptr);

    void setInputs(bool on, OnToggled onToggled);

protected:
    // A click anywhere on the row flips the switch, as on a settings row.
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void report();

    QLabel *m_title;
    QLabel *m_subtitle;
    InspectorSwitch *m_switch;
    OnToggled m_onToggled;
};

} // namespace bruneld
