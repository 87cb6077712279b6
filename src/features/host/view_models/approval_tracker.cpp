/*
 * Turns a pending request into the card's view and wording, and decides at each refresh or click
 * what the dialog must do next. The tracker keeps the serial and the view it last showed and
 * compares both with a freshly built view, so a change in anything displayed counts as a new card.
 * refresh and click update that state before they return, so the caller has to carry out the
 * returned step or the dialog and the tracker disagree.
 */
#include "features/host/view_models/approval_tracker.h"

#include "domain/single_line_text.h"
#include "domain/utf8_prefix.h"
#include "shared/identity/device_check_code.h"

namespace bruneld {

namespace {

// First-strong isolate ... pop directional isolate: the text between takes its own direction
// and moves nothing around it.
QString isolated(const QString &text)
{
    return QChar(0x2068) + text + QChar(0x2069);
}

} // namespace

ApprovalDeviceView approvalDeviceView(const PendingRequest &pending)
{
    // Bidirectional controls go, so none can end the isolate the card puts around the id.
    const std::string id = singleLineText(pending.device.id);
    // The prefix is a view into id, so id has to stay a named local for as long as shownId is
    // read.
    const std::string_view shownId = utf8Prefix(id, kApprovalIdCharacters);
    QString idText = QString::fromUtf8(shownId.data(), qsizetype(shownId.size()));
    // Sizes are compared in bytes, which differ exactly when something was cut: an id of 40
    // characters gets no ellipsis, one of 41 does.
    if (shownId.size() < id.size())
        idText += QChar(0x2026);
    // The check code is taken from the raw id, so characters that were cleaned away or cut from
    // the shown id still count in it.
    return {.name = QString::fromStdString(cleanDeviceName(pending.device.name)),
            .id = idText,
            .address = QString::fromStdString(singleLineText(pending.address)),
            .check = QString::fromStdString(deviceCheckCode(pending.device.id)),
            .heldTrust = pending.heldTrust,
            .encrypted = pending.encrypted};
}

ApprovalCardTexts approvalCardTexts(const ApprovalDeviceView &view, const AppStrings &strings)
{
    ApprovalCardTexts texts;
    texts.id = QStringLiteral("ID ") + isolated(view.id);
    if (!view.address.isEmpty())
        texts.address = strings.t(QStringLiteral("From %1"), QStringLiteral("接続元 %1")).arg(isolated(view.address));
    if (!view.check.isEmpty())
        texts.check = strings
                          .t(QStringLiteral("Check that the phone shows %1"),
                             QStringLiteral("スマートフォンに %1 と表示されていることを確認してください"))
                          .arg(view.check);
    // The two trust notes exclude each other, while the encryption note below is independent, so a
    // card carries at most two notes, trust first.
    if (view.heldTrust == TrustLevel::trusted)
        texts.notes << strings.t(
            QStringLiteral("A phone with this id is already trusted, but this request did not bring its key "
                           "(or brought it unencrypted, where it counts for nothing). Approving it voids that "
                           "phone's key, and the trusted phone must pair again. Approve only if you are setting "
                           "this phone up again."),
            QStringLiteral("この ID のスマートフォンはすでに信頼されていますが、このリクエストはその鍵を持っていません"
                           "（暗号化されていない接続の鍵は無効です）。承認するとその鍵は無効になり、"
                           "信頼済みのスマートフォンはペアリングし直す必要があります。"
                           "このスマートフォンを設定し直す場合にだけ承認してください。"));
    else if (view.heldTrust == TrustLevel::revoked)
        texts.notes << strings.t(
            QStringLiteral("This id was revoked on this host. Approve only if you mean to trust this phone again."),
            QStringLiteral("この ID はこのホストで信頼が取り消されています。"
                           "このスマートフォンを再び信頼する場合にだけ承認してください。"));
    if (!view.encrypted)
        texts.notes << strings.t(
            QStringLiteral("This connection is not encrypted: others on the network can read or change what "
                           "it carries, and this phone will be asked about again on every visit."),
            QStringLiteral(
                "この接続は暗号化されていません。ネットワーク上の他者が内容を読み取ったり変更したりできます。"
                "また、このスマートフォンは接続のたびに承認が必要です。"));
    return texts;
}

// Replaces serial, view and arming time together, so a click is compared with what the card really
// shows. Shown at 5000 ms, the buttons are armed at 6000 ms: a click at 5999 is dropped, one at
// 6000 counts.
void ApprovalTracker::show(const PendingRequest &pending, TimePoint armedAt)
{
    m_open = true;
    m_shown = pending;
    m_view = approvalDeviceView(pending);
    m_armedAt = armedAt;
}

ApprovalStep ApprovalTracker::refresh(const std::optional<PendingRequest> &pending, TimePoint now)
{
    using Kind = ApprovalStep::Kind;
    if (!pending) {
        // With nothing pending the answered serial is forgotten, whether or not a card is open.
        m_answered.reset();
        if (!m_open)
            return {};
        m_open = false;
        m_shown.reset();
        return {.kind = Kind::close};
    }
    // This has to come before the open check: click has already cleared m_open, so the request
    // just answered would otherwise open a second card.
    if (m_answered && *m_answered == pending->serial)
        return {};
    m_answered.reset();
    if (!m_open) {
        // A first card, or one that opens again, under a key or click that was meant for
        // something else: it waits too.
        show(*pending, now + disarmTime);
        return {.kind = Kind::open, .request = pending->serial};
    }
    // The same serial with a changed view, for instance an address that has become empty, falls
    // through to an update and disarms the buttons again.
    if (m_shown && m_shown->serial == pending->serial && m_view == approvalDeviceView(*pending))
        return {};
    // Another request under the finger: the user sees it before a click counts.
    show(*pending, now + disarmTime);
    return {.kind = Kind::update, .request = pending->serial};
}

ApprovalStep ApprovalTracker::click(const std::optional<PendingRequest> &pending, TimePoint now)
{
    if (!m_open)
        return {};
    // The view is compared as well as the serial, so a click that arrives before refresh has
    // noticed a change does not answer for details the user has not seen.
    if (pending && m_shown && pending->serial == m_shown->serial && m_view == approvalDeviceView(*pending)) {
        // An early click is dropped, not kept for later; the user has to press again once the
        // buttons are armed.
        if (!isArmed(now))
            return {};
        m_open = false;
        m_answered = pending->serial;
        m_shown.reset();
        return {.kind = ApprovalStep::Kind::answer, .request = pending->serial};
    }
    // The card is open and differs from what is pending, and show only runs once m_answered is
    // empty, so this yields either close or update.
    return refresh(pending, now);
}

// m_answered stays as it is: a request dismissed without an answer opens again at the next
// refresh, an answered one does not.
void ApprovalTracker::dialogClosed()
{
    m_open = false;
    m_shown.reset();
}

} // namespace bruneld
