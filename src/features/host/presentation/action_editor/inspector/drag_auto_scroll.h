#pragma once

// Scrolls a scroll area while a drag of one mime type rests near its top or bottom edge, so a
// chip can be carried to a drop target that is out of view. The area itself never takes the
// drag: it only hears where it is.

#include <QObject>
#include <QPoint>
#include <QString>

#include <memory>

class QScrollArea;

namespace bruneld {

class AppStateScope;
class TimerHandle;

class DragAutoScroll final : public QObject
{
    Q_OBJECT

public:
    // Scrolls on the scope's timers.
    DragAutoScroll(QScrollArea *area, QString mimeType, const AppStateScope &scope);
    ~DragAutoScroll() override;

    bool isScrolling() const { return m_timer != nullptr; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // The band along each edge where the area scrolls, faster the nearer the edge.
    static constexpr int edgeBand = 48;
    static constexpr int maxStep = 24;

    // The step at a point of the viewport: negative up, positive down, 0 outside the bands.
    int stepAt(QPoint inViewport) const;
    void follow(QPoint global);
    void stop();
    void scrollOnce();

    QScrollArea *m_area;
    QString m_mimeType;
    const AppStateScope &m_scope;
    QPoint m_global;
    std::unique_ptr<TimerHandle> m_timer;
};

} // namespace bruneld
