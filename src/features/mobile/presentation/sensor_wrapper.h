#pragma once

// Wraps the phone's whole frame and turns shakes and lifts into action requests, for as long as
// the frame is shown, in every tab.

#include <QWidget>

#include <memory>
#include <string>

namespace bruneld {

class AppStateScope;
class MobileSensorService;

class SensorWrapper final : public QWidget
{
    Q_OBJECT

public:
    static constexpr const char *shakeActionId = "trigger-shake";

    SensorWrapper(AppStateScope &scope, QWidget *content, QWidget *parent = nullptr);
    ~SensorWrapper() override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    static constexpr const char *liftActionId = "trigger-lift";

    void handle(const std::string &event);

    AppStateScope &m_scope;
    std::unique_ptr<MobileSensorService> m_service;
    bool m_started = false;
};

} // namespace bruneld
