/*
 * Records one key combination in a modal dialog. Key events from the capture area become key names
 * that feed m_capture, and after each event present() redraws the text, the counter and the OK
 * button from it. Clear empties the capture and goes through present() as well. Only OK sets
 * m_result, so a cancelled dialog leaves it as it was.
 */
#include "features/host/presentation/action_editor/key_capture_dialog.h"

#include "app/app_theme.h"
#include "features/host/presentation/action_editor/key_capture_area.h"
#include "features/host/presentation/action_editor/key_names.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace bruneld {

KeyCaptureDialog::KeyCaptureDialog(const AppStrings &strings, const QString &initial, QWidget *parent)
    : QDialog(parent)
    , m_capture(initial.toStdString())
    , m_waiting(strings.t(QStringLiteral("Waiting for input…"), QStringLiteral("入力待ち…")))
    , m_area(new KeyCaptureArea([this](const QKeyEvent &event) {
        // This callback reaches the labels and buttons through this, so it must not run before the
        // constructor has built them; key events arrive later.
        const std::string name = keyName(event.key());
        // A held key can send release events marked as auto-repeat. They are dropped, because
        // keyUp would otherwise be told that a key still held had been let go.
        if (event.type() == QEvent::KeyPress)
            m_capture.keyDown(name);
        else if (event.type() == QEvent::KeyRelease && !event.isAutoRepeat())
            m_capture.keyUp(name);
        present(m_capture);
    }))
    , m_captured(new QLabel)
    , m_counter(new QLabel)
    , m_clear(new QPushButton(strings.t(QStringLiteral("Clear"), QStringLiteral("クリア"))))
    , m_ok(new QPushButton(QStringLiteral("OK")))
{
    setObjectName(QStringLiteral("keyCaptureDialog"));
    setModal(true);
    const QString title = strings.t(QStringLiteral("Record Key Combination"), QStringLiteral("キー入力を記録"));
    setWindowTitle(title);
    // The widgets here are created without a parent. Adding them to a layout installed on the
    // dialog makes the dialog their owner; m_captured goes to m_area in the same way.
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 20, 24, 16);
    layout->setSpacing(12);
    auto *heading = new QLabel(title);
    QFont headingFont = AppTheme::font(TextStyle::titleMedium);
    headingFont.setBold(true);
    heading->setFont(headingFont);
    auto *hint = new QLabel(strings.t(
        QStringLiteral("Press a new key combination to overwrite the current one, then click OK. Up to 32 keys can be "
                       "held at once."),
        QStringLiteral("新しいキーの組み合わせを押すと現在の設定を上書きできます。入力後に OK "
                       "を押してください。最大 32 キーまで同時入力できます。")));
    hint->setWordWrap(true);
    hint->setStyleSheet(QStringLiteral("color: #5C6773;"));
    layout->addWidget(heading);
    layout->addWidget(hint);

    m_area->setObjectName(QStringLiteral("keyCaptureArea"));
    m_area->setFixedHeight(64);
    m_area->setAccessibleName(title);
    auto *areaLayout = new QVBoxLayout(m_area);
    m_captured->setObjectName(QStringLiteral("keyCaptureText"));
    m_captured->setAlignment(Qt::AlignCenter);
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
        // Push buttons in a QDialog are auto-default unless told otherwise, so Enter could press
        // one of them instead of being recorded.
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
        // An empty capture leaves the dialog open and m_result unset.
        if (m_capture.captured().empty())
            return;
        // Stored before accept(), so whoever reacts to the acceptance already finds the result in
        // place.
        m_result = QString::fromStdString(m_capture.captured());
        accept();
    });
    // Shows the initial combination, or the waiting text, before any key arrives.
    present(m_capture);
}

void KeyCaptureDialog::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // After the first frame, so presses are captured at once.
    QTimer::singleShot(0, m_area, [area = m_area] { area->setFocus(Qt::OtherFocusReason); });
}

void KeyCaptureDialog::present(const KeyCombinationCapture &capture)
{
    const QString text = QString::fromStdString(capture.captured());
    // The waiting text is drawn only in the label and never enters the capture, so it cannot
    // become the result.
    const bool empty = text.trimmed().isEmpty();
    QFont font = AppTheme::font(TextStyle::titleLarge);
    font.setPointSize(18);
    font.setBold(!empty);
    m_captured->setFont(font);
    m_captured->setText(empty ? m_waiting : text);
    m_captured->setStyleSheet(empty ? QStringLiteral("color: #5C6773;") : QString());
    // The shown count stays between 0 and maxCapturedKeys, so the counter never reads more than
    // its own limit.
    const int count = std::clamp(capturedCount(capture.captured()), 0, maxCapturedKeys);
    m_counter->setText(QStringLiteral("%1/%2").arg(count).arg(maxCapturedKeys));
    m_ok->setEnabled(!capture.captured().empty());
}

} // namespace bruneld
