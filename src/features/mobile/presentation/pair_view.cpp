/*
 * Shows the pairing tab and turns camera frames into connection attempts. A frame goes to the
 * camera block and, while no attempt runs, to the decoder; its codes reach onDetect, which starts
 * the connection. The snapshot, the busy flag and the error are the state, and whatever changes
 * one of them calls render. That computes the view's content, fills the widgets, lets arrange
 * share out the height, and starts or stops the camera if the need for it has changed.
 */
#include "features/mobile/presentation/pair_view.h"

#include "app/app_strings.h"
#include "app/app_theme.h"
#include "app/card_frame.h"
#include "app/kept_picture_effect.h"
#include "app/rich_backdrop.h"
#include "features/mobile/presentation/camera_block.h"
#include "features/mobile/presentation/widgets/glyph_icon.h"
#include "features/mobile/presentation/widgets/inline_hint.h"
#include "platform/phone/phone_services.h"
#include "shared/media/qr_frame_decoder.h"
#include "shared/runtime/detached_task.h"
#include "shared/runtime/log.h"
#include "shared/runtime/timer_source.h"
#include "state/app_state_scope.h"
#include "state/mobile_views.h"

#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>

namespace bruneld {

namespace {

QFrame *card(QWidget *parent)
{
    auto *frame = new CardFrame(parent);
    // Covered up to the corners' arcs: the camera block and the texts reach into the corners'
    // squares, and each backdrop frame would repaint them there.
    markBackdropCover(frame, AppTheme::cardRadius, {}, true, true);
    return frame;
}

QLabel *textLabel(TextStyle style, QWidget *parent, const char *name)
{
    auto *label = new QLabel(parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setFont(AppTheme::font(style));
    label->setWordWrap(true);
    return label;
}

QPushButton *textButton(QWidget *parent, const char *name, std::string_view icon, QColor color)
{
    auto *button = new QPushButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setIcon(glyphIcon(icon, color));
    button->setFont(AppTheme::font(TextStyle::labelLarge));
    // color.name() gives the form #rrggbb without alpha, so a translucent colour would come out
    // opaque here.
    button->setStyleSheet(QStringLiteral("QPushButton { color: %1; background: transparent; border: none;"
                                         " padding: 8px 12px; font-weight: 700; }")
                              .arg(color.name()));
    return button;
}

// render runs on each snapshot and each camera state change, mostly with the same texts, so an
// unchanged one leaves the widget alone. A button's accessible name is set along with its text and
// the two stay equal.
void setTextIfChanged(QAbstractButton *button, const QString &text)
{
    if (button->text() == text)
        return;
    button->setText(text);
    button->setAccessibleName(text);
}

void setTextIfChanged(QLabel *label, const QString &text)
{
    if (label->text() != text)
        label->setText(text);
}

} // namespace

PairView::PairView(AppStateScope &scope, QWidget *parent) : QWidget(parent), m_scope(scope)
{
    setObjectName(QStringLiteral("pairView"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // A phone scrolls by touch; a bar would only narrow the cards.
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The backdrop shows through.
    scroll->setStyleSheet(QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"));
    outer->addWidget(scroll);
    auto *content = new QWidget;
    content->setAutoFillBackground(false);
    scroll->setWidget(content);
    // Upright: one column. Turned: the texts and the recent host at the left, the pairing card at
    // the right, so that the card is whole on a short screen.
    m_columns = new QBoxLayout(QBoxLayout::TopToBottom, content);
    m_columns->setContentsMargins(20, 20, 20, 28);
    m_columns->setSpacing(12);
    auto *side = new QWidget(content);
    m_side = new QVBoxLayout(side);
    m_side->setContentsMargins(0, 0, 0, 0);
    m_side->setSpacing(12);
    m_columns->addWidget(side);
    QVBoxLayout *layout = m_side;

    m_title = textLabel(TextStyle::headlineMedium, content, "pairTitle");
    layout->addWidget(m_title);
    m_subtitle = textLabel(TextStyle::bodyMedium, content, "pairSubtitle");
    layout->addWidget(m_subtitle);
    // The texts lie straight on the moving backdrop: kept as pictures, its frames cost them a
    // blit rather than laying out their wrapped lines again.
    KeptPictureEffect::keep(*m_title);
    KeptPictureEffect::keep(*m_subtitle);

    QFrame *first = card(content);
    first->setObjectName(QStringLiteral("pairCard"));
    auto *firstLayout = new QVBoxLayout(first);
    firstLayout->setContentsMargins(12, 12, 12, 16);
    firstLayout->setSpacing(10);
    m_block = new CameraBlock(scope.timers(), first);
    firstLayout->addWidget(m_block);
    m_errorLine = new QLabel(first);
    m_errorLine->setObjectName(QStringLiteral("pairErrorText"));
    m_errorLine->setWordWrap(true);
    m_errorLine->setFont(AppTheme::font(TextStyle::bodyMedium));
    m_errorLine->setStyleSheet(
        QStringLiteral("QLabel { color: %1; background: rgba(215, 90, 68, 30);"
                       " border: 1px solid rgba(215, 90, 68, 90); border-radius: 12px; padding: 10px; }")
            .arg(QColor::fromRgba(kRejectRed).name()));
    firstLayout->addWidget(m_errorLine);
    m_tryAgain = textButton(first, "mobile-try-again-button", "refresh", QColor::fromRgba(AppColors::primary));
    firstLayout->addWidget(m_tryAgain, 0, Qt::AlignLeft);
    m_cancel = textButton(first, "mobile-cancel-button", "cancel", QColor::fromRgba(kRejectRed));
    firstLayout->addWidget(m_cancel, 0, Qt::AlignLeft);
    m_trustHint = new InlineHint("shield", first);
    firstLayout->addWidget(m_trustHint);
    firstLayout->addSpacing(2);
    m_stallHint = new InlineHint("sync_problem", first);
    firstLayout->addWidget(m_stallHint);
    m_card = first;
    m_columns->addWidget(first);

    QFrame *second = card(content);
    second->setObjectName(QStringLiteral("recentHostCard"));
    auto *secondLayout = new QVBoxLayout(second);
    secondLayout->setContentsMargins(16, 16, 16, 16);
    secondLayout->setSpacing(6);
    m_recentHeading = textLabel(TextStyle::labelLarge, second, "recentHostHeading");
    secondLayout->addWidget(m_recentHeading);
    m_recentName = textLabel(TextStyle::titleLarge, second, "recentHostName");
    secondLayout->addWidget(m_recentName);
    m_recentLine = textLabel(TextStyle::bodyMedium, second, "recentHostLine");
    secondLayout->addWidget(m_recentLine);
    m_reconnect = new QPushButton(second);
    m_reconnect->setObjectName(QStringLiteral("mobile-reconnect-button"));
    m_reconnect->setProperty("outlined", true);
    m_reconnect->setIcon(glyphIcon("link", QColor::fromRgba(AppColors::primary)));
    secondLayout->addWidget(m_reconnect, 0, Qt::AlignLeft);
    m_recentCard = second;
    m_columns->addWidget(second);
    // arrange counts on this order: the texts at 0, the pairing card at 1, the recent host at 2
    // while upright, and the stretch last.
    m_columns->addStretch(1);
    // Stands after the title and the subtitle, so the recent host inserted at 2 lands between the
    // subtitle and this stretch.
    m_side->addStretch(0);
    for (QPushButton *button : {m_tryAgain, m_cancel, m_reconnect})
        button->setMinimumHeight(kMinimumTouchSide);

    connect(m_block, &CameraBlock::scanAgainClicked, this, [this] { disconnectFromHost(true); });
    connect(m_tryAgain, &QPushButton::clicked, this, [this] { disconnectFromHost(true); });
    // Cancel keeps an error line that is showing, while the two scan-again buttons clear it.
    connect(m_cancel, &QPushButton::clicked, this, [this] { disconnectFromHost(false); });
    // The old error goes at once, before the session has answered. m_busy is not touched, as it
    // marks an attempt that began with a scan.
    connect(m_reconnect, &QPushButton::clicked, this, [this] {
        m_error.reset();
        render();
        if (MobileSessionControl *session = m_scope.mobileSession())
            startDetached(session->reconnectToLastHost(), "Mobile");
    });

    // Made before the frame listener below, because onFrame hands its frames to it.
    m_decoder = std::make_unique<QrFrameDecoder>(scope.timers(),
                                                 [this](const QrFrameDecoder::Codes &codes) { onDetect(codes); });
    if (CameraFrameSource *camera = scope.phoneServices().camera) {
        m_frames = camera->listenFrames([this](const QImage &frame) { onFrame(frame); });
        m_cameraState = camera->listenState([this] {
            // A camera that is no longer live sends no new picture, and the last one would
            // otherwise stay on the block.
            if (CameraFrameSource *source = m_scope.phoneServices().camera;
                source && source->state() != CameraState::live)
                m_block->clearFrame();
            render();
        });
    }
    // Assigned directly and not through setSnapshot: this is the state the view starts from, not a
    // change to react to.
    if (const MobileReading *mobile = scope.mobileReading())
        m_snapshot = mobile->toSnapshot();
    // Comes last, since it touches all the widgets, the layouts and the camera made above.
    render();
}

PairView::~PairView()
{
    // The listeners go before the camera is stopped, so that a state change reported by stop()
    // cannot call render on a view that is being destroyed.
    m_frames.reset();
    m_cameraState.reset();
    if (m_wantsCamera)
        if (CameraFrameSource *camera = m_scope.phoneServices().camera)
            camera->stop();
}

void PairView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    arrange();
}

// Fits the view to its size in two steps: it sets the columns for upright or turned, then gives
// the camera block the height that the rest leaves. It runs after a resize and at the end of
// render, because the parts shown change the sum as much as the size does.
void PairView::arrange()
{
    // A square view counts as upright.
    const bool turned = width() > height();
    const auto margins = turned ? QMargins(20, 12, 20, 12) : QMargins(20, 20, 20, 28);
    m_columns->setContentsMargins(margins);
    // The widgets move only when the direction really changes; the margins, the hidden texts and
    // the camera's height are set on each call.
    if (turned != (m_columns->direction() == QBoxLayout::LeftToRight)) {
        m_columns->setDirection(turned ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
        // The recent host goes under the texts at the left, or back under the card.
        m_columns->removeWidget(m_recentCard);
        // Removing a widget from a layout that does not hold it does nothing, so both are asked
        // and the code need not know where the card was.
        m_side->removeWidget(m_recentCard);
        if (turned)
            m_side->insertWidget(2, m_recentCard);
        else
            m_columns->insertWidget(2, m_recentCard);
        // Turned, the two columns share the width evenly. Upright they take their own heights and
        // the stretch at the end takes what is left over. Its index is counted after the move, as
        // it is 2 when turned and 3 when upright.
        m_columns->setStretch(0, turned ? 1 : 0);
        m_columns->setStretch(1, turned ? 1 : 0);
        m_columns->setStretch(m_columns->count() - 1, turned ? 0 : 1);
    }
    // A short screen keeps what pairing needs: the camera, the state and its controls.
    m_subtitle->setVisible(!turned);
    m_trustHint->setVisible(!turned);
    m_stallHint->setVisible(!turned);
    // The camera gives up height before the card would need scrolling to be seen whole.
    const int cardWidth = turned ? (width() - margins.left() - margins.right() - m_columns->spacing()) / 2
                                 : width() - margins.left() - margins.right();
    // What the card holds beside the camera, counted from its parts: its own layout may not have
    // seen the parts just hidden or shown.
    QLayout *cardLayout = m_card->layout();
    const QMargins cardMargins = cardLayout->contentsMargins();
    // Upright at a width of 390 the card gets 390 - 40 = 350 and its parts 350 - 24 = 326. Turned
    // at 800 the card gets (800 - 40 - 12) / 2 = 374 and its parts 350.
    const int inner = cardWidth - cardMargins.left() - cardMargins.right();
    int rest = cardMargins.top() + cardMargins.bottom();
    int shownParts = 0;
    for (int i = 0; i < cardLayout->count(); ++i) {
        QLayoutItem *item = cardLayout->itemAt(i);
        QWidget *part = item->widget();
        if (!part) {
            // An item without a widget is a spacer: it adds its own height but does not count as a
            // part, so no layout spacing is added for it.
            rest += item->sizeHint().height();
            continue;
        }
        // isHidden tells whether the part itself was hidden. isVisible would also be false while
        // the whole tab is not on screen, and the sum would then come out too small.
        if (part->isHidden())
            continue;
        ++shownParts;
        // The camera block counts as a part for the spacing, but its height is what is being
        // worked out. Wrapped texts are asked for their height at the card's inner width, since it
        // depends on where the lines break.
        if (part != m_block)
            rest += part->hasHeightForWidth() ? part->heightForWidth(inner) : part->sizeHint().height();
    }
    // Four shown parts have three gaps, 30 at a spacing of 10; the maximum keeps a card with no
    // part shown from giving a negative gap.
    rest += std::max(0, shownParts - 1) * cardLayout->spacing();
    // Upright the title and the subtitle stand above the card, with one gap between them and one
    // below. Both are taken from m_columns, which holds as long as m_side has the same spacing of
    // 12.
    const int top = turned ? margins.top()
                           : margins.top() + m_title->heightForWidth(cardWidth) + m_subtitle->heightForWidth(cardWidth)
                                 + 2 * m_columns->spacing();
    // With a height of 700, a top of 144, a bottom margin of 28 and a rest of 130, the camera gets
    // 398. On a very short view the result can be negative, and it is passed on as it is.
    const int room = height() - top - margins.bottom() - rest;
    m_block->setBlockHeight(room, inner);
}

// The old status is compared before it is overwritten: the error is cleared on the step into
// connecting, and not again by later snapshots of the same attempt.
void PairView::setSnapshot(const MobileDashboardSnapshot &snapshot)
{
    // Whoever started it (a scan, Reconnect, the Settings tab), a new attempt starts clean.
    if (snapshot.status == "connecting" && m_snapshot.status != "connecting")
        m_error.reset();
    m_snapshot = snapshot;
    // A connection that failed on every address ends disconnected: the camera comes back.
    if (m_snapshot.status == "disconnected" && m_busy)
        m_busy = false;
    render();
}

// Ends the attempt as far as this view is concerned, so codes can be taken again, and keeps the
// notice on screen until a new attempt or one of the scan-again buttons clears it.
void PairView::showError(const SessionEndNotice &notice)
{
    m_busy = false;
    m_error = PairError{.kind = PairError::Kind::sessionEnd, .notice = notice};
    render();
}

// The disconnect runs detached and the view does not wait for it: the busy flag and the error
// change at once, and the new status follows with a later snapshot.
void PairView::disconnectFromHost(bool clearError)
{
    if (MobileSessionControl *session = m_scope.mobileSession())
        startDetached(session->disconnect(), "Mobile");
    m_busy = false;
    if (clearError)
        m_error.reset();
    render();
}

// Codes found while an attempt is running are dropped, as are those the hold does not admit. The
// rest are judged against the scope's clock, which decides whether a code has expired.
void PairView::onDetect(const std::vector<std::string> &codes)
{
    if (m_busy || !m_scanHold.admits(codes))
        return;
    const ScanOutcome outcome = judgeScan(codes, m_scope.timers().now());
    switch (outcome.kind) {
    case ScanOutcome::Kind::ignore:
        return;
    case ScanOutcome::Kind::expired:
        // m_busy stays false here, so frames still go to the decoder while the camera is wanted,
        // and a fresh code can be read without pressing a button.
        m_error = PairError{.kind = PairError::Kind::expiredCode};
        render();
        return;
    case ScanOutcome::Kind::connect:
        break;
    }
    // Set before the connection starts, so that a code decoded from an earlier frame is turned
    // away at the top and cannot begin a second attempt.
    m_busy = true;
    m_error.reset();
    m_scanHold.hold(codes.front());
    m_decoder->clearWaiting();
    if (MobileSessionControl *session = m_scope.mobileSession()) {
        startDetached(session->connectToHost(*outcome.payload), "Mobile");
        // Read at once, so that the render below already shows whatever the call has changed by
        // now.
        m_snapshot = m_scope.mobileReading()->toSnapshot();
    }
    render();
}

// A frame that arrives after the camera stopped being wanted is dropped. During an attempt the
// picture still moves, but nothing is decoded from it.
void PairView::onFrame(const QImage &frame)
{
    if (!m_wantsCamera)
        return;
    m_block->setFrame(frame);
    if (!m_busy)
        m_decoder->offer(frame);
}

// Qt has updated the visible state before it sends the show or hide event, so updateCamera can
// rely on isVisible. Changing tabs hides this view and so turns the camera off.
void PairView::showEvent(QShowEvent *)
{
    updateCamera();
}

void PairView::hideEvent(QHideEvent *)
{
    updateCamera();
}

// The camera runs only while the content asks for it and the view is on screen. Otherwise it is
// stopped, and the last picture and any frame waiting to be decoded go with it, so neither turns
// up when it starts again.
void PairView::updateCamera()
{
    CameraFrameSource *camera = m_scope.phoneServices().camera;
    if (!camera)
        return;
    if (m_wantsCamera && isVisible()) {
        camera->start();
    } else if (camera->state() != CameraState::stopped) {
        camera->stop();
        m_block->clearFrame();
        m_decoder->clearWaiting();
    }
}

void PairView::render()
{
    const AppStrings strings = AppStrings::of(m_scope);
    auto t = [&](const char *english, const char *japanese) {
        return strings.t(QString::fromUtf8(english), QString::fromUtf8(japanese));
    };
    CameraFrameSource *camera = m_scope.phoneServices().camera;
    const MobileReading *mobile = m_scope.mobileReading();
    const std::optional<HostIdentity> recent = mobile ? mobile->recentHost() : std::nullopt;
    // Missing services become plain values: no phone state gives a declined rejection and an empty
    // recent host, and no camera gives the noCamera state.
    const PairViewInput input{
        .status = m_snapshot.status,
        .rejection = mobile ? mobile->pairRejection() : PairRejection::declined,
        .busy = m_busy,
        .error = m_error,
        .hostName = m_snapshot.hostName,
        .recentHostName = recent ? recent->name : std::string(),
        .pairingKeyUnreadable = m_scope.mobileStorage() && m_scope.mobileStorage()->pairingKeyUnreadable(),
        .camera = camera ? camera->state() : CameraState::noCamera,
        .cameraFailure = camera ? camera->failureReason() : QString(),
    };
    // The choice of what to show is made in this one call from the input above; the lines below
    // copy it into the widgets.
    const PairViewContent view = pairView(input, strings);

    setTextIfChanged(m_title, t("Pair a host", "ホストをペアリング"));
    setTextIfChanged(m_subtitle, t("Open the desktop app, point the camera at its pairing block, then wait for host "
                                   "approval.",
                                   "デスクトップアプリのペアリングコードを読み取り、ホストの承認を待ちます。"));
    if (view.panel)
        m_block->showPanel(*view.panel, t("Scan QR again", "もう一度 QR を読む"));
    else
        m_block->showPicture();
    m_errorLine->setVisible(view.errorText.has_value());
    if (view.errorText)
        setTextIfChanged(m_errorLine, *view.errorText);
    m_tryAgain->setVisible(view.showTryAgain);
    setTextIfChanged(m_tryAgain, t("Try again", "もう一度"));
    m_cancel->setVisible(view.showCancel);
    setTextIfChanged(m_cancel, t("Cancel", "キャンセル"));
    m_trustHint->setText(
        t("Only approved phones become trusted devices.", "承認された端末だけが信頼済み端末になります。"));
    m_stallHint->setText(t("If pairing stalls, reconnect and request the latest profile again.",
                           "ペアリングが止まった場合は、再接続して最新プロファイルを再取得してください。"));
    setTextIfChanged(m_recentHeading, t("Recent host", "最近のホスト"));
    setTextIfChanged(m_recentName, view.recentHostName);
    setTextIfChanged(m_recentLine, view.recentHostLine);
    m_reconnect->setVisible(view.showReconnect);
    setTextIfChanged(m_reconnect, t("Reconnect", "再接続"));

    // The error line and the buttons shown change what the camera may keep.
    arrange();
    if (view.wantsCamera != m_wantsCamera) {
        // Stored before the camera is touched: starting or stopping it may report a new state and
        // so call render again, and that inner call must find the two flags equal or it would come
        // back here.
        m_wantsCamera = view.wantsCamera;
        updateCamera();
    }
}

} // namespace bruneld
