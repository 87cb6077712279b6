#pragma once

// The floating message bar of the phone's screens: one per window, a new one replaces the shown
// one, each goes away after its duration on the scope's clock. Centred extra-bold text; errors
// are red; a fixed width is optional.

#include <QLabel>

#include <chrono>
#include <memory>
#include <optional>

namespace bruneld {

class TimerHandle;
class TimerSource;

struct PhoneMessageOptions
{
    std::chrono::milliseconds duration{2000};
    std::optional<int> width{}; // px; else the window's width less the margins
    bool error = false;
};

class PhoneMessageBar final : public QLabel
{
    Q_OBJECT

public:
    static constexpr int margin = 16;

    // Shows `text` over `anchor`'s window, replacing the bar shown there.
    static PhoneMessageBar *show(QWidget *anchor, const QString &text, PhoneMessageOptions options,
                                 TimerSource &timers);
    // The bar shown over that window, or null.
    static PhoneMessageBar *current(const QWidget *anchor);
    static void removeCurrent(const QWidget *anchor);

    ~PhoneMessageBar() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // The tests' reach into what no owner of it calls.
    friend struct PhoneMessageBarParts;

    static constexpr QRgb errorColor = 0xFFD75A44;

    PhoneMessageBar(QWidget *window, const QString &text, PhoneMessageOptions options, TimerSource &timers);
    void place();

    std::optional<int> m_width;
    std::unique_ptr<TimerHandle> m_expiry;
};

} // namespace bruneld
