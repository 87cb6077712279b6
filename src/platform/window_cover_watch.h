#pragma once

// Tells when a shown window is fully covered by other windows, so animations can stop while
// nobody can see them. Only where the platform reports it (X11); elsewhere there is no watch.
//
// GUI thread only.

#include <QObject>

#include <memory>

class QSocketNotifier;
class QWindow;

namespace bruneld {

class X11VisibilityWatch;

class WindowCoverWatch final : public QObject
{
    Q_OBJECT

public:
    // Null on platforms without such notices or when they cannot be had. The window must have
    // its native window (shown once).
    static std::unique_ptr<WindowCoverWatch> create(QWindow &window);
    ~WindowCoverWatch() override;

    bool isCovered() const;

Q_SIGNALS:
    void coveredChanged(bool covered);

private:
    explicit WindowCoverWatch(std::unique_ptr<X11VisibilityWatch> watch);

    std::unique_ptr<X11VisibilityWatch> m_watch;
    QSocketNotifier *m_notifier = nullptr;
};

} // namespace bruneld
