/*
 * Lets the user record, trim and confirm a list of key presses shown as removable chips. The
 * capture object holds the entries and the recording state; the widgets are only a view of it. A
 * key press, Clear or a chip's close button changes the capture and then calls present(), which
 * rebuilds the chips and updates the counter and buttons. Any change to the entries must be
 * followed by present(), because the chips carry positions in that list. The result is set only
 * when OK is accepted.
 */
#include "features/host/presentation/action_editor/key_capture/sequential_key_capture_dialog.h"

#include "app/app_theme.h"
#include "app/flow_layout.h"
#include "features/host/presentation/action_editor/key_capture/key_capture_area.h"
#include "features/host/presentation/action_editor/key_capture/key_names.h"
#include "features/host/presentation/tiles/material_icon_view.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace bruneld {

namespace {

constexpr QRgb teal = 0xFF00A7A0;
constexpr QRgb red = 0xFFD75A44;

} // namespace

SequentialKeyCaptureDialog::SequentialKeyCaptureDialog(const AppStrings &strings, const QString &initial,
                                                       QWidget *parent)
    : QDialog(parent)
    , m_strings(strings)
    , m_capture(initial.toStdString())
    , m_area(new KeyCaptureArea([this](const QKeyEvent &event, bool isRepeat) {
        // Only presses become entries. The area has already passed the release through its repeat
        // filter, so dropping it here does not harm repeat detection.
        if (event.type() != QEvent::KeyPress)
            return;
        // The sequence use names the comma key "comma"; a plain "," would split into blank parts
        // when the stored text is read back.
        m_capture.keyDown(keyName(event.key(), KeyNameUse::sequence), isRepeat);
        present();
    }))
    , m_empty(new QLabel(strings.t(QStringLiteral("Press Record, then type your sequence."),
                                   QStringLiteral("記録を押してからキーを入力してください。"))))
    , m_chipBox(new QWidget)
    , m_chipLayout(new FlowLayout(m_chipBox, 8, 8))
    , m_record(new QPushButton)
    , m_clear(new QPushButton(strings.t(QStringLiteral("Clear"), QStringLiteral("クリア"))))
    , m_counter(new QLabel)
    , m_ok(new QPushButton(QStringLiteral("OK")))
{
    setObjectName(QStringLiteral("sequentialKeyCaptureDialog"));
    const QString title = strings.t(QStringLiteral("Sequential Key Input"), QStringLiteral("連続キー入力"));
    QVBoxLayout *layout = startCaptureDialog(
        *this, title,
        strings.t(QStringLiteral("Record a series of key presses (e.g. ↑↑↓↓←→←→BA). Up to 32 inputs can be stored."),
                  QStringLiteral("キーの連続入力を記録します (例: ↑↑↓↓←→←→BA)。最大 32 入力まで保存できます。")));

    // Not focused at the start: only Record hands it the keys.
    m_area->setObjectName(QStringLiteral("keySequenceArea"));
    // This replaces the strong focus policy set by the area's constructor, so Tab does not lead
    // here. A click still can, but the capture ignores keys unless it is recording.
    m_area->setFocusPolicy(Qt::ClickFocus);
    m_area->setAccessibleName(title);
    // fitChips() also uses this width when the chip box has none yet.
    m_area->setMinimumWidth(360);
    auto *areaLayout = new QVBoxLayout(m_area);
    areaLayout->setContentsMargins(12, 12, 12, 12);
    m_empty->setObjectName(QStringLiteral("keySequenceEmpty"));
    m_empty->setAlignment(Qt::AlignCenter);
    m_empty->setWordWrap(true);
    m_empty->setStyleSheet(QStringLiteral("color: #5C6773; background: transparent; border: none;"));
    m_chipLayout->setContentsMargins(0, 0, 0, 0);
    m_chipBox->setStyleSheet(QStringLiteral("background: transparent;"));
    areaLayout->addWidget(m_empty);
    areaLayout->addWidget(m_chipBox);
    layout->addWidget(m_area);

    auto *controls = new QHBoxLayout;
    m_record->setObjectName(QStringLiteral("keySequenceRecord"));
    // A text button in the record colours (teal, red while recording).
    m_record->setProperty("outlined", true);
    m_clear->setObjectName(QStringLiteral("keySequenceClear"));
    m_counter->setObjectName(QStringLiteral("keySequenceCounter"));
    controls->addWidget(m_record);
    controls->addWidget(m_clear);
    controls->addStretch(1);
    controls->addWidget(m_counter);
    layout->addLayout(controls);

    auto *buttons = new QHBoxLayout;
    auto *cancel = new QPushButton(strings.t(QStringLiteral("Cancel"), QStringLiteral("キャンセル")));
    cancel->setObjectName(QStringLiteral("keySequenceCancel"));
    m_ok->setObjectName(QStringLiteral("keySequenceOk"));
    buttons->addStretch(1);
    buttons->addWidget(cancel);
    buttons->addWidget(m_ok);
    layout->addLayout(buttons);
    for (QPushButton *button : {m_record, m_clear, cancel, m_ok}) {
        // While recording the capture area keeps the focus, so Enter and Space are keys to record.
        button->setFocusPolicy(Qt::NoFocus);
        // Push buttons in a QDialog are auto-default unless told otherwise, and Enter could then
        // press one of them.
        button->setAutoDefault(false);
    }
    cancel->setAccessibleName(cancel->text());
    m_ok->setAccessibleName(m_ok->text());
    m_clear->setAccessibleName(m_clear->text());

    connect(m_record, &QPushButton::clicked, this, [this] { setRecording(!m_capture.recording()); });
    connect(m_clear, &QPushButton::clicked, this, [this] {
        m_capture.clear();
        present();
    });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_ok, &QPushButton::clicked, this, [this] {
        // OK is disabled while there are no entries; this check also keeps an empty text from ever
        // becoming the result.
        if (m_capture.entries().empty())
            return;
        m_result = QString::fromStdString(m_capture.text());
        accept();
    });
    // The first call sets the Record button's text, icon and colours and, through present(), shows
    // the initial entries. It has to come after the layouts are built, because fitChips() reads
    // the area's layout.
    setRecording(false);
    m_chipBox->installEventFilter(this);
}

bool SequentialKeyCaptureDialog::eventFilter(QObject *watched, QEvent *event)
{
    // A new width can change how the chips wrap, so the heights are worked out again. The event is
    // still passed on, not consumed.
    if (watched == m_chipBox && event->type() == QEvent::Resize)
        fitChips();
    return QDialog::eventFilter(watched, event);
}

void SequentialKeyCaptureDialog::fitChips()
{
    // The dialog's size follows minimum sizes, not a flow's height for its width: hand it the
    // height the chips' lines need at the current width, so a new line makes room for itself.
    const int width = m_chipBox->width() > 0 ? m_chipBox->width() : m_area->minimumWidth();
    // The height depends on the width alone, so a resize that changes only the height gives the
    // same value again and the fitting settles.
    const int chipsHeight = m_chipLayout->heightForWidth(width);
    m_chipBox->setMinimumHeight(chipsHeight);
    // The area's own 64 px minimum would otherwise cap it.
    const QMargins margins = m_area->layout()->contentsMargins();
    // isVisibleTo() tells whether the box would show if the area did, so this also works before
    // the dialog is on screen, where isVisible() would be false.
    const int content = m_chipBox->isVisibleTo(m_area) ? chipsHeight : m_empty->sizeHint().height();
    // With margins of 12 and a frame width of 2, chips 80 high need 80 + 24 + 4 = 108, while chips
    // 30 high need 58 and get 64.
    m_area->setMinimumHeight(std::max(64, content + margins.top() + margins.bottom() + 2 * m_area->frameWidth()));
}

void SequentialKeyCaptureDialog::setRecording(bool recording)
{
    // The capture changes first; from here on, key presses are recorded or ignored accordingly.
    m_capture.setRecording(recording);
    m_record->setText(recording ? m_strings.t(QStringLiteral("Stop"), QStringLiteral("停止"))
                                : m_strings.t(QStringLiteral("Record"), QStringLiteral("記録")));
    m_record->setAccessibleName(m_record->text());
    const QColor color = QColor::fromRgba(recording ? red : teal);
    m_record->setIcon(namedIcon(recording ? "stop" : "fiber_manual_record", color));
    // name() leaves out the alpha, so the recording colour is written as #d75a44.
    m_record->setStyleSheet(QStringLiteral("QPushButton { color: %1; border-color: %1; }").arg(color.name()));
    // The idle grey is passed as a valid override too, so the area's own focus colour does not
    // appear in this dialog.
    m_area->setBorderColor(recording ? color : QColor(128, 128, 128, 77));
    // Recording needs the focus in the area to receive keys. Stopping leaves the focus where it
    // is, since the capture then ignores what arrives.
    if (recording)
        m_area->setFocus(Qt::OtherFocusReason);
    present();
}

void SequentialKeyCaptureDialog::present()
{
    const auto &entries = m_capture.entries();
    // Rebuilt from the entries; a chip's own close button may be what got us here.
    for (QWidget *chip : std::as_const(m_chips)) {
        // The clicked close button belongs to one of these chips and is still sending its signal,
        // so the chip must not be deleted here. It leaves the layout and is hidden at once, and is
        // deleted when control is back in the event loop.
        m_chipLayout->removeWidget(chip);
        chip->hide();
        chip->deleteLater();
    }
    m_chips.clear();
    QFont bold = AppTheme::font(TextStyle::labelLarge);
    bold.setBold(true);
    for (int index = 0; index < int(entries.size()); ++index) {
        auto *chip = new QFrame(m_chipBox);
        chip->setObjectName(QStringLiteral("keySequenceChip"));
        // The object name selector keeps the background and border on the chip itself, not on the
        // label and button inside it.
        chip->setStyleSheet(QStringLiteral("#keySequenceChip { background: rgba(0, 167, 160, 30);"
                                           " border: 1px solid rgba(0, 167, 160, 90); border-radius: 12px; }"));
        auto *row = new QHBoxLayout(chip);
        row->setContentsMargins(10, 4, 4, 4);
        row->setSpacing(4);
        const QString name = QString::fromStdString(entries[std::size_t(index)]);
        auto *label = new QLabel(QString::fromStdString(keyDisplayLabel(entries[std::size_t(index)])));
        label->setObjectName(QStringLiteral("keySequenceChipLabel"));
        label->setFont(bold);
        label->setStyleSheet(QStringLiteral("background: transparent; border: none;"));
        auto *remove = new QToolButton;
        remove->setObjectName(QStringLiteral("keySequenceChipRemove"));
        remove->setIcon(namedIcon("close", QColor(0xFF5C6773), 14));
        remove->setAutoRaise(true);
        remove->setFocusPolicy(Qt::NoFocus);
        // The stored name is used rather than the label, so the up arrow's button reads "Remove
        // up" and not a symbol.
        remove->setAccessibleName(QStringLiteral("Remove %1").arg(name));
        row->addWidget(label);
        row->addWidget(remove);
        // The index is copied and holds only until the list changes, which is why the chips are
        // rebuilt each time. With a, b and c, removing index 1 leaves c, whose new chip carries
        // index 1.
        connect(remove, &QToolButton::clicked, this, [this, index] {
            m_capture.removeAt(index);
            present();
        });
        m_chipLayout->addWidget(chip);
        // A child created under a parent that is already visible stays hidden until it is shown.
        chip->show();
        m_chips.push_back(chip);
    }
    // Either the hint or the chips are shown. This must be settled before fitChips(), which picks
    // the area's height by whether the chip box is visible.
    m_empty->setVisible(entries.empty());
    m_chipBox->setVisible(!entries.empty());
    fitChips();
    m_counter->setText(QStringLiteral("%1/%2").arg(entries.size()).arg(maxCapturedKeys));
    // Clear and OK have nothing to act on without entries.
    m_clear->setEnabled(!entries.empty());
    m_ok->setEnabled(!entries.empty());
}

} // namespace bruneld
