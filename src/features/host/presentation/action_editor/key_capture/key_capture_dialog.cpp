#include "features/host/presentation/action_editor/key_capture/key_capture_dialog.h"

#include "app/app_theme.h"
#include "features/host/presentation/action_editor/key_capture/key_capture_area.h"
#include "features/host/presentation/action_editor/key_capture/key_names.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

namespace bruneld {

namespace {

constexpr int dialogWidth = 520;

} // namespace

KeyCaptureDialog::KeyCaptureDialog(const AppStrings &strings, const QString &initial, QWidget *parent)
    : QDialog(parent)
    , m_capture(initial.toStdString())
    , m_waiting(strings.t(QStringLiteral("Waiting for input…"), QStringLiteral("入力待ち…")))
    , m_area(new KeyCaptureArea([this](const QKeyEvent &event, bool isRepeat) {
        const std::string name = keyName(event.key());
        // The scan code names the key itself: its logical key and name can differ between its
        // press and its release (shift let go first).
        const auto native = std::uint32_t(event.nativeScanCode());
        if (event.type() == QEvent::KeyPress)
            m_capture.keyDown(name, native, isRepeat);
        else if (event.type() == QEvent::KeyRelease && !event.isAutoRepeat())
            m_capture.keyUp(name, native);
        present(m_capture);
    }))
    , m_captured(new QLabel)
    , m_counter(new QLabel)
    , m_clear(new QPushButton(strings.t(QStringLiteral("Clear"), QStringLiteral("クリア"))))
    , m_ok(new QPushButton(QStringLiteral("OK")))
{
    setObjectName(QStringLiteral("keyCaptureDialog"));
    const QString title = strings.t(QStringLiteral("Record Key Combination"), QStringLiteral("キー入力を記録"));
    QVBoxLayout *layout = startCaptureDialog(
        *this, title,
        strings.t(QStringLiteral("Press a new key combination to overwrite the current one, then click OK. Up to 32 "
                                 "keys can be held at once."),
                  QStringLiteral("新しいキーの組み合わせを押すと現在の設定を上書きできます。入力後に OK "
                                 "を押してください。最大 32 キーまで同時入力できます。")));

    m_area->setObjectName(QStringLiteral("keyCaptureArea"));
    // At least 64 high, taller when a long combination wraps.
    m_area->setMinimumHeight(64);
    m_area->setAccessibleName(title);
    auto *areaLayout = new QVBoxLayout(m_area);
    m_captured->setObjectName(QStringLiteral("keyCaptureText"));
    m_captured->setAlignment(Qt::AlignCenter);
    m_captured->setWordWrap(true);
    areaLayout->addWidget(m_captured);
    layout->addWidget(m_area);
    m_counter->setObjectName(QStringLiteral("keyCaptureCounter"));
    layout->addWidget(m_counter, 0, Qt::AlignRight);

    auto *buttons = new QHBoxLayout;
    auto *cancel = new QPushButton(strings.t(QStringLiteral("Cancel"), QStringLiteral("キャンセル")));
    m_clear->setObjectName(QStringLiteral("keyCaptureClear"));
    cancel->setObjectName(QStringLiteral("keyCaptureCancel"));
    m_ok->setObjectName(QStringLiteral("keyCaptureOk"));
    for (QPushButton *button : {m_clear, cancel, m_ok}) {
        // The capture area keeps the focus, so Enter and Space are keys to record.
        button->setFocusPolicy(Qt::NoFocus);
        button->setAutoDefault(false);
        button->setAccessibleName(button->text());
    }
    buttons->addWidget(m_clear);
    buttons->addStretch(1);
    buttons->addWidget(cancel);
    buttons->addWidget(m_ok);
    layout->addLayout(buttons);

    connect(m_clear, &QPushButton::clicked, this, [this] {
        m_capture.clear();
        present(m_capture);
    });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_ok, &QPushButton::clicked, this, [this] {
        if (m_capture.captured().empty())
            return;
        m_result = QString::fromStdString(m_capture.captured());
        accept();
    });
    // As wide as a short combination needs; a long one wraps instead of widening the dialog
    // past the screen, where OK and Cancel could not be reached.
    setFixedWidth(dialogWidth);
    present(m_capture);
}

void KeyCaptureDialog::fitToScreen()
{
    if (!isVisible())
        return;
    const QRect available = screen()->availableGeometry();
    if (width() > available.width())
        setFixedWidth(available.width());
    // The height the wrapped text needs at this width (a word-wrapped label's own size hint
    // guesses another width).
    // The label's new text reaches the layouts only on their next request: until then the
    // heights they keep for the area are stale.
    m_area->layout()->invalidate();
    m_area->updateGeometry();
    layout()->activate();
    resize(width(), std::max(layout()->totalHeightForWidth(width()), minimumHeight()));
    const QRect frame = frameGeometry();
    if (frame.bottom() > available.bottom())
        move(x(), std::max(available.top(), y() - (frame.bottom() - available.bottom())));
}

void KeyCaptureDialog::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    fitToScreen();
    // After the first frame, so presses are captured at once.
    QTimer::singleShot(0, m_area, [area = m_area] { area->setFocus(Qt::OtherFocusReason); });
}

void KeyCaptureDialog::present(const KeyCombinationCapture &capture)
{
    const QString text = QString::fromStdString(capture.captured());
    const bool empty = text.trimmed().isEmpty();
    QFont font = AppTheme::font(TextStyle::titleLarge);
    font.setPointSize(18);
    font.setBold(!empty);
    m_captured->setFont(font);
    // A break opportunity after each "+", so a combination wraps between its keys.
    QString shown = text;
    shown.replace(QLatin1Char('+'), QStringLiteral("+\u200B"));
    m_captured->setText(empty ? m_waiting : shown);
    m_captured->setStyleSheet(empty ? QStringLiteral("color: #5C6773;") : QString());
    const int count = std::clamp(capturedCount(capture.captured()), 0, maxCapturedKeys);
    m_counter->setText(QStringLiteral("%1/%2").arg(count).arg(maxCapturedKeys));
    m_ok->setEnabled(!capture.captured().empty());
    fitToScreen();
}

} // namespace bruneld
