#include "features/host/view_models/approval_tracker.h"

#include "domain/single_line_text.h"
#include "domain/utf8_prefix.h"

namespace bruneld {

ApprovalDeviceView approvalDeviceView(const Device &pending, const std::string &address)
{
    const std::string id = singleLineText(pending.id);
    const std::string_view shownId = utf8Prefix(id, kApprovalIdCharacters);
    QString detail = QStringLiteral("ID ") + QString::fromUtf8(shownId.data(), qsizetype(shownId.size()));
    if (shownId.size() < id.size())
        detail += QChar(0x2026);
    if (!address.empty())
        detail += QStringLiteral(" · ") + QString::fromStdString(singleLineText(address));
    return {.name = QString::fromStdString(cleanDeviceName(pending.name)),
            .detail = detail,
            .check = QString::fromStdString(deviceCheckCode(pending.id))};
}

void ApprovalTracker::show(const PendingRequest &pending, TimePoint armedAt)
{
    m_open = true;
    m_shown = pending;
    m_view = approvalDeviceView(pending.device, pending.address);
    m_armedAt = armedAt;
}

ApprovalStep ApprovalTracker::refresh(const std::optional<PendingRequest> &pending, TimePoint now)
{
    using Kind = ApprovalStep::Kind;
    if (!pending) {
        m_answered.reset();
        if (!m_open)
            return {};
        m_open = false;
        m_shown.reset();
        return {.kind = Kind::close};
    }
    if (m_answered && *m_answered == pending->serial)
        return {};
    m_answered.reset();
    if (!m_open) {
        show(*pending, now);
        return {.kind = Kind::open, .request = pending->serial};
    }
    if (m_shown && m_shown->serial == pending->serial
        && m_view == approvalDeviceView(pending->device, pending->address))
        return {};
    // Another request under the finger: the user sees it before a click counts.
    show(*pending, now + disarmTime);
    return {.kind = Kind::update, .request = pending->serial};
}

ApprovalStep ApprovalTracker::click(const std::optional<PendingRequest> &pending, TimePoint now)
{
    if (!m_open)
        return {};
    if (pending && m_shown && pending->serial == m_shown->serial
        && m_view == approvalDeviceView(pending->device, pending->address)) {
        if (!isArmed(now))
            return {};
        m_open = false;
        m_answered = pending->serial;
        m_shown.reset();
        return {.kind = ApprovalStep::Kind::answer, .request = pending->serial};
    }
    return refresh(pending, now);
}

void ApprovalTracker::dialogClosed()
{
    m_open = false;
    m_shown.reset();
}

} // namespace bruneld
